// Fault injection: KDXSIM_FAIL makes chosen calls of chosen functions fail,
// the way SQLite's test harness fails the N-th system call.
#pragma once

#include "board/sim/settings.h"

#include <map>
#include <string>
#include <vector>

namespace kdxsim {

// Parses "function:N" / "function:N+" items, comma separated, into rules.
// Returns what is wrong (naming the item), or an empty text.
std::string parse_fault_list(const std::string& text, std::vector<fault_rule>& rules);

// True for the name of a driver or overlay function.
bool is_board_function(const std::string& name);

class fault_table {
public:
    // Counting starts again with the new rules.
    void set_rules(std::vector<fault_rule> rules);
    // Counts one call of function; true when this call must fail.
    bool should_fail(const char* function);

private:
    std::vector<fault_rule> rules_;
    std::map<std::string, uint32_t> calls_;
};

} // namespace kdxsim
