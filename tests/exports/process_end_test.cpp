// The process's leaving at its end (vadiru_process_exit): the record no
// longer counts it, what other threads may touch stays usable, and a later
// call is refused with a report instead of running.
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

namespace {

class ProcessEnd : public vadiru_test::AttachedTest {};

TEST_F(ProcessEnd, LeavesTheRecordAndRefusesLaterCalls)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(vadiru_test::run_child("count_attach"), 2);
    vadiru_process_exit();
    EXPECT_EQ(vadiru_test::run_child("count_attach"), 1) << "counted out";

    ASSERT_NE(pShared, nullptr) << "kept for threads still running";
    SharedLock();
    const uint32_t count = pShared->dwAttachCount;
    SharedUnlock();
    EXPECT_EQ(count, 0u);

    SetLastErrorCode(0);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(LastErrorCode(), VADIRU_ERR_NOT_ATTACHED);
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 112u);
    uint32_t error = 0;
    EXPECT_EQ(zkAVIPlay_GetError(1, &error), 0u);
    EXPECT_EQ(error, VADIRU_ERR_NOT_INITIALISED);
    // A real process ends here; the test's own detach follows instead, and
    // must not close a gate still held.
    GateLeave();
}

} // namespace
