#include "tools/clip_path.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

std::string clip_path_problem(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return "no file name given";
    if (path.size() > clip_path_max_chars)
        return "a path of " + std::to_string(path.size()) + " characters; at most " +
               std::to_string(clip_path_max_chars) + " fit";
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st))
        return "no such file";
    if (fs::is_directory(st))
        return "a directory, not a file";
    const auto size = fs::file_size(path, ec);
    if (ec)
        return "the file cannot be read (" + ec.message() + ")";
    if (size == 0)
        return "an empty file (0 bytes)";
    char head[4] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "the file cannot be opened for reading";
    if (!in.read(head, sizeof head) || std::string(head, 4) != "RIFF")
        return "not a RIFF file: neither an AVI clip nor a WAV file";
    return {};
}

bool check_clip_path(const char* command, const std::string& path)
{
    const std::string problem = clip_path_problem(path);
    if (problem.empty())
        return true;
    std::fprintf(stderr, "vadiru %s: %s: %s\n", command, path.c_str(), problem.c_str());
    return false;
}
