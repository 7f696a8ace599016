// The WAV reader: refusals, the data range, and chunk sizes that lie.
#include "media_test.h"

#include "frame/errors.h"
#include "media/wav_reader.h"
#include "platform/hooks.h"

#include <functional>

namespace {

using namespace fixtures;
using media_test::parse_wav;

constexpr size_t fmt_chunk = 12;
constexpr size_t after_fmt = fmt_chunk + 8 + 16;

struct Defect {
    const char* name;
    friend void PrintTo(const Defect& c, std::ostream* out) { *out << c.name; }
    std::function<void(wav_plan&)> change;
    std::function<void(bytes&)> patch;
    uint32_t loc;
    uint32_t err;
};

const Defect defects[] = {
    {"shorter than a RIFF header", nullptr, [](bytes& b) { b.resize(10); }, 61, 102},
    {"not RIFF", nullptr, [](bytes& b) { put_fourcc(b, 0, "RIFX"); }, 63, 120},
    {"form AVI", nullptr, [](bytes& b) { put_fourcc(b, 8, "AVI "); }, 63, 120},
    {"nothing after the RIFF header", nullptr, [](bytes& b) { b.resize(12); }, 64, 102},
    {"first chunk not fmt", nullptr, [](bytes& b) { put_fourcc(b, fmt_chunk, "LIST"); }, 65, 121},
    {"fmt of 14 bytes", nullptr, [](bytes& b) { put_u32(b, fmt_chunk + 4, 14); }, 66, 121},
    {"fmt cut", nullptr, [](bytes& b) { b.resize(fmt_chunk + 8 + 10); }, 67, 102},
    {"16-bit mono", [](wav_plan& s) { s.format.channels = 1; }, nullptr, 68, 122},
    {"32000 Hz", [](wav_plan& s) { s.format.rate = 32000; }, nullptr, 68, 122},
    {"chunk of 2 GiB before data", [](wav_plan& s) { s.list_before_data = true; },
     [](bytes& b) { put_u32(b, after_fmt + 4, 0x7FFFFFF0); }, 69, 101},
    {"chunk size wrapping to itself", [](wav_plan& s) { s.list_before_data = true; },
     [](bytes& b) { put_u32(b, after_fmt + 4, 0xFFFFFFF8); }, 69, 101},
    {"no data chunk", [](wav_plan& s) { s.list_before_data = true; },
     [](bytes& b) { b.resize(after_fmt + 8 + 4 + 14); }, 70, 102},
};

class WavRefusal : public media_test::LoggedTest, public ::testing::WithParamInterface<Defect> {};

TEST_P(WavRefusal, ReportsItsLocationAndError)
{
    const Defect& d = GetParam();
    wav_plan plan;
    if (d.change)
        d.change(plan);
    bytes b = build_wav(plan);
    if (d.patch)
        d.patch(b);
    PlayListEntry entry{};
    entry.file.audio.bValid = 7; // left as it was on failure
    EXPECT_EQ(parse_wav(b, entry), d.err);
    EXPECT_EQ(errorInfo.dwLocation, d.loc);
    EXPECT_EQ(dwLastError, d.err);
    EXPECT_EQ(entry.file.audio.bValid, 7u);
}

INSTANTIATE_TEST_SUITE_P(Defects, WavRefusal, ::testing::ValuesIn(defects),
                         media_test::CaseName{});

class WavReader : public media_test::LoggedTest {};

TEST_F(WavReader, RecordsTheDataRange)
{
    wav_plan plan;
    plan.format.rate = 44100;
    plan.data_bytes = 1764000;
    PlayListEntry e{};
    e.file.wfx.cbSize = 9;
    ASSERT_EQ(parse_wav(build_wav(plan), e), 0u);
    EXPECT_EQ(e.pb.wav.dwDataA, 44u);
    EXPECT_EQ(e.pb.wav.dwDataZ, 1764043u);
    EXPECT_EQ(e.pb.wav.dwPlayA, 44u);
    EXPECT_EQ(e.pb.wav.dwPlayZ, 1764043u);
    EXPECT_EQ(e.file.wfx.nSamplesPerSec, 44100u);
    EXPECT_EQ(e.file.wfx.nBlockAlign, 4u);
    EXPECT_EQ(e.file.wfx.cbSize, 0u);
    EXPECT_EQ(e.file.audio.bIncluded, 1u);
    EXPECT_EQ(e.file.audio.bValid, 1u);
}

TEST_F(WavReader, SkipsAListBetweenFormatAndData)
{
    wav_plan plan;
    plan.list_before_data = true;
    const bytes b = build_wav(plan);
    PlayListEntry e{};
    ASSERT_EQ(parse_wav(b, e), 0u);
    EXPECT_EQ(e.pb.wav.dwDataA, b.size() - 4000);
    EXPECT_EQ(e.pb.wav.dwDataZ, b.size() - 1);
}

TEST_F(WavReader, AnEighteenByteFormatParsesLikeSixteen)
{
    wav_plan plan;
    plan.fmt_size = 18;
    PlayListEntry e{};
    ASSERT_EQ(parse_wav(build_wav(plan), e), 0u);
    EXPECT_EQ(e.pb.wav.dwDataA, 46u);
    EXPECT_EQ(e.file.wfx.cbSize, 0u);
}

// An interrupted recording: the data chunk declares more than the file holds.
TEST_F(WavReader, DataDeclaredLongerThanTheFileEndsAtTheFilesEnd)
{
    struct Case {
        uint32_t declared;
        size_t cut; // bytes of data left in the file
        uint32_t last;
    };
    const Case cases[] = {
        {4000, 4000, 44 + 4000 - 1},      // whole: the declared size
        {100000, 4000, 44 + 4000 - 1},    // declared longer
        {4000, 400, 44 + 400 - 1},        // cut to a tenth
        {0xFFFFFFF0, 4000, 44 + 4000 - 1}, // declared past 4 GiB
        {4000, 0, 43},                    // nothing after the header: an empty range
    };
    for (const Case& c : cases) {
        bytes b = build_wav(wav_plan{});
        put_u32(b, 40, c.declared);
        b.resize(44 + c.cut);
        PlayListEntry e{};
        ASSERT_EQ(parse_wav(b, e), 0u) << c.declared << " " << c.cut;
        EXPECT_EQ(e.pb.wav.dwDataA, 44u);
        EXPECT_EQ(e.pb.wav.dwDataZ, c.last) << c.declared << " " << c.cut;
        EXPECT_EQ(e.pb.wav.dwPlayZ, c.last);
    }
}

// The size comes from a seek to the end, which can fail like any other.
TEST_F(WavReader, AFailedSeekForTheSizeIsReported)
{
    const std::string path = vadiru_test::scratch_dir() + "/sound.wav";
    write_file(path, build_wav(wav_plan{}));
    MediaFile file{};
    ASSERT_EQ(FileOpen(file, FILE_MODE_BUFFERED, path.c_str()), 0u);
    // The seek to the start reaches the system; the data chunk lies inside
    // the read-ahead, so the next system seeks are those for the end.
    plat::hooks::inject_failure(plat::hooks::op::file_seek, 2, true, 6);
    PlayListEntry e{};
    EXPECT_EQ(ParseWAVFile(file, e), 101u);
    EXPECT_EQ(errorInfo.dwLocation, 62u);
    EXPECT_EQ(errorInfo.dwDetail, 6u);
    EXPECT_EQ(e.file.audio.bValid, 0u);
    plat::hooks::clear_failures();
    EXPECT_EQ(FileClose(file), 0u);
}

} // namespace
