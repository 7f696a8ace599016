#include "support/programs.h"

#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vadiru_test {

run_result run_program(const std::vector<std::string>& argv)
{
    const std::string base = scratch_dir() + "/run";
    run_result r;
    r.code = plat::process_run_captured(argv, base + ".out", base + ".err");
    r.out = read_file(base + ".out");
    r.err = read_file(base + ".err");
    return r;
}

run_result run_command(const std::string& command)
{
    return run_program({"/bin/sh", "-c", command});
}

std::string read_file(const std::string& path)
{
    // In blocks: a character at a time costs seconds a clip in unoptimised code.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> key_values(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

} // namespace vadiru_test
