// What every test suite uses: a private scratch folder, profile directory and
// shared-memory prefix per test case, explicit process attach and detach, a
// view of the INI files the library writes, child processes, and the build's
// pace for real-time limits.
//
// Test executables link the static libraries, so nothing attaches by itself:
// the fixture below (or the test) calls vadiru_process_attach/detach.
#pragma once

#include "platform/harness.h"
#include "platform/hooks.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vadiru_test {

// Gives the running test case its own environment: a fresh scratch folder
// under $VADIRU_TEST_ROOT, $VADIRU_PROFILE_DIR inside it and a unique
// $VADIRU_SHM_PREFIX. Child processes started later inherit all three.
// Inside a child process it keeps what the parent set. The folder goes when
// the test passes and stays for a look when it fails.
void isolate();

// The scratch folder of the running test case (isolate() first); files a
// test makes go here. sub names a folder inside it, created on demand.
std::string scratch_dir(const std::string& sub = {});

// ---- INI files of the profile directory ("Kadex.ini", "Vexoplay.log") ----

// Full path of a profile file, wherever the backend keeps them.
std::string profile_file(const char* file);
bool profile_file_exists(const char* file);
// Replaces the whole file with text (to set up a configuration).
void write_profile_file(const char* file, const std::string& text);
// Keys of a section with their values, in file order, read from the file's
// text (not through the library's own profile functions).
using ini_entries = std::vector<std::pair<std::string, std::string>>;
ini_entries ini_section(const char* file, const char* section);
std::optional<std::string> ini_value(const char* file, const char* section, const char* key);

// ---- names of parameterised tests ---------------------------------------------

// A test name from any text: letters and digits kept, every other run of
// characters one '_', none at the ends.
std::string case_name(const std::string& text);

// Names each case of a parameterised test by its member `name`:
// INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(cases), vadiru_test::named_case{}).
struct named_case {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& test) const
    {
        return case_name(test.param.name);
    }
};

// ---- the test clock ----------------------------------------------------------

// Returns once n timed waits measure their timeout on the test clock
// (plat::hooks::install_clock), so that a test moves the clock only after the
// waits it means have begun. Fails the test after 10 s of real time.
void await_clock_waiters(uint32_t n);

// How many times slower than the plain Linux build this build runs the
// library (sanitizers, Wine): a test's own real-time limits grow by it.
unsigned time_scale();

// ---- attach -----------------------------------------------------------------

// isolate(), then before_attach() (write a configuration, install a device
// there), then vadiru_process_attach. TearDown detaches and clears the
// platform hooks, the test clock among them. Inline, so that the test's own object file refers to the
// library and link order does not matter.
class AttachedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        isolate();
        before_attach();
        vadiru_process_attach(nullptr);
    }
    void TearDown() override
    {
        vadiru_process_detach();
        plat::hooks::clear_failures();
        plat::hooks::remove_devices();
        plat::hooks::remove_clock();
    }
    virtual void before_attach() {}
};

// ---- sanitizers of child processes ---------------------------------------------

// Appends option ("detect_leaks=0") to the variable ("ASAN_OPTIONS") that
// child processes started later read; fails the test when it cannot.
void add_sanitizer_option(const char* variable, const char* option);

// For children that end while their threads still run: ThreadSanitizer lets
// the threads run on for a second after the exit handlers (its default),
// spinning all the while; a tenth of it still brings them thousands of
// calls after the handlers.
void shorten_thread_sanitizer_exit();

// ---- child processes ----------------------------------------------------------
// A test executable that links vadiru_test_main (with NO_MAIN) can run named
// child functions in a new process of itself:
//
//   VADIRU_TEST_CHILD(count_attach) { ...; return code; }   // at file scope
//   EXPECT_EQ(vadiru_test::run_child("count_attach", {"x"}), code);
//
// The child inherits the environment, so it shares the test case's profile
// directory and shared-memory prefix. Its exit code is its result.

using child_fn = int (*)(const std::vector<std::string>& args);
bool register_child(const char* name, child_fn fn);
// Exit code of the child, -1 when it could not be started.
int run_child(const char* name, const std::vector<std::string>& args = {});
// main() of vadiru_test_main: runs a child when asked to, else the tests.
int test_main(int argc, char** argv);

#define VADIRU_TEST_CHILD(name)                                                                 \
    static int name(const std::vector<std::string>& args);                                     \
    [[maybe_unused]] static const bool name##_registered = vadiru_test::register_child(#name, name); \
    static int name([[maybe_unused]] const std::vector<std::string>& args)

} // namespace vadiru_test
