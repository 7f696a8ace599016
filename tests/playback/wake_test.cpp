// How often the library's threads wake while the board plays at its pace:
// the playback thread about once a frame (not once a read, nor in a row of
// short looks before each frame), and a waiter only when what it waits on
// changes.
#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "playback/engine_state.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace engine_test {
namespace {

// The board's real pace is kept only by an uninstrumented build.
bool instrumented()
{
#ifdef VADIRU_INSTRUMENTED
    return true;
#else
    return false;
#endif
}

class PlaybackWakes : public EngineTest {
protected:
    // The thread's waits so far, once the list's position has reached frame.
    static uint32_t waits_at(uint32_t frame)
    {
        for (int i = 0; i < 20000 && dwListPos.load() < frame; ++i)
            plat::sleep_ms(1);
        EXPECT_GE(dwListPos.load(), frame);
        return dwWaits.load();
    }
};

// Frames of full PAL size, so that the clip is larger than the 4 MB cache and
// the reader reads all through playback; counted from the second half
// second on, once the board's pace is known.
TEST_F(PlaybackWakes, AboutOneWaitAFrameWhileTheReaderReads)
{
    if (instrumented())
        GTEST_SKIP() << "a sanitizer build does not keep the board's real pace";
    sim("KDXSIM_SPEED", "4");
    settings.DefaultAVICacheSize = 4 << 20;
    settings.DefaultAVIBlockSize = 64 << 10;
    clipmaker::clip_spec recipe = small_clip("pal", 250, 0);
    recipe.width = 720;
    recipe.height = 576;
    recipe.fields = 2;
    ASSERT_TRUE(add({{recipe}}));
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    constexpr uint32_t from = 100, to = 220;
    const uint32_t first = waits_at(from);
    const uint32_t waits = waits_at(to) - first;
    EXPECT_LE(waits, (to - from) * 5 / 4) << waits << " waits for " << to - from << " frames";
    EXPECT_GE(waits, (to - from) / 2) << "frames retired in batches";
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_frames(), expected_frames());
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    EXPECT_EQ(c.video_underruns, 0u);
    EXPECT_EQ(c.audio_underruns, 0u);
}

// The large reads of a well supplied board cross the clips' boundaries and
// the ring's end with every frame and sound byte in place.
TEST_F(PlaybackWakes, LargeReadsKeepEveryFrameAndSoundByteAcrossClips)
{
    if (instrumented())
        GTEST_SKIP() << "a sanitizer build does not keep the board's real pace";
    sim("KDXSIM_SPEED", "4");
    settings.DefaultAVICacheSize = 4 << 20;
    settings.DefaultAVIBlockSize = 64 << 10;
    std::vector<clip> list;
    for (uint32_t i = 0; i < 3; ++i) {
        clipmaker::clip_spec recipe = small_clip("pal" + std::to_string(i), 90, i * 100);
        recipe.width = 720;
        recipe.height = 576;
        list.push_back({recipe});
    }
    ASSERT_TRUE(add(list));
    play_to_end(30000);
    EXPECT_EQ(played_frames(), expected_frames());
    EXPECT_TRUE(played_audio() == expected_audio());
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    EXPECT_EQ(c.video_underruns, 0u);
    EXPECT_EQ(c.audio_underruns, 0u);
}

// Blocking waits of the calling thread so far; empty where the system does
// not tell.
std::string this_thread_task()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/thread-self", error);
    return error ? std::string() : "/proc/" + self.string();
}

uint64_t voluntary_switches(const std::string& task)
{
    std::ifstream in(task + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("voluntary_ctxt_switches:"))
            return std::stoull(line.substr(line.find(':') + 1));
    }
    return 0;
}

// The thread's state letter ('S' while it sleeps in a wait).
char task_state(const std::string& task)
{
    std::ifstream in(task + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

bool sleeps_soon(const std::string& task)
{
    for (int i = 0; i < 5000; ++i) {
        if (task_state(task) == 'S')
            return true;
        plat::sleep_ms(1);
    }
    return false;
}

TEST(Waits, AWaiterSleepsThroughTheChangesOfOtherObjects)
{
    if (this_thread_task().empty())
        GTEST_SKIP() << "the system does not count a thread's waits";
    plat::event* mine = plat::event_create(false, false);
    plat::event* other = plat::event_create(false, false);
    plat::semaphore* counted = plat::semaphore_create(0, 1000);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(counted, nullptr);
    std::atomic<bool> ready{false};
    std::string task;
    uint64_t during = 0;
    std::thread waiter([&] {
        task = this_thread_task();
        const uint64_t before = voluntary_switches(task);
        ready = true;
        plat::event_wait(mine, plat::wait_forever);
        during = voluntary_switches(task) - before;
    });
    while (!ready)
        plat::sleep_ms(1);
    // Each change waits until the waiter sleeps again, so that a wake it
    // got would count.
    constexpr uint32_t changes = 50;
    for (uint32_t i = 0; i < changes && sleeps_soon(task); ++i) {
        plat::event_set(other);
        plat::semaphore_release(counted, 1, nullptr);
        plat::sleep_ms(1);
    }
    plat::event_set(mine);
    waiter.join();
    EXPECT_LE(during, 5u) << "woken by " << 2 * changes << " changes of other objects";
    plat::event_close(mine);
    plat::event_close(other);
    plat::semaphore_close(counted);
}

} // namespace
} // namespace engine_test
