// A preparation after a run starts from the same values as the first one of
// the process: every value of the preparation's table, spoiled after the run,
// reads again as after the first Prepare. A value the preparation's reset
// left out would keep what the run or the spoiling put there.
#include "playback/engine_harness.h"

#include "frame/errors.h"
#include "frame/state.h"
#include "playback/engine_state.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace engine_test {
namespace {

uint64_t reading(uint32_t v) { return v; }
uint64_t reading(const std::atomic<uint32_t>& v) { return v.load(); }
uint64_t reading(const SlotEntries& entries)
{
    uint64_t sum = 0;
    for (uint32_t e : entries)
        sum = sum * 31 + e;
    return sum;
}
uint64_t reading(const plat::thread* t) { return t != nullptr ? 1 : 0; }
// The addresses change from one allocation to the next; what they say does not.
uint64_t reading(const CacheInfo& c)
{
    return uint64_t(c.dwKind) << 56 | uint64_t(c.dwFiles) << 40 | uint64_t(c.pFileFrames != nullptr) << 33 |
           uint64_t(c.pScrubBuffer != nullptr) << 32 | c.dwTotalFrames;
}

void spoil(uint32_t& v) { v = 0xA5A5A5A5u; }
void spoil(std::atomic<uint32_t>& v) { v = 0xA5A5A5A5u; }
void spoil(SlotEntries& entries) { entries.fill(0xA5A5A5A5u); }
// Pointers and records stay: a wrong handle would be waited on before the
// reset could mend it.
template <typename T>
void spoil(T&)
{
}

using readings = std::vector<std::pair<std::string, uint64_t>>;

readings read_all()
{
    readings all;
#define READ_VALUE(type, name, value) all.emplace_back(#name, reading(name));
    ENGINE_PREPARATION_VALUES(READ_VALUE)
#undef READ_VALUE
    return all;
}

void spoil_all()
{
#define SPOIL_VALUE(type, name, value) spoil(name);
    ENGINE_PREPARATION_VALUES(SPOIL_VALUE)
#undef SPOIL_VALUE
}

class PreparationReset : public EngineTest {
protected:
    static std::vector<clip> clips() { return {interleaved("a", 12, 0), with_wav("b", 10, 100)}; }
};

TEST_F(PreparationReset, APreparationAfterARunStartsFromTheFirstOnesValues)
{
    ASSERT_TRUE(add(clips()));
    ASSERT_TRUE(prepare());
    const readings first = read_all();
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);

    ASSERT_TRUE(add(clips()));
    play_to_end();
    const PlayPos pos{0, POS_UNIT_FRAMES, 15};
    ASSERT_EQ(zkAVIPlay_SetPosition(1, &pos, 0), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    ASSERT_TRUE(add(clips()));
    spoil_all();
    ASSERT_TRUE(prepare());

    const readings again = read_all();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(again[i].second, first[i].second) << again[i].first;
}

} // namespace
} // namespace engine_test
