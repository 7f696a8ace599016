// Programs a test runs as a user runs them (standard input empty, what they
// print kept in the scratch folder), and the files they leave.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vadiru_test {

struct run_result {
    int code = -1; // the exit code; -1 when there is none
    std::string out;
    std::string err;
};

// Runs the program argv[0] with the arguments argv[1..], no input.
run_result run_program(const std::vector<std::string>& argv);
// Runs a command line the caller quoted itself, through /bin/sh.
run_result run_command(const std::string& command);

// The whole file, empty when it cannot be read.
std::string read_file(const std::string& path);

// "key=value" lines (ffprobe's -of default=noprint_wrappers=1), by key.
std::map<std::string, std::string> key_values(const std::string& text);

} // namespace vadiru_test
