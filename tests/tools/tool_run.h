// Runs the built `vadiru` as a user runs it: its own process, standard
// input empty, what it printed on either stream and its exit code kept.
#pragma once

#include <string>
#include <vector>

namespace tool_test {

struct run_result {
    int code = -1;
    std::string out;
    std::string err;
};

// args without the program; the output files lie in the test's scratch folder.
run_result run_vadiru(const std::vector<std::string>& args);

std::string read_text(const std::string& path);

} // namespace tool_test
