// Captured files read by independent tools: ffprobe finds the counts of each
// file's result, ffmpeg decodes them without a word, the frame numbers run
// on from file to file with dropped frames in their places, and the
// library's own reader takes every file for playback.
#include "capture_test.h"

#include "support/riff_view.h"
#include "platform/hooks.h"
#include "support/programs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace capture_test {
namespace {

using vadiru_test::run_program;
using vadiru_test::run_result;

std::map<std::string, std::string> probe_stream(const std::string& file, const char* stream, const char* entries)
{
    run_result r = run_program({FFPROBE_EXE, "-v", "error", "-count_packets", "-select_streams", stream,
                                "-show_entries", entries, "-of", "default=noprint_wrappers=1", file});
    EXPECT_EQ(r.code, 0) << r.err;
    return vadiru_test::key_values(r.out);
}

uint64_t audio_bytes(const std::string& file)
{
    run_result r = run_program({FFPROBE_EXE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                "packet=size", "-of", "csv=p=0", file});
    uint64_t bytes = 0;
    std::istringstream lines(r.out);
    for (uint64_t size = 0; lines >> size;)
        bytes += size;
    return bytes;
}

// The frame numbers of the file's video chunks in order; -1 for an empty one.
std::vector<long> frame_numbers(const std::string& file)
{
    clip_test::riff_view v(file);
    const uint32_t idx1 = 4092 + v.u32(4088);
    const uint32_t entries = v.u32(idx1 + 4) / 16;
    std::vector<long> out;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t e = idx1 + 8 + 16 * i;
        if (v.fourcc(e) != "00db")
            continue;
        const uint32_t at = v.u32(e + 8) + 8, length = v.u32(e + 12);
        const std::string data(reinterpret_cast<const char*>(v.bytes(at)), length);
        const size_t mark = data.find("vaDiru frame ");
        out.push_back(length == 0 || mark == std::string::npos ? -1 : std::atol(data.c_str() + mark + 13));
    }
    return out;
}

// ffprobe finds the frames and the sound of the file's result (counting no
// empty packet: the dropped frames), and ffmpeg decodes it without a word.
void expect_counts_and_decoding(const CapFileResult& f)
{
    auto video = probe_stream(f.szName, "v:0", "stream=nb_frames,nb_read_packets");
    EXPECT_EQ(video["nb_frames"], std::to_string(f.dwFrames));
    EXPECT_EQ(video["nb_read_packets"], std::to_string(f.dwFrames - f.dwDropped));
    EXPECT_EQ(audio_bytes(f.szName), uint64_t(f.dwAudioSamples) * 4);
    const run_result decode = run_program({FFMPEG_EXE, "-v", "error", "-i", f.szName, "-f", "null", "-"});
    EXPECT_EQ(decode.code, 0);
    EXPECT_EQ(decode.err, "");
}

class CapturedFiles : public CaptureTest {};

TEST_F(CapturedFiles, ReadByFfprobeAndFfmpegWithTheCountsOfTheirResults)
{
    // Files start at frames 0, 45 and 90, none of them dropped: the library's
    // reader checks the first frame of a file.
    ASSERT_EQ(kdxsim_set("KDXSIM_DROP_EVERY", "8"), 1u);
    const std::string folder = dir();
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, folder.c_str(), 0), 1u);
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwAudioBlock = 15;
    p.dwMaxFramesPerFile = 45;
    p.dwMaxFramesTotal = 135;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 3u);
    long expected_number = 0;
    uint32_t dropped = 0;
    for (const CapFileResult& f : files) {
        SCOPED_TRACE(f.szName);
        auto video = probe_stream(f.szName, "v:0", "stream=codec_name,width,height,r_frame_rate");
        EXPECT_EQ(video["codec_name"], "mjpeg");
        EXPECT_EQ(video["width"], "320");
        EXPECT_EQ(video["height"], "240");
        EXPECT_EQ(video["r_frame_rate"], "1000000/33367");
        expect_counts_and_decoding(f);
        // Frame numbers run on from the last file; a dropped frame holds its
        // number's place.
        for (long n : frame_numbers(f.szName)) {
            if (n >= 0)
                EXPECT_EQ(n, expected_number);
            else
                ++dropped;
            ++expected_number;
        }
    }
    EXPECT_EQ(dropped, files[0].dwDropped + files[1].dwDropped + files[2].dwDropped);
    EXPECT_GT(dropped, 0u);
    // Every captured file is one the library plays.
    ASSERT_EQ(zkAVIPlay_Open(caller), 1u);
    for (const CapFileResult& f : files)
        EXPECT_EQ(zkAVIPlay_AddFile(caller, f.szName, 0), 1u) << f.szName << ": location " << last_error_location()
                                                             << ", error " << last_error();
    EXPECT_EQ(zkAVIPlay_Close(caller), 1u);
}

// A capture cut short (sound that stops, a refused buffer, a volume that
// others fill) leaves its last file finished: ffprobe counts the frames of
// its result, ffmpeg decodes it without a word.
TEST_F(CapturedFiles, FileOfACaptureCutShortReadsWithItsFrames)
{
    const char* faults[] = {"kdx_UpdateAudioBuffer:1+", "kdx_AudioCap_AddBuffer:3", "full disk"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        const bool full_disk = std::string(fault) == "full disk";
        callbacks.clear();
        clock_driver clock;
        const std::string folder = dir(vadiru_test::case_name(fault));
        if (full_disk)
            ASSERT_TRUE(use_filling_volume(folder));
        else
            ASSERT_EQ(zkAVICap_AddCapturePath(caller, folder.c_str(), 0), 1u);
        CapProperties p = basic_properties(CAP_AUDIO_44100);
        p.dwMaxFramesPerFile = 100000;
        ASSERT_TRUE(start(p));
        for (int i = 0; i < 6000 && g_pCapture->dwFramesTotal.load() < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (full_disk)
            fill_volume(18 * 1048576);
        else
            ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", fault), 1u) << kdxsim_last_problem();
        clock.fast();
        ASSERT_TRUE(wait_for_end());
        const std::vector<CapFileResult> files = results();
        ASSERT_EQ(files.size(), 1u);
        const CapFileResult& f = files[0];
        EXPECT_GE(f.dwFrames, 20u);
        expect_counts_and_decoding(f);
        ASSERT_EQ(zkAVICap_Unprepare(caller), 1u);
        kdxsim_set("KDXSIM_FAIL", nullptr);
        plat::hooks::clear_failures();
    }
}

struct mode_case {
    const char* name;
    const char* configuration;
    friend void PrintTo(const mode_case& c, std::ostream* out) { *out << c.name; }
};

class FullDisk : public CaptureTest, public ::testing::WithParamInterface<mode_case> {
protected:
    std::string configuration() const override { return GetParam().configuration; }
};

// The disk fills in the middle of a file, with no warning from its free
// space: a write fails. The file keeps the chunks that reached the disk
// whole, its index written over the last few of them, and is finished: its
// result, ffprobe, ffmpeg and the library's reader agree, in each writer
// mode, and the frames counted are those in the file.
TEST_P(FullDisk, FinishesTheFileWithTheChunksThatReachedIt)
{
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(start(p));
    for (int i = 0; i < 6000 && g_pCapture->dwFramesTotal.load() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plat::hooks::inject_disk_full(1048576 + 1000);
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ERROR);
    EXPECT_EQ(g_pCapture->dwLastErr, VADIRU_ERR_CAP_FILE_WRITE);
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    const CapFileResult& f = files[0];
    EXPECT_TRUE(finished_file(f));
    EXPECT_GE(f.dwFrames, 20u);
    EXPECT_EQ(f.dwFrames, g_pCapture->dwFramesTotal.load());
    expect_counts_and_decoding(f);
    long expected_number = 0;
    for (long n : frame_numbers(f.szName))
        EXPECT_EQ(n, expected_number++);
    ASSERT_EQ(zkAVIPlay_Open(caller), 1u);
    EXPECT_EQ(zkAVIPlay_AddFile(caller, f.szName, 0), 1u) << "location " << last_error_location();
    EXPECT_EQ(zkAVIPlay_Close(caller), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FullDisk,
                         ::testing::Values(mode_case{"Direct", "CapWriteMode=1\n"},
                                           mode_case{"Blocked", "CapWriteMode=2\n"},
                                           mode_case{"Threaded", "CapWriteMode=3\n"}),
                         vadiru_test::named_case{});

} // namespace
} // namespace capture_test
