#include "tool_run.h"

#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tool_test {

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool lies beside the test program, in both builds.
run_result run_vadiru(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{
        (std::filesystem::path(plat::executable_path()).parent_path() / VADIRU_TOOL_NAME).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = vadiru_test::scratch_dir() + "/tool.out", err = vadiru_test::scratch_dir() + "/tool.err";
    run_result r;
    r.code = plat::process_run_captured(argv, out, err);
    r.out = read_text(out);
    r.err = read_text(err);
    return r;
}

} // namespace tool_test
