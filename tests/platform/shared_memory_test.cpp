// Named mappings and the cross-process mutex, across real processes.
#include "support/vadiru_test.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr const char* record_name = "Record";
constexpr const char* lock_name = "RecordLock";
constexpr uint32_t record_size = 16;

uint32_t* map_record(plat::shared_mapping* mapping)
{
    return static_cast<uint32_t*>(plat::mapping_map(mapping, record_size));
}

// Joins the parent's record, checks the parent's mark and adds to it.
VADIRU_TEST_CHILD(join_record)
{
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create(record_name, record_size, &existed);
    if (mapping == nullptr || !existed)
        return 2;
    uint32_t* record = map_record(mapping);
    const bool marked = record != nullptr && record[0] == 0x12345678u;
    if (marked)
        record[1] += 1;
    plat::mapping_unmap(record, record_size);
    plat::mapping_close(mapping);
    return marked ? 0 : 3;
}

TEST(SharedMapping, CreatorAndJoinerShareTheRecord)
{
    vadiru_test::isolate();
    EXPECT_EQ(plat::mapping_open(record_name), nullptr);

    bool existed = true;
    plat::shared_mapping* mapping = plat::mapping_create(record_name, record_size, &existed);
    ASSERT_NE(mapping, nullptr);
    EXPECT_FALSE(existed);
    uint32_t* record = map_record(mapping);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0] | record[1] | record[2] | record[3], 0u) << "a new record is zero filled";
    record[0] = 0x12345678u;

    EXPECT_EQ(vadiru_test::run_child("join_record"), 0);
    EXPECT_EQ(vadiru_test::run_child("join_record"), 0);
    EXPECT_EQ(record[1], 2u);

    plat::shared_mapping* opened = plat::mapping_open(record_name);
    ASSERT_NE(opened, nullptr);
    plat::mapping_close(opened);

    plat::mapping_unmap(record, record_size);
    plat::mapping_close(mapping);
    EXPECT_EQ(plat::mapping_open(record_name), nullptr) << "the last close removes the name";
}

// Attaches as the library does at the same moment as its siblings: create or
// join, then count itself in under the mutex. Stays until all have counted,
// so that the record lives on. Exit code 1 for the creator, 0 for a joiner.
VADIRU_TEST_CHILD(attach_at_once)
{
    const uint32_t expected = static_cast<uint32_t>(std::atoi(args.at(0).c_str()));
    plat::named_mutex* lock = plat::named_mutex_create(lock_name);
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create(record_name, record_size, &existed);
    uint32_t* record = mapping != nullptr ? map_record(mapping) : nullptr;
    if (lock == nullptr || record == nullptr)
        return 10;
    plat::named_mutex_lock(lock);
    record[0] += 1;
    plat::named_mutex_unlock(lock);
    for (int waited = 0; waited < 20000; waited += 2) {
        plat::named_mutex_lock(lock);
        const uint32_t count = record[0];
        plat::named_mutex_unlock(lock);
        if (count == expected)
            break;
        plat::sleep_ms(2);
    }
    const bool all = record[0] == expected;
    plat::mapping_unmap(record, record_size);
    plat::mapping_close(mapping);
    plat::named_mutex_close(lock);
    if (!all)
        return 11;
    return existed ? 0 : 1;
}

TEST(SharedMapping, SimultaneousAttachHasOneCreatorAndLosesNoCount)
{
    vadiru_test::isolate();
    constexpr int processes = 6;
    std::vector<int> results(processes, -1);
    std::vector<std::thread> children;
    for (int i = 0; i < processes; ++i)
        children.emplace_back([&results, i] { results[i] = vadiru_test::run_child("attach_at_once", {std::to_string(processes)}); });
    for (std::thread& child : children)
        child.join();
    int creators = 0;
    for (int result : results) {
        EXPECT_TRUE(result == 0 || result == 1) << "child result " << result;
        creators += result == 1 ? 1 : 0;
    }
    EXPECT_EQ(creators, 1);
    EXPECT_EQ(plat::mapping_open(record_name), nullptr);
}

// Leaves the process without closing anything, as a crash would.
VADIRU_TEST_CHILD(die_holding)
{
    plat::named_mutex* lock = plat::named_mutex_open(lock_name);
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create(record_name, record_size, &existed);
    if (lock == nullptr || mapping == nullptr || !plat::named_mutex_lock(lock))
        return 2;
    std::_Exit(0);
}

TEST(NamedMutex, OwnerThatDiesDoesNotBlockOthers)
{
    vadiru_test::isolate();
    plat::named_mutex* lock = plat::named_mutex_create(lock_name);
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(vadiru_test::run_child("die_holding"), 0);

    EXPECT_TRUE(plat::named_mutex_lock(lock)) << "abandoned by its owner, the mutex goes to the next";
    plat::named_mutex_unlock(lock);
    EXPECT_TRUE(plat::named_mutex_lock(lock)) << "and works as before afterwards";
    plat::named_mutex_unlock(lock);
    plat::named_mutex_close(lock);
    EXPECT_EQ(plat::named_mutex_open(lock_name), nullptr);
    EXPECT_EQ(plat::mapping_open(record_name), nullptr) << "a dead process keeps no object alive";
}

// Exit code 0 when the lock was free within 500 ms, 1 when it stayed taken.
VADIRU_TEST_CHILD(try_lock)
{
    plat::named_mutex* lock = plat::named_mutex_open(lock_name);
    if (lock == nullptr)
        return 2;
    std::atomic<bool> got{false};
    // The owner releases it: from another thread a release does nothing.
    std::thread taker([&] {
        if (plat::named_mutex_lock(lock)) {
            got = true;
            plat::named_mutex_unlock(lock);
        }
    });
    for (int waited = 0; waited < 500 && !got; waited += 10)
        plat::sleep_ms(10);
    if (!got)
        std::_Exit(1); // the taker is still blocked
    taker.join();
    plat::named_mutex_close(lock);
    return 0;
}

TEST(NamedMutex, ExcludesOtherProcessesAndIsRecursive)
{
    vadiru_test::isolate();
    plat::named_mutex* lock = plat::named_mutex_create(lock_name);
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(plat::named_mutex_lock(lock));
    ASSERT_TRUE(plat::named_mutex_lock(lock));
    plat::named_mutex_unlock(lock);
    EXPECT_EQ(vadiru_test::run_child("try_lock"), 1) << "still held once";
    plat::named_mutex_unlock(lock);
    EXPECT_EQ(vadiru_test::run_child("try_lock"), 0);
    plat::named_mutex_close(lock);
}

TEST(NamedMutex, NamesOfMappingsAndMutexesDoNotMix)
{
    vadiru_test::isolate();
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create(record_name, record_size, &existed);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(plat::named_mutex_open(record_name), nullptr);
    plat::mapping_close(mapping);
}

} // namespace
