#include "fuzz/fuzz_target.h"

#include "platform/harness.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

fs::path scratch;
std::string input_path;

void leave()
{
    vadiru_process_detach();
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

} // namespace

const char* disk_path()
{
    return input_path.c_str();
}

int settle(const char* reader, const verdict& v)
{
    if (v.fault.empty())
        return 0;
    std::fprintf(stderr, "%s reader fault: %s\n", reader, v.fault.c_str());
    leave(); // abort skips the exit handlers; libFuzzer needs nothing of the library to keep the input
    std::abort();
}

} // namespace fuzz

// ReportError needs an attached library: a profile directory and a
// shared-memory prefix of the process's own. The fresh profile leaves
// LogFile at 0, so no input writes a log line.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace fuzz;
    const std::string id = "vadiru-fuzz-" + std::to_string(plat::process_id());
    scratch = fs::temp_directory_path() / id;
    fs::create_directories(scratch / "profile");
    input_path = (scratch / "input").string();
    plat::env_set("VADIRU_PROFILE_DIR", (scratch / "profile").string().c_str());
    plat::env_set("VADIRU_SHM_PREFIX", (id + "_").c_str());
    vadiru_process_attach(nullptr);
    std::atexit(leave);
    return 0;
}
