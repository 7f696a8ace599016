// What Init and GoodBye ask of the board driver, seen through the simulated
// board's call log.
#include "board/sim/kdxsim.h"
#include "frame/errors.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <string>

namespace {

std::string last_driver_call()
{
    char line[256] = {};
    kdxsim_last_call(line, sizeof line);
    return line;
}

bool goodbye_reached_the_driver()
{
    return last_driver_call().starts_with("kdx_GoodBye");
}

// Exit code 1 when its GoodBye shut the driver down, 0 when not.
VADIRU_TEST_CHILD(init_and_goodbye)
{
    kdxsim_reset();
    vadiru_process_attach(nullptr);
    if (dwAttachStatus != attach_ok || zkAVIPlay_Init(0, 0) == 0 || zkAVIPlay_GoodBye(1) != 1)
        return 200;
    const int reached = goodbye_reached_the_driver() ? 1 : 0;
    vadiru_process_detach();
    return reached;
}

class DriverCalls : public vadiru_test::AttachedTest {
protected:
    void SetUp() override
    {
        AttachedTest::SetUp();
        kdxsim_reset();
    }
    void TearDown() override
    {
        kdxsim_set("KDXSIM_FAIL", nullptr);
        AttachedTest::TearDown();
    }
};

TEST_F(DriverCalls, InitFailsQuietlyWhenTheDriverDoesAndMayBeRetried)
{
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Initialize:1"), 1u) << kdxsim_last_problem();
    ReportError(5, 117, nullptr);
    EXPECT_EQ(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(bInitialized, 0u);
    // Nothing reported, the last error left as it was.
    EXPECT_EQ(LastErrorCode(), 117u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 5u);
    SharedLock();
    const uint16_t counter = pShared->wInitCounter;
    SharedUnlock();
    EXPECT_EQ(counter, 0u);

    EXPECT_EQ(zkAVIPlay_Init(0, 0), 1);
    EXPECT_EQ(bInitialized, 1u);
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 1u);
}

TEST_F(DriverCalls, EveryProcessInitialisesTheDriver)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(last_driver_call(), "kdx_Initialize 0 -> 1");
    // The record never says the driver is up for other processes.
    SharedLock();
    const uint32_t driver_init = pShared->bDriverInit;
    SharedUnlock();
    EXPECT_EQ(driver_init, 0u);
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 1u);
}

TEST_F(DriverCalls, OnlyTheLastProcessShutsTheDriverDown)
{
    EXPECT_EQ(vadiru_test::run_child("init_and_goodbye"), 0); // this process still has it loaded
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(zkAVIPlay_GoodBye(1), 1u);
    EXPECT_TRUE(goodbye_reached_the_driver()) << last_driver_call();
}

} // namespace
