// Clips from the clip maker, as `vadiru mkclip` writes them: added to the
// play list, described by zkAVIPlay_FileInfo and by `vadiru info`.
#include "media_test.h"

#include "clipmaker/clip.h"
#include "frame/errors.h"
#include "platform/platform.h"
#include "tools/commands.h"

#include <filesystem>

namespace {

struct ClipCase {
    const char* name;
    friend void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }
    uint32_t usec, fields, rate;
    bool wav, absolute;
    uint32_t bytes_per_frame; // audio
};

const ClipCase clips[] = {
    {"25 fps progressive 48 kHz", 40000, 1, 48000, false, false, 7680},
    {"29.97 fps interlaced 44.1 kHz", 33367, 2, 44100, false, false, 5885},
    {"30 fps 22.05 kHz absolute index", 33333, 1, 22050, false, true, 2939},
    {"25 fps with a WAV file", 40000, 2, 48000, true, false, 0},
    {"25 fps without audio", 40000, 1, 0, false, false, 0},
};

class MadeClip : public media_test::SessionTest, public ::testing::WithParamInterface<ClipCase> {
protected:
    clipmaker::clip_spec plan(const ClipCase& c)
    {
        clipmaker::clip_spec s;
        s.path = vadiru_test::scratch_dir() + "/clip.avi";
        s.frames = 12;
        s.width = 320;
        s.height = 240;
        s.micro_sec_per_frame = c.usec;
        s.fields = c.fields;
        s.audio_rate = c.rate;
        s.absolute_index = c.absolute;
        if (c.wav)
            s.wav_path = vadiru_test::scratch_dir() + "/clip.wav";
        return s;
    }
};

TEST_P(MadeClip, IsAddedAndDescribed)
{
    const ClipCase& c = GetParam();
    const clipmaker::clip_spec s = plan(c);
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(s, &error)) << error;
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, s.path.c_str(), c.wav ? s.wav_path.c_str() : nullptr, 0, nullptr, nullptr),
              1u);
    ClipInfo info{};
    info.dwSize = sizeof info;
    ASSERT_EQ(zkAVIPlay_FileInfo(s.path.c_str(), &info), 1u);
    EXPECT_EQ(info.avih.dwMicroSecPerFrame, c.usec);
    EXPECT_EQ(info.avih.dwWidth, 320u);
    EXPECT_EQ(info.video.dwIdxItems, 12u);
    EXPECT_EQ(info.dwFields, c.fields);
    EXPECT_EQ(info.bHasAudio, c.rate != 0 && !c.wav ? 1u : 0u);
    EXPECT_EQ(info.audio.dwBytesPerFrame, c.bytes_per_frame);
    EXPECT_EQ(playList[0].file.audio.bValid, c.rate != 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Clips, MadeClip, ::testing::ValuesIn(clips), media_test::CaseName{});

class InfoCommand : public media_test::LoggedTest {
protected:
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "info");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = cmd_info(static_cast<int>(argv.size()), argv.data());
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        return code;
    }

    std::string clip()
    {
        clipmaker::clip_spec s;
        s.path = vadiru_test::scratch_dir() + "/clip.avi";
        s.frames = 5;
        s.width = 320;
        s.height = 240;
        s.micro_sec_per_frame = clipmaker::micro_sec_per_frame_29_97;
        s.fields = 2;
        std::string error;
        EXPECT_TRUE(clipmaker::write_clip(s, &error)) << error;
        return s.path;
    }

    std::string out_, err_;
};

TEST_F(InfoCommand, DescribesAClip)
{
    ASSERT_EQ(run({clip()}), 0) << err_;
    EXPECT_NE(out_.find("frame size       320 x 240"), std::string::npos) << out_;
    EXPECT_NE(out_.find("frame rate       29.970 fps (33367 us per frame)"), std::string::npos) << out_;
    EXPECT_NE(out_.find("frames           5, interlaced (2 fields per frame)"), std::string::npos) << out_;
    EXPECT_NE(out_.find("audio            16-bit stereo PCM, 48000 Hz"), std::string::npos) << out_;
    EXPECT_NE(out_.find("audio per frame  6406 bytes"), std::string::npos) << out_;
}

TEST_F(InfoCommand, WritesJson)
{
    ASSERT_EQ(run({clip(), "--json"}), 0) << err_;
    EXPECT_EQ(out_.front(), '{');
    EXPECT_NE(out_.find("\"micro_sec_per_frame\": 33367,"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\"fields\": 2,"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\"has_audio\": true,"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\"bytes_per_frame\": 6406"), std::string::npos) << out_;
}

TEST_F(InfoCommand, RefusesAFileThatIsNotAnAvi)
{
    const std::string path = vadiru_test::scratch_dir() + "/text.avi";
    fixtures::write_file(path, fixtures::bytes(100, 'x'));
    EXPECT_EQ(run({path}), 1);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "vadiru info: " + path + ": location 12, error 110: the file is not a RIFF file\n");
}

TEST_F(InfoCommand, FileAccessFailuresSayWhatTheSystemSaid)
{
    const std::string short_file = vadiru_test::scratch_dir() + "/short.avi";
    fixtures::write_file(short_file, fixtures::bytes(6, 'x'));
    EXPECT_EQ(run({short_file}), 1);
    EXPECT_NE(err_.find("location 11, error 102: "), std::string::npos) << err_;
    EXPECT_NE(err_.find("\n  6 of 12 bytes read: the file ends there\n"), std::string::npos) << err_;

    const std::string missing = vadiru_test::scratch_dir() + "/missing.avi";
    EXPECT_EQ(run({missing}), 1);
    EXPECT_NE(err_.find("location 146, error 100: "), std::string::npos) << err_;
    EXPECT_NE(err_.find("\n  system error " + std::to_string(plat::error_file_not_found()) + "\n"), std::string::npos)
        << err_;
}

TEST_F(InfoCommand, NeedsOneFile)
{
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(err_, "usage: vadiru info FILE.avi [--json]\n");
    EXPECT_EQ(run({"a.avi", "--xml"}), 1);
    EXPECT_EQ(err_, "vadiru info: unknown option '--xml'\nusage: vadiru info FILE.avi [--json]\n");
    EXPECT_EQ(run({"a.avi", "b.avi"}), 1);
    EXPECT_NE(err_.find("more than one file: 'a.avi' and 'b.avi'"), std::string::npos) << err_;
    EXPECT_EQ(run({"--json"}), 1);
    EXPECT_NE(err_.find("no file given"), std::string::npos) << err_;
}

TEST_F(InfoCommand, TakesItsOptionAnywhere)
{
    const std::string path = clip();
    const std::vector<std::vector<std::string>> orders = {{"--json", path}, {path, "--json"}, {"--json", "--", path}};
    for (const auto& args : orders) {
        ASSERT_EQ(run(args), 0) << args[0] << ": " << err_;
        EXPECT_EQ(out_.front(), '{') << args[0];
    }
    // After "--" an argument is a file, even one that looks like an option.
    EXPECT_EQ(run({path, "--", "--json"}), 1);
    EXPECT_NE(err_.find("more than one file"), std::string::npos) << err_;
}

} // namespace
