// What `vadiru COMMAND --help` prints: the command's usage, options and
// examples.
#pragma once

#include <string>

// Empty for a command without a help text.
std::string command_help(const char* command);
