// Clips from `vadiru mkclip` as ffprobe and ffmpeg see them: the frame count,
// frame size, frame rate, audio rate and audio length that were asked for, and
// a decode without a single message. Also the tool's refusals of bad options.

#include "support/programs.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vadiru_test::run_result;
constexpr auto run = vadiru_test::run_program;

run_result mkclip(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {VADIRU_EXE, "mkclip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

// ffprobe's key=value lines.
std::map<std::string, std::string> probe(const std::string& file, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {FFPROBE_EXE, "-v", "error"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-of", "default=noprint_wrappers=1", file});
    run_result r = run(argv);
    EXPECT_EQ(r.code, 0) << r.err;
    return vadiru_test::key_values(r.out);
}

// Sum of the audio packets' sizes over 4 bytes a stereo sample.
uint64_t audio_samples(const std::string& file)
{
    run_result r = run({FFPROBE_EXE, "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=size",
                        "-of", "csv=p=0", file});
    EXPECT_EQ(r.code, 0) << r.err;
    uint64_t bytes = 0;
    std::istringstream lines(r.out);
    for (uint64_t size = 0; lines >> size;)
        bytes += size;
    return bytes / 4;
}

size_t stream_count(const std::string& file, const char* type)
{
    run_result r = run({FFPROBE_EXE, "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
    size_t n = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        n += line == type;
    return n;
}

struct mkclip_case {
    const char* name;
    std::vector<std::string> args; // after OUT.avi; a --wav value is a file name in the scratch folder
    uint32_t frames;
    uint32_t width, height;
    const char* frame_rate; // as ffprobe writes it
    uint32_t audio_rate;    // 0: no audio stream
    uint64_t samples;       // stereo samples ffmpeg must find
    bool wav;
};

void PrintTo(const mkclip_case& c, std::ostream* os) { *os << c.name; }

class MkclipProbe : public ::testing::TestWithParam<mkclip_case> {
protected:
    void SetUp() override { vadiru_test::isolate(); }
};

void expect_video(const std::string& avi, const mkclip_case& c)
{
    auto v = probe(avi, {"-select_streams", "v:0", "-count_frames", "-show_entries",
                         "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames"});
    EXPECT_EQ(v["codec_name"], "mjpeg");
    EXPECT_EQ(v["codec_tag_string"], "MJPG");
    EXPECT_EQ(v["width"], std::to_string(c.width));
    EXPECT_EQ(v["height"], std::to_string(c.height));
    EXPECT_EQ(v["r_frame_rate"], c.frame_rate);
    EXPECT_EQ(v["nb_read_frames"], std::to_string(c.frames)) << "frames decoded";
    // The decoded picture: two fields make one frame of the full height.
    auto f = probe(avi, {"-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries", "frame=width,height"});
    EXPECT_EQ(f["width"], std::to_string(c.width));
    EXPECT_EQ(f["height"], std::to_string(c.height));
}

void expect_audio(const std::string& file, const mkclip_case& c)
{
    auto a = probe(file, {"-select_streams", "a:0", "-show_entries", "stream=codec_name,sample_rate,channels"});
    EXPECT_EQ(a["codec_name"], "pcm_s16le");
    EXPECT_EQ(a["sample_rate"], std::to_string(c.audio_rate));
    EXPECT_EQ(a["channels"], "2");
    EXPECT_EQ(audio_samples(file), c.samples);
}

void expect_silent_decode(const std::string& file)
{
    run_result r = run({FFMPEG_EXE, "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out + r.err, "") << file;
}

TEST_P(MkclipProbe, FfprobeSeesWhatWasAskedFor)
{
    const mkclip_case& c = GetParam();
    const std::string avi = vadiru_test::scratch_dir() + "/clip.avi";
    const std::string wav = vadiru_test::scratch_dir() + "/clip.wav";
    std::vector<std::string> args = {avi};
    for (const std::string& a : c.args)
        args.push_back(a == "clip.wav" ? wav : a);
    run_result r = mkclip(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(std::to_string(c.frames) + " frames, " + std::to_string(c.width) + "x" +
                         std::to_string(c.height)),
              std::string::npos)
        << r.out;

    expect_video(avi, c);
    expect_silent_decode(avi);
    EXPECT_EQ(stream_count(avi, "audio"), c.audio_rate != 0 && !c.wav ? 1u : 0u);
    if (c.audio_rate != 0) {
        expect_audio(c.wav ? wav : avi, c);
        EXPECT_NE(r.out.find(std::to_string(c.samples) + " samples"), std::string::npos) << r.out;
    }
    if (c.wav)
        expect_silent_decode(wav);
}

// Samples: frames x frame duration x rate, rounded down, unless --audio-seconds says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, MkclipProbe,
    ::testing::Values(
        mkclip_case{"pal", {"--frames", "10", "--size", "352x288", "--fps", "25", "--audio", "48000"},
                    10, 352, 288, "25/1", 48000, 19200, false},
        mkclip_case{"ntsc", {"--frames", "12", "--size", "320x240", "--fps", "29.97", "--audio", "44100"},
                    12, 320, 240, "30000/1001", 44100, 17657, false},
        mkclip_case{"fps30", {"--frames", "9", "--size", "176x144", "--fps", "30", "--audio", "22050"},
                    9, 176, 144, "30/1", 22050, 6614, false},
        mkclip_case{"pal_interlaced", {"--frames", "5", "--size", "720x576", "--fields", "2"},
                    5, 720, 576, "25/1", 48000, 9600, false},
        mkclip_case{"ntsc_interlaced", {"--frames", "6", "--size", "640x480", "--fps", "29.97", "--fields", "2"},
                    6, 640, 480, "30000/1001", 48000, 9609, false},
        mkclip_case{"no_audio", {"--frames", "4", "--size", "176x144", "--audio", "none"},
                    4, 176, 144, "25/1", 0, 0, false},
        mkclip_case{"wav", {"--frames", "8", "--size", "176x144", "--audio", "44100", "--wav", "clip.wav"},
                    8, 176, 144, "25/1", 44100, 14112, true},
        mkclip_case{"audio_shorter", {"--frames", "10", "--size", "176x144", "--audio-seconds", "0.25"},
                    10, 176, 144, "25/1", 48000, 12000, false},
        mkclip_case{"audio_longer",
                    {"--frames", "5", "--size", "176x144", "--fps", "29.97", "--audio", "22050", "--audio-seconds", "0.5"},
                    5, 176, 144, "30000/1001", 22050, 11025, false},
        mkclip_case{"wav_shorter",
                    {"--frames", "8", "--size", "176x144", "--wav", "clip.wav", "--audio-seconds", "0.1"},
                    8, 176, 144, "25/1", 48000, 4800, true},
        mkclip_case{"absolute_index", {"--frames", "6", "--size", "176x144", "--absolute-index"},
                    6, 176, 144, "25/1", 48000, 11520, false}),
    vadiru_test::named_case{});

struct bad_option {
    std::vector<std::string> args; // after OUT.avi
    std::vector<std::string> said; // the error names these
};

TEST(MkclipOptions, BadOptionsAreNamedWithWhatIsAllowedAndWriteNothing)
{
    vadiru_test::isolate();
    const std::string avi = vadiru_test::scratch_dir() + "/clip.avi";
    const bad_option cases[] = {
        {{"--fps", "24"}, {"--fps", "'24'", "25, 29.97 or 30"}},
        {{"--fields", "3"}, {"--fields", "'3'", "1 or 2"}},
        {{"--audio", "32000"}, {"--audio", "'32000'", "22050, 44100, 48000 or none"}},
        {{"--size", "720"}, {"--size", "'720'", "WxH"}},
        {{"--size", "8x8"}, {"--size", "16..4096"}},
        {{"--size", "720x576x3"}, {"--size"}},
        {{"--frames", "0"}, {"--frames", "'0'"}},
        {{"--frames", "12abc"}, {"--frames", "'12abc'"}},
        {{"--frames", "99999999999"}, {"--frames"}},
        {{"--audio-seconds", "-1"}, {"--audio-seconds", "'-1'"}},
        {{"--audio-seconds", "nan"}, {"--audio-seconds"}},
        {{"--wav", "x.wav", "--audio", "none"}, {"--wav", "--audio"}},
        {{"--audio-seconds", "1", "--audio", "none"}, {"--audio-seconds", "--audio"}},
        {{"--frames"}, {"--frames", "needs a value"}},
        {{"--bogus"}, {"unknown option", "--bogus"}},
        {{"second.avi"}, {"more than one output file"}},
    };
    for (const bad_option& c : cases) {
        std::vector<std::string> args = {avi};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = mkclip(args);
        EXPECT_EQ(r.code, 1) << c.args[0];
        for (const std::string& s : c.said)
            EXPECT_NE(r.err.find(s), std::string::npos) << "'" << s << "' not in: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(avi)) << c.args[0];
    }
    run_result none = mkclip({});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("no output file"), std::string::npos) << none.err;
}

TEST(MkclipOptions, OptionsGoAnywhere)
{
    vadiru_test::isolate();
    const std::string avi = vadiru_test::scratch_dir() + "/clip.avi";
    const run_result r = mkclip({"--frames", "2", avi, "--size", "16x16", "--"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(avi));
}

TEST(MkclipOptions, AFileThatCannotBeWrittenIsNamed)
{
    vadiru_test::isolate();
    const std::string avi = vadiru_test::scratch_dir() + "/no-such-folder/clip.avi";
    run_result r = mkclip({avi, "--frames", "2", "--size", "16x16"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(avi), std::string::npos) << r.err;
}

} // namespace
