#include "support/vadiru_test.h"
#include "support/child_state.h"

#include "platform/platform.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace vadiru_test {
namespace {

fs::path test_root()
{
    const char* root = std::getenv("VADIRU_TEST_ROOT");
    return root && *root ? fs::path(root) : fs::temp_directory_path() / "vadiru-tests";
}

// "Suite/Param.Name/3" -> "Suite_Param.Name_3": one folder per test case.
std::string current_test_folder()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '<' || c == '>' || c == '*' || c == '?')
            c = '_';
    }
    return name;
}

// Removes the scratch folder of a test case that passed: a full run leaves
// behind only what failed.
class remove_passed_scratch : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const char* scratch = std::getenv("VADIRU_TEST_SCRATCH");
        if (info.result()->Failed() || !scratch || !*scratch)
            return;
        std::error_code ec;
        fs::remove_all(scratch, ec);
        plat::env_set("VADIRU_TEST_SCRATCH", "");
    }
};

void set_env(const char* name, const std::string& value)
{
    if (!plat::env_set(name, value.c_str()))
        ADD_FAILURE() << "cannot set " << name;
}

} // namespace

void isolate()
{
    if (in_child_process())
        return;
    // The process id keeps names apart between test processes running at
    // once (also of other build trees), the random part from what a killed
    // process of the same id left behind earlier; the count apart within
    // one process.
    static unsigned isolations = 0;
    static const unsigned token = std::random_device{}() & 0xffffff;
    if (isolations == 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new remove_passed_scratch);
    const std::string prefix = "vt" + std::to_string(plat::process_id()) + "r" + std::to_string(token) + "n" +
                               std::to_string(++isolations) + "_";

    const fs::path scratch = test_root() / current_test_folder();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch / "profile", ec);
    if (ec)
        ADD_FAILURE() << "cannot create " << scratch.string() << ": " << ec.message();

    set_env("VADIRU_TEST_SCRATCH", scratch.string());
    set_env("VADIRU_PROFILE_DIR", (scratch / "profile").string());
    set_env("VADIRU_SHM_PREFIX", prefix);
}

void add_sanitizer_option(const char* variable, const char* option)
{
    const char* options = std::getenv(variable);
    set_env(variable, std::string(options ? options : "") + ":" + option);
}

void shorten_thread_sanitizer_exit()
{
    add_sanitizer_option("TSAN_OPTIONS", "atexit_sleep_ms=100");
}

std::string scratch_dir(const std::string& sub)
{
    const char* scratch = std::getenv("VADIRU_TEST_SCRATCH");
    if (!scratch || !*scratch) {
        ADD_FAILURE() << "scratch_dir() before isolate()";
        return {};
    }
    if (sub.empty())
        return scratch;
    const fs::path dir = fs::path(scratch) / sub;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

} // namespace vadiru_test
