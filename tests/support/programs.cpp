#include "support/programs.h"

#include "support/vadiru_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vadiru_test {
namespace {

std::string quoted(const std::string& arg) { return "'" + arg + "'"; }

} // namespace

run_result run_program(const std::vector<std::string>& argv)
{
    std::string command;
    for (const std::string& a : argv)
        command += quoted(a) + " ";
    return run_command(command);
}

run_result run_command(const std::string& command)
{
    const std::string base = scratch_dir() + "/run";
    // The shell writes the exit code down: no wait status to decode here.
    const std::string line = command + " </dev/null >" + quoted(base + ".out") + " 2>" + quoted(base + ".err") +
                             "; echo $? >" + quoted(base + ".code");
    std::filesystem::remove(base + ".code");
    [[maybe_unused]] const int shell_status = std::system(line.c_str());
    run_result r;
    std::istringstream(read_file(base + ".code")) >> r.code;
    r.out = read_file(base + ".out");
    r.err = read_file(base + ".err");
    return r;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
