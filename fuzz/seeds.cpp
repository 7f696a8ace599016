#include "fuzz/seeds.h"

#include "clipmaker/clip.h"
#include "fixtures/avi_fixture.h"
#include "fixtures/wav_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fuzz {
namespace {

using namespace fixtures;

// Small, so that mutations stay quick: three frames, short audio chunks.
avi_plan small_avi()
{
    avi_plan p;
    p.frames = 3;
    p.frame_bytes = 24;
    p.audio_chunks = {32, 32, 32};
    return p;
}

struct avi_variant {
    const char* name;
    void (*change)(avi_plan&);                   // of the plan, or null
    void (*patch)(bytes&, const avi_layout&);    // of the built file, or null
    bool good;
};

const avi_variant avi_variants[] = {
    {"plain", nullptr, nullptr, true},
    {"absolute-index", [](avi_plan& p) { p.absolute_index = true; }, nullptr, true},
    {"strh-56", [](avi_plan& p) { p.strh_size = 56; }, nullptr, true},
    {"no-audio", [](avi_plan& p) { p.audio = false; }, nullptr, true},
    {"interlaced", [](avi_plan& p) { p.polarity = 1; }, nullptr, true},
    {"index-first-absolute", [](avi_plan& p) { p.index_first = p.absolute_index = true; }, nullptr, true},
    // Offsets from a movi list that comes only after the index lead nowhere.
    {"index-first-relative", [](avi_plan& p) { p.index_first = true; }, nullptr, false},
    {"ntsc-44100", [](avi_plan& p) { p.usec = 33367; p.format.rate = 44100; }, nullptr, true},
    {"audio-8bit-mono", [](avi_plan& p) { p.format.bits = 8; p.format.channels = 1; }, nullptr, true},
    {"junk-before-hdrl", [](avi_plan& p) { p.junk_before_hdrl = true; }, nullptr, false},
    {"height-486", [](avi_plan& p) { p.width = 720; p.height = 486; }, nullptr, false},
    {"divx", [](avi_plan& p) { p.compression = "DIVX"; }, nullptr, false},
    {"polarity-3", [](avi_plan& p) { p.polarity = 3; }, nullptr, false},
    {"no-index-flag", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.avih + avih_flags, 0); }, false},
    {"no-idx1", nullptr, [](bytes& b, const avi_layout& l) { put_fourcc(b, l.idx1, "JUNK"); }, false},
    {"not-avi1", nullptr, [](bytes& b, const avi_layout& l) { b[l.video_chunks[0] + 8 + 6] = 'X'; }, false},
    {"index-off-target", nullptr,
     [](bytes& b, const avi_layout& l) {
         const size_t at = l.video_entries[0] + entry_offset;
         put_u32(b, at, get_u32(b, at) + 2);
     },
     false},
    {"video-span-4mib", nullptr,
     [](bytes& b, const avi_layout& l) {
         const size_t at = l.video_entries[1] + entry_offset;
         put_u32(b, at, get_u32(b, at) + 4194304);
     },
     false},
    {"audio-chunk-too-long", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.audio_entries[0] + entry_length, 287265); }, false},
    {"cut-in-index", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.idx1 + 8 + 20); }, false},
    {"no-frame-duration", [](avi_plan& p) { p.usec = 0; }, nullptr, false},
    // A damaged copy that lost its end: the index points past it.
    {"cut-in-movi", [](avi_plan& p) { p.index_first = p.absolute_index = true; },
     [](bytes& b, const avi_layout&) { b.pop_back(); }, false},
};

bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof())
        throw std::runtime_error("cannot read " + path.string());
    return b;
}

// A clip as the clip maker writes it, with real JPEG frames.
seed clip_seed(const std::string& scratch, const char* name, clipmaker::clip_spec clip)
{
    const std::filesystem::path path = std::filesystem::path(scratch) / name;
    clip.path = path.string();
    std::string error;
    if (!clipmaker::write_clip(clip, &error))
        throw std::runtime_error("clip maker: " + error);
    seed s{name, read_file(path), true};
    std::filesystem::remove(path);
    return s;
}

std::vector<seed> clip_seeds(const std::string& scratch)
{
    clipmaker::clip_spec progressive;
    progressive.frames = 2;
    progressive.width = progressive.height = 16;
    progressive.quality = 10;
    progressive.audio_rate = 22050;
    progressive.audio_seconds = 0.004;
    clipmaker::clip_spec interlaced = progressive;
    interlaced.fields = 2;
    interlaced.polarity = 2;
    interlaced.audio_rate = 0;
    interlaced.audio_seconds.reset();
    interlaced.absolute_index = true;
    return {clip_seed(scratch, "clip-progressive", progressive), clip_seed(scratch, "clip-interlaced", interlaced)};
}

struct wav_variant {
    const char* name;
    void (*change)(wav_plan&);
    void (*patch)(bytes&);
    bool good;
};

const wav_variant wav_variants[] = {
    {"plain", nullptr, nullptr, true},
    {"fmt-18", [](wav_plan& p) { p.fmt_size = 18; }, nullptr, true},
    {"list-before-data", [](wav_plan& p) { p.list_before_data = true; }, nullptr, true},
    {"rate-22050", [](wav_plan& p) { p.format.rate = 22050; }, nullptr, true},
    {"rate-44100", [](wav_plan& p) { p.format.rate = 44100; }, nullptr, true},
    {"mono", [](wav_plan& p) { p.format.channels = 1; }, nullptr, false},
    {"8bit", [](wav_plan& p) { p.format.bits = 8; }, nullptr, false},
    {"not-wave", nullptr, [](bytes& b) { put_fourcc(b, 8, "AVI "); }, false},
    {"first-chunk-list", nullptr, [](bytes& b) { put_fourcc(b, 12, "LIST"); }, false},
    {"fmt-14", nullptr, [](bytes& b) { put_u32(b, 16, 14); }, false},
    {"no-data", nullptr, [](bytes& b) { b.resize(12 + 8 + 16); }, false},
    // An interrupted recording: the data chunk declares more than there is.
    {"data-cut", nullptr, [](bytes& b) { b.resize(b.size() - 20); }, true},
};

} // namespace

std::vector<seed> avi_seeds(const std::string& scratch)
{
    std::vector<seed> seeds = clip_seeds(scratch);
    for (const avi_variant& v : avi_variants) {
        avi_plan plan = small_avi();
        if (v.change)
            v.change(plan);
        avi_layout layout;
        bytes b = build_avi(plan, &layout);
        if (v.patch)
            v.patch(b, layout);
        seeds.push_back({v.name, std::move(b), v.good});
    }
    return seeds;
}

std::vector<seed> wav_seeds()
{
    std::vector<seed> seeds;
    for (const wav_variant& v : wav_variants) {
        wav_plan plan;
        plan.data_bytes = 64;
        if (v.change)
            v.change(plan);
        bytes b = build_wav(plan);
        if (v.patch)
            v.patch(b);
        seeds.push_back({v.name, std::move(b), v.good});
    }
    return seeds;
}

} // namespace fuzz
