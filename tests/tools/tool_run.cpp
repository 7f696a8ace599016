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
    const std::string out = vadiru_test::scratch_dir() + "/tool.out", err = vadiru_test::scratch_dir() + "/tool.err";
    vadiru_test::run_result r;
    r.code = plat::process_run_captured(argv, out, err);
    r.out = vadiru_test::read_file(out);
    r.err = vadiru_test::read_file(err);
    return r;
}

} // namespace tool_test
