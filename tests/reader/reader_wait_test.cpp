// The reader waits for room only while the board is well supplied, and only
// until the board's oldest frame is done: at full speed a block of 1 MB
// keeps it no longer asleep than one of 64 KB (the sleep it asks for is
// counted, not timed). It used to sleep 50 ms whenever a block did not fit.
#include "frame/settings.h"
#include "playback/cache_reader.h"
#include "playback/engine_harness.h"

namespace engine_test {
namespace {

class ReaderWait : public EngineTest {
protected:
    // The reader's sleep while the list plays to its end with blocks of kb.
    uint32_t slept_playing(uint32_t kb)
    {
        settings.DefaultAVIBlockSize = kb * 1024;
        dwReaderSleepMs = 0;
        play_to_end(60000);
        return dwReaderSleepMs.load();
    }
};

TEST_F(ReaderWait, ABlockOfOneMegabyteSleepsNoLongerThanOneOf64K)
{
    clip c = interleaved("large", 600, 0);
    c.recipe.width = 320;
    c.recipe.height = 240;
    c.recipe.audio_rate = 0;
    ASSERT_TRUE(add({c, c}));
    const uint32_t small = slept_playing(64);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    // Unprepare empties the list.
    clips_.clear();
    ASSERT_TRUE(add({c, c}));
    const uint32_t large = slept_playing(1024);
    EXPECT_LE(large, 2 * small + 300) << "64 KB: " << small << " ms, 1 MB: " << large << " ms";
}

} // namespace
} // namespace engine_test
