// `vadiru play --window` of the Windows build as a user runs it, under Wine
// on a virtual X server: the video plays in the command's own window (the
// frame numbers read back from the screen), and closing that window stops
// playback with exit code 0.
#include "clipmaker/clip.h"
#include "pictures/frame_number.h"
#include "pictures/library_window_test.h"
#include "pictures/video_screen.h"
#include "support/vadiru_test.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace pictures_test {
namespace {

class PlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nInfoBox=0\n");
        clipmaker::clip_spec wanted;
        wanted.path = vadiru_test::scratch_dir("clips") + "/clip.avi";
        wanted.frames = 100;  // 16 s at a quarter of the pace: closed long before its end
        std::string error;
        ASSERT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
        clip = wanted.path;
    }
    void TearDown() override
    {
        if (output)
            CloseHandle(output);
        if (process.hProcess) {
            TerminateProcess(process.hProcess, 1);  // only when the test failed before the end
            WaitForSingleObject(process.hProcess, 10000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }

    void start_play()
    {
        std::string line = std::string("\"") + VADIRU_COMMAND + "\" play --window --quiet --speed 0.25 \"" + clip + "\"";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE write_end = nullptr;
        ASSERT_TRUE(CreatePipe(&output, &write_end, &inherit, 1 << 16));
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write_end;
        startup.hStdError = write_end;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        const bool started =
            CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        CloseHandle(write_end);
        ASSERT_TRUE(started) << line;
    }

    // The exit code, or -1 when the command did not end in time.
    int wait_for_exit()
    {
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code))
            return -1;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        process = {};
        return int(code);
    }

    // What the command printed, once it has ended.
    std::string printed()
    {
        std::string text;
        char part[4096];
        DWORD got = 0;
        while (ReadFile(output, part, sizeof(part), &got, nullptr) && got > 0)
            text.append(part, got);
        return text;
    }

    std::string clip;
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
};

TEST_F(PlayWindowTest, PlaysIntoItsWindowAndStopsWhenItIsClosed)
{
    start_play();
    HWND video = nullptr;
    ASSERT_TRUE(eventually([&] { return (video = FindWindowA(nullptr, "vadiru play")) != nullptr; }));
    video_screen screen;
    std::optional<uint32_t> first, later;
    ASSERT_TRUE(eventually([&] { return (first = read_frame_number(screen.grab(video), 720, 576)).has_value(); }))
        << "the video plays in the window";
    ASSERT_TRUE(eventually([&] {
        later = read_frame_number(screen.grab(video), 720, 576);
        return later && *later > *first;
    })) << "and moves on from frame " << *first;
    PostMessageA(video, WM_CLOSE, 0, 0);
    EXPECT_EQ(wait_for_exit(), 0) << "stopped cleanly";
    EXPECT_FALSE(IsWindow(video));
    const std::string summary = printed();
    unsigned shown = 0;
    const size_t at = summary.find("1 clip: ");
    ASSERT_NE(at, std::string::npos) << summary;
    ASSERT_EQ(std::sscanf(summary.c_str() + at, "1 clip: %u frames shown", &shown), 1) << summary;
    EXPECT_LT(shown, 100u) << "the close stopped playback before the end: " << summary;
}

} // namespace
} // namespace pictures_test
