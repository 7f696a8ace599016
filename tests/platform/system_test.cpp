// Processes, environment, time and the stand-in kernel driver.
#include "support/vadiru_test.h"

#include <cstdlib>
#include <filesystem>

namespace {

VADIRU_TEST_CHILD(exit_with)
{
    return std::atoi(args.at(0).c_str());
}

VADIRU_TEST_CHILD(read_env)
{
    const char* value = std::getenv("VADIRU_PLATFORM_TEST_VALUE");
    return value != nullptr && std::string(value) == args.at(0) ? 0 : 1;
}

TEST(Process, RunGivesTheExitCode)
{
    vadiru_test::isolate();
    EXPECT_EQ(vadiru_test::run_child("exit_with", {"0"}), 0);
    EXPECT_EQ(vadiru_test::run_child("exit_with", {"3"}), 3);
    EXPECT_EQ(plat::process_run({vadiru_test::scratch_dir() + "/no-such-program"}), -1);
}

TEST(Process, ChildrenSeeTheEnvironmentSet)
{
    vadiru_test::isolate();
    ASSERT_TRUE(plat::env_set("VADIRU_PLATFORM_TEST_VALUE", "set here"));
    EXPECT_EQ(vadiru_test::run_child("read_env", {"set here"}), 0);
    ASSERT_TRUE(plat::env_set("VADIRU_PLATFORM_TEST_VALUE", nullptr));
    EXPECT_EQ(std::getenv("VADIRU_PLATFORM_TEST_VALUE"), nullptr);
}

TEST(Process, KnowsItsExecutableAndId)
{
    EXPECT_TRUE(std::filesystem::exists(plat::executable_path()));
    EXPECT_NE(plat::process_id(), 0u);
}

TEST(Time, TickCountAdvancesWithSleeps)
{
    const uint32_t start = plat::tick_count();
    plat::sleep_ms(60);
    EXPECT_GE(static_cast<uint32_t>(plat::tick_count() - start), 40u);
}

// The request and the answer pass through unchanged.
bool echo_driver(uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size, uint32_t* returned)
{
    if (code != 4 || in_size != 4 || out_size < 8)
        return false;
    auto* answer = static_cast<uint32_t*>(out);
    answer[0] = *static_cast<const uint32_t*>(in);
    answer[1] = 0xC0DEu;
    *returned = 8;
    return true;
}

TEST(Device, StandInDriverAnswersRequests)
{
    const char* name = "\\\\.\\PXM.VXD";
    plat::hooks::install_device(name, echo_driver);
    plat::device* d = plat::device_open(name);
    ASSERT_NE(d, nullptr);
    const uint32_t request = 42;
    uint32_t answer[2] = {};
    uint32_t returned = 0;
    EXPECT_TRUE(plat::device_control(d, 4, &request, sizeof request, answer, sizeof answer, &returned));
    EXPECT_EQ(returned, 8u);
    EXPECT_EQ(answer[0], 42u);
    EXPECT_EQ(answer[1], 0xC0DEu);
    EXPECT_FALSE(plat::device_control(d, 5, &request, sizeof request, answer, sizeof answer, &returned));
    plat::device_close(d);
    plat::hooks::remove_devices();
}

TEST(Device, WithoutDriverTheDeviceIsMissing)
{
    EXPECT_EQ(plat::device_open("\\\\.\\PXM.VXD"), nullptr);
    EXPECT_EQ(plat::last_error(), plat::error_file_not_found());
}

} // namespace
