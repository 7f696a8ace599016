// A reader test on one clip larger than the cache, prepared and read with
// workers: the test's thread runs the reader as the playback thread does,
// plays the board's part by hand and checks the ring against the file.
#pragma once

#include "big_clip.h"

#include "platform/hooks.h"
#include "playback/cache_reader.h"
#include "playback/engine_harness.h"
#include "playback/engine_state.h"
#include "playback/read_queue.h"
#include "playback/ring.h"
#include "support/programs.h"

#include <string>

namespace engine_test {

class RingReadsTest : public EngineTest {
protected:
    // The clip read (made once the test's folders are there).
    virtual clip read_clip() const { return big_clip(); }

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(add({read_clip()}));
        ASSERT_TRUE(prepare());
        file_ = vadiru_test::read_file(playList[0].file.szName);
        ASSERT_FALSE(file_.empty());
        BeginReads();
    }
    void TearDown() override
    {
        plat::hooks::clear_failures();
        EndReads();
        EngineTest::TearDown();
    }

    // As the playback thread's retiring does it: every byte held but the last is given back.
    static void take_all_but_last(PlayListEntry& e)
    {
        auto& ring = e.pb.ring;
        ring.dwPlayOffs = RingAdvance(ring.dwPlayOffs, ring.dwPosZ - ring.dwPosA, dwAviCacheSize);
        ring.dwPosA = ring.dwPosZ;
    }

    // The bytes the books say the ring holds are the file's.
    void expect_ring_holds_the_file(const PlayListEntry& e) const
    {
        const auto& ring = e.pb.ring;
        ASSERT_LT(ring.dwPosZ, file_.size());
        for (uint32_t x = ring.dwPosA; x <= ring.dwPosZ; ++x) {
            const uint32_t at = RingOffsetOf({ring.dwPosA, ring.dwPlayOffs}, x, dwAviCacheSize);
            ASSERT_EQ(static_cast<char>(pAviCache[at]), file_[x]) << "file byte " << x;
        }
    }

    std::string file_;
};

} // namespace engine_test
