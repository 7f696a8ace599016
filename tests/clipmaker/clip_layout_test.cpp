// The files write_clip makes, read back with a plain RIFF walker: the header
// list the reader expects, chunks and their padding, the index with either
// offset base, the audio cut per frame, the WAV file, and the refusals.

#include "clipmaker/clip.h"
#include "support/riff_view.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

using clip_test::riff_chunk;
using clip_test::riff_view;

struct layout_case {
    const char* name;
    uint32_t frames;
    uint32_t micro_sec_per_frame;
    uint32_t fields;
    uint32_t audio_rate;
    bool wav;
    std::optional<double> audio_seconds;
    bool absolute_index;
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

uint64_t samples_before_frame(uint64_t frame, const layout_case& c)
{
    return frame * c.micro_sec_per_frame * c.audio_rate / 1000000;
}

uint64_t expected_samples(const layout_case& c)
{
    if (c.audio_rate == 0)
        return 0;
    if (c.audio_seconds)
        return uint64_t(*c.audio_seconds * c.audio_rate + 0.5);
    return samples_before_frame(c.frames, c);
}

// Chunk k holds the samples of frame k's time, the last one what is left.
std::vector<uint32_t> expected_audio_chunks(const layout_case& c)
{
    std::vector<uint32_t> sizes;
    uint64_t total = expected_samples(c);
    for (uint64_t k = 0; samples_before_frame(k, c) < total; ++k)
        sizes.push_back(uint32_t((std::min(total, samples_before_frame(k + 1, c)) - samples_before_frame(k, c)) * 4));
    return sizes;
}

clipmaker::clip_spec spec_for(const layout_case& c, const std::string& dir)
{
    clipmaker::clip_spec s;
    s.path = dir + "/clip.avi";
    s.frames = c.frames;
    s.width = 176;
    s.height = 144;
    s.micro_sec_per_frame = c.micro_sec_per_frame;
    s.fields = c.fields;
    s.audio_rate = c.audio_rate;
    s.wav_path = c.wav ? dir + "/clip.wav" : "";
    s.audio_seconds = c.audio_seconds;
    s.absolute_index = c.absolute_index;
    return s;
}

struct index_entry {
    std::string id;
    uint32_t flags, offset, length;
};

class ClipLayout : public ::testing::TestWithParam<layout_case> {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        params = spec_for(GetParam(), vadiru_test::scratch_dir());
        std::string error;
        ASSERT_TRUE(clipmaker::write_clip(params, result, &error)) << error;
    }

    clipmaker::clip_spec params;
    clipmaker::clip_result result;
};

void expect_main_header(const riff_view& f, const riff_chunk& avih, const clipmaker::clip_spec& s, bool audio)
{
    ASSERT_EQ(avih.id, "avih");
    ASSERT_EQ(avih.size, 56u);
    uint32_t d = avih.data();
    EXPECT_EQ(f.u32(d), s.micro_sec_per_frame);
    EXPECT_NE(f.u32(d + 12) & 0x10, 0u) << "has-index flag";
    EXPECT_EQ(f.u32(d + 16), s.frames);
    EXPECT_EQ(f.u32(d + 24), audio ? 2u : 1u) << "streams";
    EXPECT_EQ(f.u32(d + 32), s.width);
    EXPECT_EQ(f.u32(d + 36), s.height);
}

void expect_video_stream(const riff_view& f, const riff_chunk& strl, const clipmaker::clip_spec& s)
{
    riff_chunk strh = f.chunk_at(strl.data() + 4);
    ASSERT_EQ(strh.id, "strh");
    EXPECT_EQ(strh.size, 56u);
    EXPECT_EQ(f.fourcc(strh.data()), "vids");
    EXPECT_EQ(f.fourcc(strh.data() + 4), "MJPG");
    // dwRate / dwScale: 25, 30000/1001 or 30 frames per second.
    uint64_t scale = f.u32(strh.data() + 20), rate = f.u32(strh.data() + 24);
    ASSERT_NE(rate, 0u);
    EXPECT_EQ((scale * 1000000 + rate / 2) / rate, s.micro_sec_per_frame);
    EXPECT_EQ(f.u32(strh.data() + 32), s.frames) << "dwLength";
    riff_chunk strf = f.chunk_at(strh.end());
    ASSERT_EQ(strf.id, "strf");
    EXPECT_EQ(f.u32(strf.data()), 40u);
    EXPECT_EQ(f.u32(strf.data() + 4), s.width);
    EXPECT_EQ(f.u32(strf.data() + 8), s.height) << "the whole frame's height, also when interlaced";
    EXPECT_EQ(f.fourcc(strf.data() + 16), "MJPG");
}

void expect_audio_stream(const riff_view& f, const riff_chunk& strl, uint32_t rate, uint64_t samples)
{
    riff_chunk strh = f.chunk_at(strl.data() + 4);
    ASSERT_EQ(strh.id, "strh");
    EXPECT_EQ(f.fourcc(strh.data()), "auds");
    EXPECT_EQ(f.u32(strh.data() + 24) / f.u32(strh.data() + 20), rate) << "dwRate / dwScale";
    EXPECT_EQ(f.u32(strh.data() + 32), samples) << "dwLength";
    EXPECT_EQ(f.u32(strh.data() + 44), 4u) << "dwSampleSize";
    riff_chunk strf = f.chunk_at(strh.end());
    ASSERT_EQ(strf.id, "strf");
    EXPECT_GE(strf.size, 18u);
    EXPECT_EQ(f.u16(strf.data()), 1) << "PCM";
    EXPECT_EQ(f.u16(strf.data() + 2), 2) << "stereo";
    EXPECT_EQ(f.u32(strf.data() + 4), rate);
    EXPECT_EQ(f.u32(strf.data() + 8), rate * 4);
    EXPECT_EQ(f.u16(strf.data() + 12), 4);
    EXPECT_EQ(f.u16(strf.data() + 14), 16);
}

std::vector<index_entry> read_index(const riff_view& f, const riff_chunk& idx1)
{
    std::vector<index_entry> out;
    for (uint32_t at = idx1.data(); at + 16 <= idx1.data() + idx1.size; at += 16)
        out.push_back({f.fourcc(at), f.u32(at + 4), f.u32(at + 8), f.u32(at + 12)});
    return out;
}

TEST_P(ClipLayout, HeadersDescribeTheStreams)
{
    const layout_case& c = GetParam();
    riff_view f(params.path);
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(f.size(), result.avi_bytes);
    ASSERT_EQ(f.fourcc(0), "RIFF");
    EXPECT_EQ(f.u32(4), f.size() - 8);
    EXPECT_EQ(f.fourcc(8), "AVI ");

    riff_chunk hdrl = f.chunk_at(12);
    ASSERT_EQ(hdrl.id, "LIST") << "the header list comes first";
    ASSERT_EQ(f.fourcc(hdrl.data()), "hdrl");
    std::vector<riff_chunk> parts = f.chunks(hdrl.data() + 4, hdrl.end());
    bool audio_in_avi = c.audio_rate != 0 && !c.wav;
    ASSERT_EQ(parts.size(), audio_in_avi ? 3u : 2u);
    expect_main_header(f, parts[0], params, audio_in_avi);
    expect_video_stream(f, parts[1], params);
    if (audio_in_avi)
        expect_audio_stream(f, parts[2], c.audio_rate, expected_samples(c));
}

TEST_P(ClipLayout, IndexLeadsToEveryChunkInOrder)
{
    const layout_case& c = GetParam();
    riff_view f(params.path);
    std::vector<riff_chunk> top = f.chunks(12, uint32_t(f.size()));
    ASSERT_EQ(top.size(), 3u);
    ASSERT_EQ(f.fourcc(top[1].data()), "movi");
    ASSERT_EQ(top[2].id, "idx1");
    // Walking the padded chunks of movi finds exactly what the index lists.
    std::vector<riff_chunk> movi = f.chunks(top[1].data() + 4, top[1].end());
    std::vector<index_entry> index = read_index(f, top[2]);
    ASSERT_EQ(index.size(), movi.size());
    uint32_t base = c.absolute_index ? 0 : top[1].data();
    for (size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].id, movi[i].id) << i;
        EXPECT_EQ(index[i].offset + base, movi[i].at) << i;
        EXPECT_EQ(index[i].length, movi[i].size) << i;
        EXPECT_EQ(index[i].flags, 0x10u) << "key frame";
    }
}

TEST_P(ClipLayout, VideoChunksAreNumberedFramesAndAudioFollowsEachFrame)
{
    const layout_case& c = GetParam();
    riff_view f(params.path);
    std::vector<riff_chunk> top = f.chunks(12, uint32_t(f.size()));
    std::vector<uint32_t> audio = expected_audio_chunks(c);
    if (c.wav)
        audio.clear();
    uint32_t frame = 0;
    size_t audio_seen = 0;
    std::string previous;
    for (const riff_chunk& ch : f.chunks(top[1].data() + 4, top[1].end())) {
        if (ch.id == "00dc") {
            EXPECT_TRUE(previous.empty() || previous == "01wb" || audio_seen >= audio.size()) << frame;
            EXPECT_EQ(f.u16(ch.data()), 0xD8FF) << "SOI";
            EXPECT_EQ(f.bytes(ch.data())[10], c.fields == 2 ? 1 : 0) << "polarity";
            std::string com(reinterpret_cast<const char*>(f.bytes(ch.data() + 24)), 13 + std::to_string(frame).size());
            EXPECT_EQ(com, "vaDiru frame " + std::to_string(frame));
            ++frame;
        } else {
            ASSERT_EQ(ch.id, "01wb");
            ASSERT_LT(audio_seen, audio.size());
            EXPECT_EQ(ch.size, audio[audio_seen]) << "audio chunk " << audio_seen;
            EXPECT_EQ(audio_seen < c.frames ? audio_seen + 1 : c.frames, frame) << "after its frame";
            ++audio_seen;
        }
        previous = ch.id;
    }
    EXPECT_EQ(frame, c.frames);
    EXPECT_EQ(audio_seen, audio.size());
    EXPECT_EQ(result.audio_samples, expected_samples(c));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipLayout,
    ::testing::Values(layout_case{"pal", 10, 40000, 1, 48000, false, {}, false},
                      layout_case{"ntsc_interlaced", 10, 33367, 2, 44100, false, {}, false},
                      layout_case{"fps30_absolute", 7, 33333, 1, 22050, false, {}, true},
                      layout_case{"no_audio", 5, 40000, 1, 0, false, {}, false},
                      layout_case{"wav", 6, 40000, 1, 44100, true, {}, false},
                      layout_case{"audio_shorter", 10, 40000, 1, 48000, false, 0.21, false},
                      layout_case{"audio_longer", 5, 33367, 1, 48000, false, 0.3, false},
                      layout_case{"audio_empty", 4, 40000, 1, 48000, false, 0.0, false}),
    vadiru_test::named_case{});

// The WAV file holds the very bytes an AVI made alike interleaves.
TEST(ClipWav, HoldsTheSameSamplesAsTheInterleavedAudio)
{
    vadiru_test::isolate();
    const std::string dir = vadiru_test::scratch_dir();
    layout_case c{"", 9, 33367, 1, 44100, false, {}, false};
    clipmaker::clip_spec interleaved = spec_for(c, dir);
    clipmaker::clip_spec separate = spec_for(c, dir);
    separate.path = dir + "/video_only.avi";
    separate.wav_path = dir + "/sound.wav";
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(interleaved, &error)) << error;
    ASSERT_TRUE(clipmaker::write_clip(separate, &error)) << error;

    riff_view avi(interleaved.path);
    std::vector<uint8_t> from_avi;
    std::vector<riff_chunk> top = avi.chunks(12, uint32_t(avi.size()));
    for (const riff_chunk& ch : avi.chunks(top[1].data() + 4, top[1].end()))
        if (ch.id == "01wb")
            from_avi.insert(from_avi.end(), avi.bytes(ch.data()), avi.bytes(ch.data()) + ch.size);

    riff_view wav(separate.wav_path);
    ASSERT_EQ(wav.fourcc(0), "RIFF");
    EXPECT_EQ(wav.u32(4), wav.size() - 8);
    EXPECT_EQ(wav.fourcc(8), "WAVE");
    riff_chunk fmt = wav.chunk_at(12);
    ASSERT_EQ(fmt.id, "fmt ");
    EXPECT_EQ(fmt.size, 16u);
    EXPECT_EQ(wav.u16(fmt.data()), 1);
    EXPECT_EQ(wav.u16(fmt.data() + 2), 2);
    EXPECT_EQ(wav.u32(fmt.data() + 4), 44100u);
    EXPECT_EQ(wav.u16(fmt.data() + 14), 16);
    riff_chunk data = wav.chunk_at(fmt.end());
    ASSERT_EQ(data.id, "data");
    EXPECT_EQ(data.size, expected_samples(c) * 4);
    ASSERT_EQ(data.size, from_avi.size());
    EXPECT_TRUE(std::equal(from_avi.begin(), from_avi.end(), wav.bytes(data.data())));
}

TEST(ClipNumbers, FramesCountOnFromTheFirstNumber)
{
    vadiru_test::isolate();
    clipmaker::clip_spec s;
    s.path = vadiru_test::scratch_dir() + "/second.avi";
    s.frames = 3;
    s.width = s.height = 16;
    s.first_number = 1000;
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(s, &error)) << error;
    riff_view f(s.path);
    std::vector<riff_chunk> top = f.chunks(12, uint32_t(f.size()));
    std::vector<std::string> named;
    for (const riff_chunk& ch : f.chunks(top[1].data() + 4, top[1].end()))
        if (ch.id == "00dc")
            named.emplace_back(reinterpret_cast<const char*>(f.bytes(ch.data() + 24)), 17);
    EXPECT_EQ(named, (std::vector<std::string>{"vaDiru frame 1000", "vaDiru frame 1001", "vaDiru frame 1002"}));
}

struct refusal {
    const char* what;
    void (*spoil)(clipmaker::clip_spec&);
    const char* named; // the error must name this
};

const refusal refusals[] = {
    {"no path", [](clipmaker::clip_spec& s) { s.path.clear(); }, "path"},
    {"no frames", [](clipmaker::clip_spec& s) { s.frames = 0; }, "frames"},
    {"too narrow", [](clipmaker::clip_spec& s) { s.width = 8; }, "width"},
    {"too tall", [](clipmaker::clip_spec& s) { s.height = 4104; }, "height"},
    {"zero duration", [](clipmaker::clip_spec& s) { s.micro_sec_per_frame = 0; }, "micro_sec_per_frame"},
    {"three fields", [](clipmaker::clip_spec& s) { s.fields = 3; }, "fields"},
    {"odd interlaced height", [](clipmaker::clip_spec& s) { s.fields = 2; s.height = 145; }, "even height"},
    {"polarity 0 interlaced", [](clipmaker::clip_spec& s) { s.fields = 2; s.polarity = 0; }, "polarity"},
    {"quality 0", [](clipmaker::clip_spec& s) { s.quality = 0; }, "quality"},
    {"audio rate", [](clipmaker::clip_spec& s) { s.audio_rate = 100; }, "audio_rate"},
    {"negative length", [](clipmaker::clip_spec& s) { s.audio_seconds = -1.0; }, "audio_seconds"},
    {"endless length", [](clipmaker::clip_spec& s) { s.audio_seconds = 1e12; }, "audio_seconds"},
    {"wav without audio", [](clipmaker::clip_spec& s) { s.audio_rate = 0; s.wav_path = "x.wav"; }, "WAV"},
    {"length without audio", [](clipmaker::clip_spec& s) { s.audio_rate = 0; s.audio_seconds = 1.0; }, "audio_seconds"},
    {"wav is the avi", [](clipmaker::clip_spec& s) { s.wav_path = s.path; }, "same file"},
};

TEST(ClipRefusal, BadSpecsAreRefusedByNameAndWriteNothing)
{
    vadiru_test::isolate();
    for (const refusal& r : refusals) {
        clipmaker::clip_spec s;
        s.path = vadiru_test::scratch_dir() + "/refused.avi";
        s.frames = 2;
        s.width = s.height = 16;
        r.spoil(s);
        std::string error;
        EXPECT_FALSE(clipmaker::write_clip(s, &error)) << r.what;
        EXPECT_NE(error.find(r.named), std::string::npos) << r.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(vadiru_test::scratch_dir() + "/refused.avi")) << r.what;
    }
}

TEST(ClipRefusal, UnwritableFilesAreReportedAndNothingIsLeft)
{
    vadiru_test::isolate();
    const std::string dir = vadiru_test::scratch_dir();
    clipmaker::clip_spec s;
    s.frames = 2;
    s.width = s.height = 16;
    s.path = dir + "/missing-folder/clip.avi";
    std::string error;
    EXPECT_FALSE(clipmaker::write_clip(s, &error));
    EXPECT_NE(error.find(s.path), std::string::npos) << error;

    // A WAV file that cannot be made takes the AVI written before it away too.
    s.path = dir + "/clip.avi";
    s.wav_path = dir + "/missing-folder/clip.wav";
    EXPECT_FALSE(clipmaker::write_clip(s, &error));
    EXPECT_NE(error.find(s.wav_path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(s.path));
}

} // namespace
