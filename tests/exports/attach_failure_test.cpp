// Process attach failing on the shared record: every Init then fails with
// last error 4, the other exports refuse cleanly, and detach still unloads.
// The failures are provoked by name collisions under the test's own prefix.
#include "frame/errors.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "support/vadiru_test.h"

#include <functional>

namespace {

// What the test holds open under the library's names while it attaches.
struct Squatters {
    std::vector<plat::shared_mapping*> mappings;
    std::vector<plat::named_mutex*> mutexes;

    void mapping(const char* name, uint32_t size)
    {
        bool existed = false;
        plat::shared_mapping* m = plat::mapping_create(name, size, &existed);
        ASSERT_NE(m, nullptr) << name;
        mappings.push_back(m);
    }
    void mutex(const char* name)
    {
        plat::named_mutex* m = plat::named_mutex_create(name);
        ASSERT_NE(m, nullptr) << name;
        mutexes.push_back(m);
    }
    ~Squatters()
    {
        for (auto* m : mappings)
            plat::mapping_close(m);
        for (auto* m : mutexes)
            plat::named_mutex_close(m);
    }
};

struct AttachCase {
    const char* name;
    std::function<void(Squatters&)> squat;
    uint32_t status;
};

void PrintTo(const AttachCase& c, std::ostream* os)
{
    *os << c.name;
}

// Whether a 16-byte view of the first squatting mapping can be made after all
// (Win32 sections are whole pages, so a short one does not refuse it).
bool record_maps(Squatters& s)
{
    void* view = plat::mapping_map(s.mappings.front(), sizeof(SharedState));
    if (view)
        plat::mapping_unmap(view, sizeof(SharedState));
    return view != nullptr;
}

class AttachFailure : public ::testing::TestWithParam<AttachCase> {};

TEST_P(AttachFailure, InitFailsEveryTimeAndDetachIsClean)
{
    vadiru_test::isolate();
    Squatters squatters;
    GetParam().squat(squatters);
    if (GetParam().status == attach_no_view && record_maps(squatters))
        GTEST_SKIP() << "this system maps a short record whole";
    vadiru_process_attach(nullptr);
    EXPECT_EQ(dwAttachStatus, GetParam().status);
    EXPECT_EQ(pShared, nullptr);

    for (int i = 0; i < 2; ++i) {
        SetLastErrorCode(0);
        EXPECT_EQ(zkAVIPlay_Init(0, 0), 0);
        EXPECT_EQ(LastErrorCode(), 4u);
    }
    EXPECT_EQ(bInitialized, 0u);
    EXPECT_EQ(zkAVIPlay_Open(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 113u);
    vadiru_process_detach();
}

INSTANTIATE_TEST_SUITE_P(
    NameCollisions, AttachFailure,
    ::testing::Values(
        // The record exists, but its mutex's name is taken by something else.
        AttachCase{"NoSharedMutex",
                   [](Squatters& s) {
                       s.mapping("vaDiru_FileMap", sizeof(SharedState));
                       s.mapping("vaDiru_ShMemExcl", sizeof(SharedState));
                   },
                   attach_no_shared_mutex},
        AttachCase{"NoMapping", [](Squatters& s) { s.mutex("vaDiru_FileMap"); }, attach_no_mapping},
        AttachCase{"MutexCreate", [](Squatters& s) { s.mapping("vaDiru_ShMemExcl", sizeof(SharedState)); },
                   attach_mutex_create},
        // A record too small for its 16 bytes.
        AttachCase{"NoView", [](Squatters& s) { s.mapping("vaDiru_FileMap", 8); }, attach_no_view}),
    vadiru_test::named_case{});

} // namespace
