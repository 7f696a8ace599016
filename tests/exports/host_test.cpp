// libvaDiru.so seen from a host program (posix_host) that loads it by name:
// process exit while its threads still call in, GoodBye from the host's own
// exit path, a forked child that exits, a sandbox that refuses the calls the
// pointer checks use.
#include "support/vadiru_test.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The host finds libvaDiru.so by its run path; the search path says the same
// for sanitizer builds, whose dlopen looks from the sanitizer's library.
int run_host(const std::string& mode, const std::vector<std::string>& args = {})
{
    const auto bin = std::filesystem::path(plat::executable_path()).parent_path();
    EXPECT_TRUE(plat::env_set("LD_LIBRARY_PATH", bin.string().c_str()));
    std::vector<std::string> argv{(bin / "posix_host").string(), mode};
    argv.insert(argv.end(), args.begin(), args.end());
    return plat::process_run(argv);
}

// The board's call log of a host run with KDXSIM_TRACE_DIR = dir.
std::vector<std::string> driver_calls(const std::string& dir)
{
    std::vector<std::string> calls;
    std::ifstream log(dir + "/calls.log");
    for (std::string line; std::getline(log, line);)
        calls.push_back(line.substr(0, line.find(' ')));
    return calls;
}

std::string trace_dir(const char* name)
{
    const std::string dir = vadiru_test::scratch_dir(name);
    EXPECT_TRUE(plat::env_set("KDXSIM_TRACE_DIR", dir.c_str()));
    return dir;
}

struct ExitCase {
    const char* name;
    const char* calls;
    const char* threads;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class CallsAtExit : public ::testing::TestWithParam<ExitCase> {};

// The host's threads are still inside the library while main returns: the
// process ends cleanly every time.
TEST_P(CallsAtExit, TheProcessEndsCleanly)
{
    vadiru_test::isolate();
    vadiru_test::shorten_thread_sanitizer_exit();
    for (int run = 0; run < 30; ++run)
        ASSERT_EQ(run_host("calls-at-exit", {GetParam().calls, GetParam().threads}), 0) << "run " << run;
}

INSTANTIATE_TEST_SUITE_P(Host, CallsAtExit,
                         ::testing::Values(ExitCase{"OneThreadAsksForErrors", "errors", "1"},
                                           ExitCase{"TwoThreadsRunSessions", "sessions", "2"}),
                         [](const ::testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

// GoodBye called after the library's own exit handlers, from a handler the
// host registered before loading it or from a global's destructor, still ends
// the session and shuts the driver down.
TEST(HostExit, GoodByeFromTheHostsExitPathShutsTheDriverDown)
{
    vadiru_test::isolate();
    for (const char* mode : {"goodbye-in-exit-handler", "goodbye-in-destructor"}) {
        SCOPED_TRACE(mode);
        const std::string dir = trace_dir(mode);
        EXPECT_EQ(run_host(mode), 0) << "5: GoodBye refused";
        const std::vector<std::string> calls = driver_calls(dir);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "kdx_GoodBye");
    }
}

// dlclose does not unload the library before the process ends, where its
// leaving runs after the host's exit path.
TEST(HostUnload, TheLibraryStaysLoadedAfterDlclose)
{
    vadiru_test::isolate();
    EXPECT_EQ(run_host("close-and-reload"), 0) << "4: unloaded; 5: not the same library; 6: GoodBye refused";
}

// A child forked after Init ends with exit(): the record stays the parent's,
// so the next process is counted as the second (Init counter 2) and only the
// parent's GoodBye shuts the driver down.
TEST(HostFork, AChildsExitLeavesTheRecordToTheParent)
{
    vadiru_test::isolate();
    const std::string parent = trace_dir("parent");
    const std::string other = vadiru_test::scratch_dir("other");
    EXPECT_EQ(run_host("fork-then-exit", {other}), 0)
        << "3: first Init not 1; 4: the child failed; 5: the other process did not count 2; 6: GoodBye refused";
    EXPECT_EQ(driver_calls(other), (std::vector<std::string>{"kdx_Initialize"}));
    const std::vector<std::string> calls = driver_calls(parent);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "kdx_GoodBye");
}

class Sandbox : public ::testing::TestWithParam<const char*> {};

// Where a seccomp filter refuses process_vm_readv/writev, the pointer checks
// still let the host read its errors and still refuse bad pointers.
TEST_P(Sandbox, PointerChecksStillTellGoodFromBad)
{
    vadiru_test::isolate();
    const int result = run_host("sandboxed", {GetParam()});
    if (result == 77)
        GTEST_SKIP() << "this system allows no seccomp filter";
    EXPECT_EQ(result, 0) << "11, 12: an error could not be read; 13, 14: a bad pointer was taken";
}

INSTANTIATE_TEST_SUITE_P(Host, Sandbox, ::testing::Values("EPERM", "ENOSYS"));

} // namespace
