// A host program (capture_exit_host) built against the shared library that
// returns from main while its capture runs: the process ends at once, not
// after the capture thread's end wait, and the files finished before are
// whole. On Windows the process's exit has ended the capture thread before
// the library's detach runs.
#include "support/riff_view.h"
#include "capture_test.h"

#include <chrono>
#include <filesystem>

namespace capture_test {
namespace {

TEST(CaptureExitHost, ReturningFromMainWhileCapturingEndsAtOnce)
{
    vadiru_test::isolate();
    const auto bin = std::filesystem::path(plat::executable_path()).parent_path();
    ASSERT_TRUE(plat::env_set("KDXSIM_SPEED", "max"));
    // The process ends with the capture's threads running and frees nothing.
    vadiru_test::add_sanitizer_option("ASAN_OPTIONS", "detect_leaks=0");
    const std::string folder = vadiru_test::scratch_dir("exit");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(plat::process_run({(bin / CAPTURE_EXIT_HOST).string(), folder}), 0) << "the step that failed";
    const auto took = std::chrono::steady_clock::now() - started;
    // The end wait is 10 s; starting the process and capturing two files
    // take well under 5 s even on a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(5));
    const std::vector<std::string> files = capture_files(folder);
    ASSERT_GE(files.size(), 2u);
    clip_test::riff_view v(files[0]);
    EXPECT_GT(v.u32(48), 0u) << files[0] << ": not finished";
    EXPECT_EQ(v.fourcc(4092 + v.u32(4088)), "idx1") << files[0];
}

} // namespace
} // namespace capture_test
