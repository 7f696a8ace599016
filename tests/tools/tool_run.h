// Runs the built `vadiru` as a user runs it: its own process, standard
// input empty, what it printed on either stream and its exit code kept. It
// starts the program itself rather than through a shell, so that it runs
// the Windows tool under Wine as well.
#pragma once

#include "support/programs.h"

#include <string>
#include <vector>

namespace tool_test {

// args without the program; the output files lie in the test's scratch folder.
vadiru_test::run_result run_vadiru(const std::vector<std::string>& args);

} // namespace tool_test
