#include "tool_run.h"

#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <filesystem>

namespace tool_test {

// The tool lies beside the test program, in both builds.
vadiru_test::run_result run_vadiru(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{
        (std::filesystem::path(plat::executable_path()).parent_path() / VADIRU_TOOL_NAME).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return vadiru_test::run_program(argv);
}

} // namespace tool_test
