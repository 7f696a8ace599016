// The arguments of a subcommand: options go anywhere among them, as users of
// command-line tools expect, and after "--" every argument is an operand
// (a file named "-x" can still be given).
#pragma once

#include <string_view>

class argument_list {
public:
    // argv[0] is the subcommand's name.
    argument_list(int argc, char** argv) : argc_(argc), argv_(argv) {}

    // Moves to the next argument, past a "--" that ends the options; false
    // at the end.
    bool next()
    {
        while (++i_ < argc_) {
            if (operands_only_ || std::string_view(argv_[i_]) != "--")
                return true;
            operands_only_ = true;
        }
        return false;
    }

    const char* current() const { return argv_[i_]; }

    // "-x" or "--x" before any "--"; "-" alone is an operand.
    bool is_option() const { return !operands_only_ && current()[0] == '-' && current()[1] != '\0'; }

    // Takes the argument after the current option as its value; null when
    // there is none.
    const char* value() { return i_ + 1 < argc_ ? argv_[++i_] : nullptr; }

private:
    int argc_;
    char** argv_;
    int i_ = 0;
    bool operands_only_ = false;
};
