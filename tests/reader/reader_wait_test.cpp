// A reader without room does not sleep: the playback thread waits for the
// board's next frame, so that at full speed a block of 1 MB keeps it no
// longer asleep than one of 64 KB (the waits it asks for are counted, not
// timed). The reader used to sleep 50 ms whenever a block did not fit.
#include "big_clip.h"

#include "frame/settings.h"
#include "playback/cache_reader.h"
#include "playback/playback_thread.h"
#include "playback/engine_harness.h"
#include "support/made_clips.h"

namespace engine_test {
namespace {

class ReaderWait : public EngineTest {
protected:
    // The thread's waits while the list of clip twice plays to its end with
    // blocks of kb.
    uint32_t slept_playing(const std::string& clip, uint32_t kb)
    {
        settings.DefaultAVIBlockSize = kb * 1024;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(zkAVIPlay_AddFile(1, clip.c_str(), 0), 1u);
        dwIdleWaitMs = 0;
        play_to_end(60000);
        const uint32_t slept = dwIdleWaitMs.load();
        EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u); // which empties the list
        return slept;
    }
};

TEST_F(ReaderWait, ABlockOfOneMegabyteSleepsNoLongerThanOneOf64K)
{
    // More than the 4 MB cache, in frames of 6 to 9 KB.
    const clipmaker::clip_spec recipe = big_clip().recipe;
    std::string error;
    ASSERT_TRUE(vadiru_test::made_clip(recipe, &error)) << error;
    const uint32_t small = slept_playing(recipe.path, 64);
    const uint32_t large = slept_playing(recipe.path, 1024);
    EXPECT_LE(large, 2 * small + 300) << "64 KB: " << small << " ms, 1 MB: " << large << " ms";
}

} // namespace
} // namespace engine_test
