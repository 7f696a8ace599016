// Shared objects whose creator ended before making them ready: the next
// opener removes them at once and makes a whole one, while an object still in
// a living creator's hands is waited for, not removed.
#include "platform/posix/shm_object.h"
#include "support/vadiru_test.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using plat::posix::shm_creation_step;

constexpr const char* object_name = "HalfMade";
constexpr uint32_t record_size = 16;

shm_creation_step step_named(const std::string& name)
{
    if (name == "opened")
        return shm_creation_step::opened;
    return name == "recorded" ? shm_creation_step::recorded : shm_creation_step::initialised;
}

shm_creation_step fatal_step;

// args: "mapping" or "mutex", and the step after which the creator ends
// without a word, as a killed process does.
VADIRU_TEST_CHILD(die_while_creating)
{
    fatal_step = step_named(args.at(1));
    plat::posix::creation_hook = [](shm_creation_step step) {
        if (step == fatal_step)
            std::_Exit(0);
    };
    bool existed = false;
    if (args.at(0) == "mapping")
        plat::mapping_create(object_name, record_size, &existed);
    else
        plat::named_mutex_create(object_name);
    return 1;
}

// The creator above, killed in a process of its own that nobody waits for:
// it stays a zombie while this process opens what it left. Exit code 0 when
// the open made a new object at once.
VADIRU_TEST_CHILD(open_after_zombie)
{
    const pid_t creator = fork();
    if (creator == 0) {
        plat::posix::creation_hook = [](shm_creation_step step) {
            if (step == shm_creation_step::recorded)
                std::_Exit(0);
        };
        bool existed = false;
        plat::mapping_create(object_name, record_size, &existed);
        std::_Exit(1);
    }
    siginfo_t info{};
    if (creator < 0 || waitid(P_PID, static_cast<id_t>(creator), &info, WEXITED | WNOWAIT) != 0)
        return 2;
    bool existed = true;
    plat::shared_mapping* mapping = plat::mapping_create(object_name, record_size, &existed);
    if (mapping == nullptr || existed)
        return 3;
    plat::mapping_close(mapping);
    return 0;
}

fs::path object_file()
{
    return fs::path("/dev/shm") / (std::string(std::getenv("VADIRU_SHM_PREFIX")) + object_name);
}

// The object the next creator makes is new and whole, and goes with its close.
void expect_whole_new_object(const std::string& kind)
{
    if (kind == "mapping") {
        EXPECT_EQ(plat::mapping_open(object_name), nullptr) << "a half-made object is nothing to open";
        bool existed = true;
        plat::shared_mapping* mapping = plat::mapping_create(object_name, record_size, &existed);
        ASSERT_NE(mapping, nullptr) << plat::last_error();
        EXPECT_FALSE(existed) << "made anew";
        auto* record = static_cast<uint32_t*>(plat::mapping_map(mapping, record_size));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record[0] | record[1] | record[2] | record[3], 0u);
        plat::mapping_unmap(record, record_size);
        plat::mapping_close(mapping);
    } else {
        plat::named_mutex* lock = plat::named_mutex_create(object_name);
        ASSERT_NE(lock, nullptr) << plat::last_error();
        EXPECT_TRUE(plat::named_mutex_lock(lock));
        plat::named_mutex_unlock(lock);
        plat::named_mutex_close(lock);
    }
    EXPECT_FALSE(fs::exists(object_file()));
}

struct HalfMadeCase {
    const char* kind;
    const char* step;
};

void PrintTo(const HalfMadeCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.step;
}

class HalfMade : public ::testing::TestWithParam<HalfMadeCase> {};

TEST_P(HalfMade, TheNextOpenerRemovesItAtOnce)
{
    vadiru_test::isolate();
    ASSERT_EQ(vadiru_test::run_child("die_while_creating", {GetParam().kind, GetParam().step}), 0);
    ASSERT_TRUE(fs::exists(object_file())) << "the creator left its object";
    // Killed before it could record itself, the creator is told by the age of
    // what it left.
    if (std::string(GetParam().step) == "opened")
        fs::last_write_time(object_file(), fs::file_time_type::clock::now() - std::chrono::minutes(1));
    expect_whole_new_object(GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Creators, HalfMade,
                         ::testing::Values(HalfMadeCase{"mapping", "opened"}, HalfMadeCase{"mapping", "recorded"},
                                           HalfMadeCase{"mapping", "initialised"}, HalfMadeCase{"mutex", "opened"},
                                           HalfMadeCase{"mutex", "recorded"}, HalfMadeCase{"mutex", "initialised"}),
                         [](const ::testing::TestParamInfo<HalfMadeCase>& p) {
                             return std::string(p.param.kind) + "_" + p.param.step;
                         });

TEST(HalfMadeByAZombie, IsRemovedAtOnce)
{
    vadiru_test::isolate();
    EXPECT_EQ(vadiru_test::run_child("open_after_zombie"), 0) << "2: no creator; 3: the open failed or joined";
    EXPECT_FALSE(fs::exists(object_file()));
}

std::atomic<bool> creator_paused{false};
std::atomic<bool> creator_may_go{false};

// A creator that is slow, but alive, is waited for: the opener joins the
// object it finishes.
TEST(HalfMadeByALivingCreator, IsWaitedForAndJoined)
{
    vadiru_test::isolate();
    plat::posix::creation_hook = [](shm_creation_step step) {
        if (step != shm_creation_step::recorded)
            return;
        creator_paused = true;
        while (!creator_may_go)
            std::this_thread::yield();
    };
    plat::shared_mapping* created = nullptr;
    std::thread creator([&] {
        bool existed = true;
        created = plat::mapping_create(object_name, record_size, &existed);
    });
    while (!creator_paused)
        std::this_thread::yield();
    plat::shared_mapping* opened = nullptr;
    std::thread opener([&] { opened = plat::mapping_open(object_name); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the opener is waiting by now, or soon
    creator_may_go = true;
    creator.join();
    opener.join();
    plat::posix::creation_hook = nullptr;
    ASSERT_NE(created, nullptr);
    ASSERT_NE(opened, nullptr) << "waited for, not removed";
    auto* mine = static_cast<uint32_t*>(plat::mapping_map(created, record_size));
    auto* theirs = static_cast<uint32_t*>(plat::mapping_map(opened, record_size));
    ASSERT_TRUE(mine != nullptr && theirs != nullptr);
    mine[2] = 77;
    EXPECT_EQ(theirs[2], 77u) << "one object";
    plat::mapping_unmap(mine, record_size);
    plat::mapping_unmap(theirs, record_size);
    plat::mapping_close(opened);
    plat::mapping_close(created);
}

} // namespace
