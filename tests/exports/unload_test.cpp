// The host leaves while a playback thread that Stop gave up on is still
// inside a read: it unloads the library, or returns from main. The thread
// keeps what it uses, with the one-time caches of AllocateOnce too.
#include "fixtures/avi_fixture.h"
#include "fixtures/riff_bytes.h"
#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <filesystem>
#include <string>

namespace {

struct unload_case {
    const char* name;
    const char* mode; // unload_host's
    const char* ini;  // the [vaDiru] section
};

const unload_case cases[] = {
    {"Unload", "unload", "NoScrubbingBuffer=0\n"},
    {"UnloadAllocateOnce", "unload", "AllocateOnce=1\nNoScrubbingBuffer=0\n"},
    {"Exit", "exit", "NoScrubbingBuffer=0\n"},
    {"ExitAllocateOnce", "exit", "AllocateOnce=1\nNoScrubbingBuffer=0\n"},
    // Not under a thread: the event deliveries at the process's end leak nothing.
    {"ExitAfterEvents", "events", "NoScrubbingBuffer=0\n"},
};

class Unload : public ::testing::TestWithParam<unload_case> {};

TEST_P(Unload, LeavesTheThreadWhatItUses)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", std::string("[vaDiru]\n") + GetParam().ini);
    ASSERT_TRUE(plat::env_set("KDXSIM_SPEED", "max"));
    // Larger than the AVI cache: the reader still reads while it plays.
    const std::string clip = vadiru_test::scratch_dir("clips") + "/big.avi";
    fixtures::write_file(clip, fixtures::build_avi({.frames = 700}));
    // LeakSanitizer's own tracer crashes at exit reading the dynamic TLS of
    // a thread still blocked there (its stack reused from one that ended, in
    // a library loaded by name); the leak check itself still runs.
    const bool exits_blocked = std::string(GetParam().mode) == "exit";
    if (exits_blocked) {
        ASSERT_TRUE(plat::env_set("LSAN_OPTIONS", "use_tls=0"));
    }
    const std::filesystem::path dir = std::filesystem::path(plat::executable_path()).parent_path();
    const int code = plat::process_run({(dir / UNLOAD_HOST).string(), HOOKED_LIBRARY, clip, GetParam().mode});
    if (exits_blocked)
        plat::env_set("LSAN_OPTIONS", nullptr);
    plat::env_set("KDXSIM_SPEED", nullptr);
    EXPECT_EQ(code, 0) << "the number of the check that failed, else a crash";
}

INSTANTIATE_TEST_SUITE_P(Ways, Unload, ::testing::ValuesIn(cases), vadiru_test::named_case{});

} // namespace
