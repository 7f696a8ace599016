// The simulated overlay shows the video in the host's window: the frame
// numbers the clips carry are read back from screenshots of that window,
// for the still after Prepare and after SetPosition and while a list plays
// across a clip boundary. Without a display nothing is drawn and playback is
// the same frame for frame.
#include "board/sim/kdxsim.h"
#include "clipmaker/clip.h"
#include "pictures/frame_number.h"
#include "pictures/library_window_test.h"
#include "pictures/video_screen.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace pictures_test {
namespace {

constexpr uint32_t frame_width = 352;
constexpr uint32_t frame_height = 288;
constexpr uint32_t clip_frames = 30;
constexpr uint32_t second_clip_number = 100;  // the first frame of the second clip shows 100

// The list position a number belongs to.
uint32_t list_position(uint32_t number)
{
    return number < second_clip_number ? number : clip_frames + number - second_clip_number;
}

class OverlayVideoTest : public LibraryWindowTest<video_screen> {
protected:
    void before_attach() override
    {
        kdxsim_reset();
        kdxsim_set("KDXSIM_SPEED", "max");
        kdxsim_set("KDXSIM_TRACE_DIR", vadiru_test::scratch_dir("trace").c_str());
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nAllocateOnce=0\nUnbufferedRead=0\nCloseFiles=0\n");
    }
    void TearDown() override
    {
        LibraryWindowTest::TearDown();
        kdxsim_reset(); // closes the trace, so that a passed test's folder can go (Windows)
    }

    void add_clips()
    {
        for (uint32_t i = 0; i < 2; ++i) {
            clipmaker::clip_spec wanted;
            wanted.path = vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(i) + ".avi";
            wanted.frames = clip_frames;
            wanted.width = frame_width;
            wanted.height = frame_height;
            wanted.fields = fields;
            wanted.audio_rate = 0;
            wanted.first_number = i * second_clip_number;
            std::string error;
            ASSERT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
            ASSERT_EQ(zkAVIPlay_AddFile(1, wanted.path.c_str(), 0), 1u);
        }
    }

    void prepare_with_window(void* window)
    {
        add_clips();
        PlayProperties props{};
        props.dwSize = sizeof(props);
        ASSERT_EQ(zkAVIPlay_GetPlayProperties(1, &props), 1u);
        props.hWnd = window;
        ASSERT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
        ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    }

    void* made_window()
    {
        window_ = server.make_window(360, 288);  // half the display
        return window_;
    }

    std::optional<uint32_t> shown() { return read_frame_number(server.grab(window_), frame_width, frame_height); }

    // The window shows number, within a generous bound for the drawing thread.
    void expect_shown(uint32_t number)
    {
        std::optional<uint32_t> last;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up && last != number) {
            last = shown();
            if (last != number)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(last, number);
    }

    static void wait_until_played()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (zkAVIPlay_StillPlaying() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(zkAVIPlay_StillPlaying(), 0u) << "the list did not play to its end";
    }

    uint32_t fields = 1;
    void* window_ = nullptr;
};

TEST_F(OverlayVideoTest, PrepareLeavesTheFirstFrameOnScreen)
{
    prepare_with_window(made_window());
    expect_shown(0);
}

TEST_F(OverlayVideoTest, SetPositionShowsThatFrameAsAStill)
{
    prepare_with_window(made_window());
    expect_shown(0);
    const PlayPos into_second{0, POS_UNIT_FRAMES, clip_frames + 7};
    ASSERT_EQ(zkAVIPlay_SetPosition(1, &into_second, 0), 1u);
    expect_shown(second_clip_number + 7);
    const PlayPos back{0, POS_UNIT_FRAMES, 12};
    ASSERT_EQ(zkAVIPlay_SetPosition(1, &back, 0), 1u);
    expect_shown(12);
    EXPECT_EQ(shown(), 12u) << "the still stays";
}

// Both field images of each frame are decoded and woven back into one picture.
TEST_F(OverlayVideoTest, InterlacedFramesShowWhole)
{
    fields = 2;
    prepare_with_window(made_window());
    expect_shown(0);
    const PlayPos into_second{0, POS_UNIT_FRAMES, clip_frames + 18};
    ASSERT_EQ(zkAVIPlay_SetPosition(1, &into_second, 0), 1u);
    expect_shown(second_clip_number + 18);
}

TEST_F(OverlayVideoTest, PlayingShowsTheFramesInOrderAcrossTheClipBoundary)
{
    // 100 frames a second where the drawing keeps up (frames may be skipped);
    // slower in the slower builds, whose decode and screenshots take longer.
    const std::string speed = std::to_string(std::max(1u, 4u / vadiru_test::time_scale()));
    kdxsim_set("KDXSIM_SPEED", speed.c_str());
    prepare_with_window(made_window());
    expect_shown(0);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    std::vector<uint32_t> seen;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (zkAVIPlay_StillPlaying() && std::chrono::steady_clock::now() < give_up)
        if (std::optional<uint32_t> n = shown(); n && (seen.empty() || seen.back() != *n))
            seen.push_back(*n);
    wait_until_played();
    expect_shown(second_clip_number + clip_frames - 1);  // the last frame stays
    if (seen.back() != second_clip_number + clip_frames - 1)
        seen.push_back(second_clip_number + clip_frames - 1);

    std::ostringstream text;
    for (uint32_t n : seen)
        text << n << " ";
    uint32_t in_first = 0;
    uint32_t in_second = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_TRUE(seen[i] < clip_frames || (seen[i] >= second_clip_number && seen[i] < second_clip_number + clip_frames))
            << "not a frame of the list: " << text.str();
        if (i > 0) {
            ASSERT_LT(list_position(seen[i - 1]), list_position(seen[i])) << "out of order: " << text.str();
        }
        (seen[i] < second_clip_number ? in_first : in_second)++;
    }
    EXPECT_GE(in_first, 3u) << text.str();
    EXPECT_GE(in_second, 3u) << text.str();
}

std::vector<std::string> calls()
{
    std::ifstream in(vadiru_test::scratch_dir("trace") + "/calls.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string frames_trace()
{
    std::ifstream in(vadiru_test::scratch_dir("trace") + "/frames.txt");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class NoDisplayOverlayTest : public OverlayVideoTest {
protected:
    void SetUp() override
    {
        with_display = false;
        OverlayVideoTest::SetUp();
    }
};

// A window id with no display to name it is no window: no overlay opens,
// and the board shows the same frames as without a window.
TEST_F(NoDisplayOverlayTest, PlaysBitExactAsWithoutAWindow)
{
    std::string traces[2];
    void* const windows[2] = {reinterpret_cast<void*>(uintptr_t(0x200001)), nullptr};
    size_t before = 0;
    for (int run = 0; run < 2; ++run) {
        prepare_with_window(windows[run]);
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        wait_until_played();
        ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
        const std::string trace = frames_trace();  // the board appends; each run is what it added
        traces[run] = trace.substr(before);
        before = trace.size();
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_NE(traces[0].find("F "), std::string::npos);
    for (const std::string& line : calls())
        EXPECT_EQ(line.find("ovl"), std::string::npos) << line;
}

} // namespace
} // namespace pictures_test
