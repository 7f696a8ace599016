// The paths `vadiru info` and `vadiru play` take: both check a clip's (and a
// WAV file's) path the same way before the library sees it, so that a path
// that cannot work is named in words.
#pragma once

#include <string>

// The longest path the play list's records hold.
constexpr size_t clip_path_max_chars = 251;

// Empty when the path names a file the library can try to read; else why
// not ("no such file", "a directory, not a file", "an empty file (0
// bytes)", "not a RIFF file", "a path of N characters; at most 251 fit").
std::string clip_path_problem(const std::string& path);

// Prints "vadiru COMMAND: PATH: problem" and returns false when the path
// has a problem.
bool check_clip_path(const char* command, const std::string& path);
