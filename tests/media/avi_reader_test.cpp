// The AVI reader: every refusal a file can cause, the edge cases of the
// format, and files whose sizes and offsets lie.
#include "media_test.h"

#include "frame/errors.h"
#include "media/avi_reader.h"

#include <cstring>
#include <functional>

namespace {

using namespace fixtures;
using media_test::parse_avi;

struct Defect {
    const char* name;
    friend void PrintTo(const Defect& c, std::ostream* out) { *out << c.name; }
    std::function<void(avi_plan&)> change;                // of the plan, or null
    std::function<void(bytes&, const avi_layout&)> patch; // of the built file, or null
    uint32_t loc;
    uint32_t err;
};

size_t strl_end(const bytes& b, size_t strl)
{
    return strl + 8 + get_u32(b, strl + 4);
}

void rename_entries(bytes& b, const std::vector<size_t>& entries, const char* id)
{
    for (size_t e : entries)
        put_fourcc(b, e + entry_id, id);
}

void move_entry(bytes& b, size_t entry, uint32_t by)
{
    put_u32(b, entry + entry_offset, get_u32(b, entry + entry_offset) + by);
}

size_t first_frame(const avi_layout& l)
{
    return l.video_chunks[0] + 8;
}

const Defect defects[] = {
    {"shorter than a RIFF header", nullptr, [](bytes& b, const avi_layout&) { b.resize(8); }, 11, 102},
    {"RIFX", nullptr, [](bytes& b, const avi_layout&) { put_fourcc(b, 0, "RIFX"); }, 12, 110},
    {"form WAVE", nullptr, [](bytes& b, const avi_layout&) { put_fourcc(b, 8, "WAVE"); }, 13, 118},
    {"nothing after the RIFF header", nullptr, [](bytes& b, const avi_layout&) { b.resize(12); }, 14, 102},
    {"JUNK before hdrl", [](avi_plan& s) { s.junk_before_hdrl = true; }, nullptr, 15, 111},
    {"hdrl cut before avih", nullptr, [](bytes& b, const avi_layout&) { b.resize(28); }, 16, 102},
    {"avih of 64 bytes", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.avih - 4, 64); }, 17, 111},
    {"avih cut", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.avih + 20); }, 18, 102},
    {"no has-index flag", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.avih + avih_flags, 0); }, 19,
     112},
    {"no frame duration", [](avi_plan& s) { s.usec = 0; }, nullptr, 85, 111},
    {"stream list cut", [](avi_plan& s) { s.audio = false; },
     [](bytes& b, const avi_layout& l) {
         put_u32(b, l.avih + avih_streams, 2);
         b.resize(strl_end(b, l.strl[0]) + 4); // the 44-byte read takes 4 bytes past strf
     },
     20, 102},
    {"more streams than lists", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.avih + avih_streams, 3); },
     21, 111},
    {"five million streams", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.avih + avih_streams, 5000000); }, 21, 111},
    {"stream list cut after its header", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.strl[0] + 14); },
     22, 102},
    {"stream list without strh", nullptr,
     [](bytes& b, const avi_layout& l) { put_fourcc(b, l.strl[0] + 12, "strx"); }, 23, 111},
    {"stream header cut", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.strl[0] + 20 + 30); }, 24, 102},
    {"format chunk header cut", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.strl[0] + 20 + 64); }, 25,
     102},
    {"video format cut", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.strl[0] + 20 + 64 + 8 + 20); }, 28,
     102},
    {"audio format cut", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.strl[1] + 20 + 64 + 8 + 10); }, 29,
     102},
    {"stream list of 2 GiB", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.strl[0] + 4, 0x7FFFFFF0); },
     30, 101},
    {"stream list size wrapping to itself", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.strl[0] + 4, 0xFFFFFFF8); }, 30, 101},
    {"no video stream", nullptr, [](bytes& b, const avi_layout& l) { put_fourcc(b, l.strl[0] + 20, "txts"); }, 31,
     116},
    {"720 x 486", [](avi_plan& s) { s.width = 720, s.height = 486; }, nullptr, 31, 116},
    {"not Motion-JPEG", [](avi_plan& s) { s.compression = "DIVX"; }, nullptr, 31, 116},
    {"no streams", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.avih + avih_streams, 0); }, 31, 116},
    {"file ends before idx1", nullptr, [](bytes& b, const avi_layout& l) { b.resize(l.idx1); }, 34, 102},
    {"no idx1 within the RIFF size", nullptr,
     [](bytes& b, const avi_layout& l) {
         b.resize(l.idx1);
         put_u32(b, 4, static_cast<uint32_t>(l.idx1 - 8));
     },
     35, 111},
    {"movi size wrapping round", nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, l.movi - 4, 0xFFFFFFF0); },
     35, 111},
    {"index without video up to the end", nullptr,
     [](bytes& b, const avi_layout& l) {
         rename_entries(b, l.video_entries, "02xx");
         put_u32(b, 4, 0x10000000);
     },
     37, 102},
    {"probe offset beyond 2 GiB", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.video_entries[0] + entry_offset, 0x90000000); }, 38, 101},
    {"probe offset beyond the end", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.video_entries[0] + entry_offset, 0x10000000); }, 39, 102},
    {"relative probe beyond the end", nullptr,
     [](bytes& b, const avi_layout& l) {
         put_u32(b, l.video_entries[0] + entry_offset, static_cast<uint32_t>(b.size() - 8));
     },
     41, 102},
    {"offsets leading to no chunk", nullptr,
     [](bytes& b, const avi_layout& l) {
         for (size_t e : l.video_entries)
             move_entry(b, e, 2);
     },
     42, 111},
    {"first frame cut", [](avi_plan& s) { s.index_first = s.absolute_index = true; },
     [](bytes& b, const avi_layout& l) { b.resize(first_frame(l) + 10); }, 46, 102},
    {"no start of image", nullptr, [](bytes& b, const avi_layout& l) { b[first_frame(l) + 1] = 0xD9; }, 47, 115},
    {"no APP0 marker", nullptr, [](bytes& b, const avi_layout& l) { b[first_frame(l) + 3] = 0xE1; }, 48, 115},
    {"no AVI1", nullptr, [](bytes& b, const avi_layout& l) { b[first_frame(l) + 9] = '2'; }, 49, 115},
    {"polarity 3", nullptr, [](bytes& b, const avi_layout& l) { b[first_frame(l) + 10] = 3; }, 50, 115},
    {"polarity -1", nullptr, [](bytes& b, const avi_layout& l) { b[first_frame(l) + 10] = 0xFF; }, 50, 115},
    {"idx1 longer than the file", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.idx1 + 4, get_u32(b, l.idx1 + 4) + 160); }, 52, 102},
    {"idx1 claiming 2^28 entries", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.idx1 + 4, 0xFFFFFFF0); }, 52, 102},
    {"video chunk 4 MiB after the one before", nullptr,
     [](bytes& b, const avi_layout& l) { move_entry(b, l.video_entries[1], 4194304); }, 53, 117},
    {"video length wrapping the span", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.video_entries[2] + entry_length, 0xFFFFFF00); }, 53, 117},
    {"audio chunk 4 MiB after the one before", nullptr,
     [](bytes& b, const avi_layout& l) { move_entry(b, l.audio_entries[1], 4194304); }, 54, 117},
    {"audio chunk of 287265 bytes", [](avi_plan& s) { s.audio_chunks = {7680, 287265, 7680, 7680}; }, nullptr, 55,
     117},
    {"index without video entries", [](avi_plan& s) { s.audio = false; },
     [](bytes& b, const avi_layout& l) { rename_entries(b, l.video_entries, "00xx"); }, 57, 10000},
    {"valid audio without audio entries", nullptr,
     [](bytes& b, const avi_layout& l) { rename_entries(b, l.audio_entries, "01xx"); }, 58, 10000},
    {"last frame beyond the end", nullptr,
     [](bytes& b, const avi_layout& l) { move_entry(b, l.video_entries[3], static_cast<uint32_t>(b.size())); }, 56,
     111},
    {"audio chunk longer than the rest of the file", nullptr,
     [](bytes& b, const avi_layout& l) { put_u32(b, l.audio_entries[2] + entry_length, static_cast<uint32_t>(b.size())); },
     56, 111},
    {"file cut one byte short of its last chunk", [](avi_plan& s) { s.index_first = s.absolute_index = true; },
     [](bytes& b, const avi_layout&) { b.pop_back(); }, 56, 111},
};

class AviRefusal : public media_test::LoggedTest, public ::testing::WithParamInterface<Defect> {};

TEST_P(AviRefusal, ReportsItsLocationAndError)
{
    const Defect& d = GetParam();
    avi_plan plan;
    if (d.change)
        d.change(plan);
    avi_layout layout;
    bytes b = build_avi(plan, &layout);
    if (d.patch)
        d.patch(b, layout);
    PlayListEntry entry{};
    EXPECT_EQ(parse_avi(b, entry), d.err);
    EXPECT_EQ(errorInfo.dwLocation, d.loc);
    EXPECT_EQ(errorInfo.dwError, d.err);
    EXPECT_EQ(dwLastError, d.err);
}

INSTANTIATE_TEST_SUITE_P(Defects, AviRefusal, ::testing::ValuesIn(defects),
                         media_test::CaseName{});

class AviReader : public media_test::LoggedTest {
protected:
    PlayListEntry parse_ok(const avi_plan& plan, uint32_t flags = 0, PlayPos* start = nullptr, PlayPos* end = nullptr)
    {
        PlayListEntry entry{};
        EXPECT_EQ(parse_avi(build_avi(plan), entry, flags, start, end), 0u);
        return entry;
    }
};

TEST_F(AviReader, DescribesAGoodFile)
{
    avi_layout l;
    const bytes b = build_avi(avi_plan{}, &l);
    PlayListEntry e{};
    ASSERT_EQ(parse_avi(b, e), 0u);
    const FileDesc& d = e.file;
    EXPECT_EQ(d.avih.dwMicroSecPerFrame, 40000u);
    EXPECT_EQ(d.bih.biWidth, 64);
    EXPECT_EQ(d.bih.biHeight, 48);
    EXPECT_EQ(d.wfx.nSamplesPerSec, 48000u);
    EXPECT_EQ(d.dwFields, 1u);
    EXPECT_EQ(d.dwFileSize, b.size());
    EXPECT_EQ(d.dwPosMOVI, l.movi);
    EXPECT_EQ(d.dwIdxAdjust, l.movi);
    EXPECT_EQ(d.dwPosIDX1, l.idx1 + 8);
    EXPECT_EQ(d.dwIdxItems, 8u);
    // Frames of 64, 68, 72 and 76 bytes; one audio chunk of 7680 per frame.
    EXPECT_EQ(d.video.dwIdxItems, 4u);
    EXPECT_EQ(d.video.dwTotalSize, 280u);
    EXPECT_EQ(d.video.dwMinSize, 64u);
    EXPECT_EQ(d.video.dwMaxSize, 76u);
    EXPECT_EQ(d.video.dwAvgSize, 70u);
    EXPECT_EQ(d.audio.bIncluded, 1u);
    EXPECT_EQ(d.audio.bValid, 1u);
    EXPECT_EQ(d.audio.dwIdxItems, 4u);
    EXPECT_EQ(d.audio.dwTotalSize, 4 * 7680u);
    EXPECT_EQ(d.audio.dwAvgSize, 7680u);
    EXPECT_EQ(d.audio.dwBytesPerFrame, 7680u);
    EXPECT_EQ(e.pb.video.idx.dwReqA, 0u);
    EXPECT_EQ(e.pb.video.idx.dwReqZ, 3u);
}

TEST_F(AviReader, ReadsInterlacedFramesAsTwoFields)
{
    avi_plan plan;
    plan.polarity = 2;
    EXPECT_EQ(parse_ok(plan).file.dwFields, 2u);
}

// A capture whose first frame was dropped: its first video chunk is empty
// and what follows it is no frame.
TEST_F(AviReader, TheFirstFrameIsTheFirstVideoChunkWithData)
{
    avi_plan plan;
    plan.polarity = 1;
    avi_layout l;
    bytes b = build_avi(plan, &l);
    put_u32(b, l.video_entries[0] + entry_length, 0);
    put_u32(b, l.video_chunks[0] + 4, 0);
    b[first_frame(l) + 1] = 0xD9;
    PlayListEntry e{};
    ASSERT_EQ(parse_avi(b, e), 0u);
    EXPECT_EQ(e.file.dwFields, 2u);
    EXPECT_EQ(e.file.video.dwIdxItems, 4u);
    EXPECT_EQ(e.file.video.dwMinSize, 68u);
    // Only empty video chunks: no frame to play.
    for (size_t v : l.video_entries)
        put_u32(b, v + entry_length, 0);
    EXPECT_EQ(parse_avi(b, e), 115u);
    EXPECT_EQ(errorInfo.dwLocation, 47u);
}

TEST_F(AviReader, FiftySixByteStreamHeadersParseLikeSixtyFour)
{
    avi_plan plan;
    const PlayListEntry wide = parse_ok(plan);
    plan.strh_size = 56;
    const PlayListEntry narrow = parse_ok(plan);
    EXPECT_EQ(std::memcmp(&narrow.file.bih, &wide.file.bih, sizeof wide.file.bih), 0);
    EXPECT_EQ(std::memcmp(&narrow.file.wfx, &wide.file.wfx, 18), 0);
    EXPECT_EQ(narrow.file.video.dwTotalSize, wide.file.video.dwTotalSize);
    EXPECT_EQ(narrow.file.audio.dwBytesPerFrame, 7680u);
}

TEST_F(AviReader, AbsoluteAndRelativeIndexGiveTheSameChunkPositions)
{
    for (bool absolute : {false, true}) {
        avi_plan plan;
        plan.absolute_index = absolute;
        avi_layout l;
        const bytes b = build_avi(plan, &l);
        PlayListEntry e{};
        ASSERT_EQ(parse_avi(b, e), 0u);
        EXPECT_EQ(e.file.dwIdxAdjust, absolute ? 0u : l.movi);
        for (size_t i = 0; i < l.video_entries.size(); ++i)
            EXPECT_EQ(e.file.dwIdxAdjust + get_u32(b, l.video_entries[i] + entry_offset), l.video_chunks[i]);
        EXPECT_EQ(e.file.video.dwTotalSize, 280u);
    }
}

TEST_F(AviReader, EightBitMonoAudioIsIncludedButNotValid)
{
    avi_plan plan;
    plan.format = {1, 1, 22050, 8};
    for (uint32_t flags : {0u, uint32_t{ADDFILE_NO_AUDIO}}) {
        const PlayListEntry e = parse_ok(plan, flags);
        EXPECT_EQ(e.file.audio.bIncluded, 1u);
        EXPECT_EQ(e.file.audio.bValid, 0u);
        // Without valid audio the lengths are the file's own.
        EXPECT_EQ(e.pb.video.idx.dwAdjZ, 4u);
        EXPECT_EQ(e.pb.audio.pos.dwAdjZ, e.file.audio.dwTotalSize);
        EXPECT_EQ(e.file.audio.dwBytesPerFrame, 0u);
    }
}

TEST_F(AviReader, NoAudioDropsEvenPlayableAudio)
{
    const PlayListEntry e = parse_ok(avi_plan{}, ADDFILE_NO_AUDIO);
    EXPECT_EQ(e.file.audio.bIncluded, 1u);
    EXPECT_EQ(e.file.audio.bValid, 0u);
}

TEST_F(AviReader, AFileWithoutAudioHasNoFormat)
{
    PlayListEntry e{};
    e.file.wfx.wFormatTag = 1; // as an earlier clip left the slot
    avi_plan plan;
    plan.audio = false;
    ASSERT_EQ(parse_avi(build_avi(plan), e), 0u);
    EXPECT_EQ(e.file.audio.bIncluded, 0u);
    EXPECT_EQ(e.file.wfx.wFormatTag, 0u);
}

TEST_F(AviReader, ConvertsTheStartFromMillisecondsInPlace)
{
    avi_plan plan;
    plan.frames = 60;
    plan.audio = false;
    PlayPos start{7, POS_UNIT_MSEC, 2000};
    const PlayListEntry e = parse_ok(plan, 0, &start);
    EXPECT_EQ(e.pb.video.idx.dwReqA, 50u);
    EXPECT_EQ(start.dwReserved, 7u);
    EXPECT_EQ(start.dwUnit, POS_UNIT_FRAMES);
    EXPECT_EQ(start.dwValue, 50u);
}

struct RangeCase {
    PlayPos start, end;
    uint32_t first, last;
};

TEST_F(AviReader, ClampsTheFrameRange)
{
    avi_plan plan;
    plan.frames = 10;
    plan.audio = false;
    const RangeCase cases[] = {
        {{0, POS_UNIT_FRAMES, 2}, {0, POS_UNIT_FRAMES, 5}, 2, 5},
        {{0, POS_UNIT_FRAMES, 2}, {0, POS_UNIT_FRAMES, 500}, 2, 9}, // end beyond the last frame
        {{0, POS_UNIT_FRAMES, 8}, {0, POS_UNIT_FRAMES, 4}, 4, 4},   // start after the end
        {{0, 2, 8}, {0, 7, 4}, 0, 9},                               // unknown units: the whole file
        {{0, POS_UNIT_MSEC, 120}, {0, POS_UNIT_MSEC, 200}, 3, 5},
    };
    for (RangeCase c : cases) {
        const PlayListEntry e = parse_ok(plan, 0, &c.start, &c.end);
        EXPECT_EQ(e.pb.video.idx.dwReqA, c.first);
        EXPECT_EQ(e.pb.video.idx.dwReqZ, c.last);
    }
    const PlayListEntry whole = parse_ok(plan);
    EXPECT_EQ(whole.pb.video.idx.dwReqA, 0u);
    EXPECT_EQ(whole.pb.video.idx.dwReqZ, 9u);
}

TEST_F(AviReader, AcceptsAudioChunksUpTo287264Bytes)
{
    avi_plan plan;
    plan.audio_chunks = {7680, 287264, 7680, 7680};
    EXPECT_EQ(parse_ok(plan).file.audio.dwMaxSize, 287264u);
    plan.audio_chunks[1] = 287265;
    EXPECT_EQ(parse_ok(plan, ADDFILE_NO_LIMITS).file.audio.dwMaxSize, 287265u);
}

TEST_F(AviReader, NoLimitsAcceptsFarChunks)
{
    avi_layout l;
    bytes b = build_avi(avi_plan{}, &l);
    move_entry(b, l.video_entries[1], 4194304);
    b.resize(b.size() + 4194304); // where the far chunk's data lies
    PlayListEntry entry{};
    EXPECT_EQ(parse_avi(b, entry, ADDFILE_NO_LIMITS), 0u);
}

TEST_F(AviReader, ChunksMustLieInsideTheFileEvenWithoutLimits)
{
    avi_plan plan;
    plan.index_first = plan.absolute_index = true; // the last chunk ends the file
    bytes b = build_avi(plan);
    PlayListEntry e{};
    ASSERT_EQ(parse_avi(b, e, ADDFILE_NO_LIMITS), 0u);
    const uint32_t size = static_cast<uint32_t>(b.size());
    b.pop_back();
    EXPECT_EQ(parse_avi(b, e, ADDFILE_NO_LIMITS), 111u);
    EXPECT_EQ(errorInfo.dwLocation, 56u);
    // Entry 7, the last audio chunk, ends one byte beyond the file.
    EXPECT_EQ(media_test::last_report().text, "7, " + std::to_string(size) + ", " + std::to_string(size - 1));
}

TEST_F(AviReader, TheLastShortAudioChunkCountsOnlyInTheTotal)
{
    avi_plan plan;
    plan.audio_chunks = {7680, 7680, 7680, 100};
    const PlayListEntry e = parse_ok(plan);
    EXPECT_EQ(e.file.audio.dwMinSize, 7680u);
    EXPECT_EQ(e.file.audio.dwMaxSize, 7680u);
    EXPECT_EQ(e.file.audio.dwTotalSize, 3 * 7680u + 100);
    EXPECT_EQ(e.file.audio.dwIdxItems, 4u);
}

TEST_F(AviReader, ALoneAudioChunkAtTheEndStillCounts)
{
    avi_plan plan;
    plan.frames = 1;
    plan.audio_chunks = {100};
    const PlayListEntry e = parse_ok(plan);
    EXPECT_EQ(e.file.audio.dwMinSize, 100u);
    EXPECT_EQ(e.file.audio.dwMaxSize, 100u);
}

TEST_F(AviReader, AReadFailureNamesTheFileAndTheByteCounts)
{
    bytes b = build_avi(avi_plan{});
    b.resize(8);
    PlayListEntry e{};
    ASSERT_EQ(parse_avi(b, e), 102u);
    EXPECT_STREQ(szErrorFile, "clip.avi");
    EXPECT_EQ(errorInfo.dwInfo1, reinterpret_cast<uintptr_t>(szErrorFile));
    EXPECT_EQ(errorInfo.dwDetail, 0u);
    EXPECT_EQ(errorInfo.dwInfo2, 12u);
    EXPECT_EQ(errorInfo.dwInfo3, 8u);
    const media_test::Report r = media_test::last_report();
    EXPECT_EQ(r.loc, 11u);
    EXPECT_EQ(r.text, "0, 12, 8");
}

TEST_F(AviReader, ASpanRefusalGivesTheNumbers)
{
    avi_layout l;
    bytes b = build_avi(avi_plan{}, &l);
    move_entry(b, l.video_entries[1], 4194304);
    PlayListEntry entry{};
    ASSERT_EQ(parse_avi(b, entry), 117u);
    const uint32_t span = get_u32(b, l.video_entries[1] + entry_offset) -
                          get_u32(b, l.video_entries[0] + entry_offset) + 68;
    EXPECT_EQ(media_test::last_report().text, "2, " + std::to_string(span) + ", 4194304");
}

TEST(PlayableAudio, OnlySixteenBitStereoPcmAtThreeRates)
{
    struct Case {
        AudioFormat wfx;
        uint32_t playable;
    };
    const Case cases[] = {
        {{1, 2, 48000, 0, 4, 16, 0}, 1}, {{1, 2, 44100, 0, 4, 16, 0}, 1}, {{1, 2, 22050, 0, 4, 16, 0}, 1},
        {{1, 2, 32000, 0, 4, 16, 0}, 0}, {{1, 1, 48000, 0, 2, 16, 0}, 0}, {{1, 2, 48000, 0, 2, 8, 0}, 0},
        {{2, 2, 48000, 0, 4, 16, 0}, 0}, {{1, 2, 48000, 0, 4, 16, 22}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlayableAudioFormat(c.wfx), c.playable) << c.wfx.nSamplesPerSec;
}

TEST(ConvertPosition, HandlesEachUnit)
{
    EXPECT_EQ(ConvertPosition(nullptr, 40000), 0u);
    PlayPos frames{0, POS_UNIT_FRAMES, 17};
    EXPECT_EQ(ConvertPosition(&frames, 40000), 1u);
    EXPECT_EQ(frames.dwValue, 17u);
    PlayPos ms{0, POS_UNIT_MSEC, 1001};
    EXPECT_EQ(ConvertPosition(&ms, 33367), 1u); // 29.9997 frames: the fraction is dropped
    EXPECT_EQ(ms.dwValue, 29u);
    PlayPos large{0, POS_UNIT_MSEC, 0xFFFFFFFF};
    EXPECT_EQ(ConvertPosition(&large, 40000), 1u); // 64-bit product
    EXPECT_EQ(large.dwValue, 107374182u);
    PlayPos other{0, 5, 10};
    EXPECT_EQ(ConvertPosition(&other, 40000), 0u);
    EXPECT_EQ(other.dwValue, 10u);
}

} // namespace
