// libvaDiru.so seen from a host program (capture_host) that loads it by
// name and returns from main while its capture runs and a thread still asks
// for the status: the process ends cleanly, and every file finished before
// is whole. (The process's end frees nothing and stops no thread, so the
// file being written keeps its provisional header, as after a kill.)
#include "support/riff_view.h"
#include "capture_test.h"

#include <filesystem>

namespace capture_test {
namespace {

TEST(CaptureHost, ExitWhileCapturingEndsCleanly)
{
    vadiru_test::isolate();
    const auto bin = std::filesystem::path(plat::executable_path()).parent_path();
    ASSERT_TRUE(plat::env_set("LD_LIBRARY_PATH", bin.string().c_str()));
    ASSERT_TRUE(plat::env_set("KDXSIM_SPEED", "max"));
    // Frames encoded one by one keep the capture that runs on while the
    // process ends to a few files (frames encoded once make a hundred).
    ASSERT_TRUE(plat::env_set("KDXSIM_ENCODE", "each"));
    // The process ends with the capture's threads running and, by design,
    // frees nothing: a leak check at exit has nothing to say, and its
    // tracer does not stand threads being made meanwhile.
    vadiru_test::add_sanitizer_option("ASAN_OPTIONS", "detect_leaks=0");
    vadiru_test::shorten_thread_sanitizer_exit();
    for (int run = 0; run < 5; ++run) {
        const std::string folder = vadiru_test::scratch_dir("run" + std::to_string(run));
        ASSERT_EQ(plat::process_run({(bin / "capture_host").string(), folder}), 0) << "run " << run;
        const std::vector<std::string> files = capture_files(folder);
        ASSERT_GE(files.size(), 3u);
        for (const std::string& f : std::vector<std::string>(files.begin(), files.end() - 1)) {
            clip_test::riff_view v(f);
            EXPECT_GT(v.u32(48), 0u) << f << ": not finished";
            EXPECT_EQ(v.fourcc(4092 + v.u32(4088)), "idx1") << f;
        }
    }
}

} // namespace
} // namespace capture_test
