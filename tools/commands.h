// The subcommands of `vadiru`. Each gets its own name as argv[0] and
// returns the exit code.
#pragma once

#include <cstdint>

int cmd_config(int argc, char** argv);
int cmd_mkclip(int argc, char** argv);
int cmd_info(int argc, char** argv);
int cmd_play(int argc, char** argv);
int cmd_capture(int argc, char** argv);
int cmd_repair(int argc, char** argv);
int cmd_conform(int argc, char** argv);

// Prints "vadiru COMMAND: WHAT: location L, error E: meaning" for the
// library's most recent report and returns 1, the exit code of a failure.
int fail_with_last_error(const char* command, const char* what);
// The same for a known location and error.
int fail_with_error(const char* command, const char* what, uint32_t location, uint32_t error);
// Init returned 0: the library could not attach (error 4, with the attach
// status), or else the board driver did not start.
int fail_init(const char* command);
int fail_not_attached(const char* command, uint32_t attach_status);
