#include "support/vadiru_test.h"

#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vadiru_test {
namespace {

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool same_name(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string profile_file(const char* file)
{
    return plat::profile_path(file);
}

bool profile_file_exists(const char* file)
{
    std::error_code ec;
    return std::filesystem::exists(profile_file(file), ec);
}

void write_profile_file(const char* file, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(plat::profile_directory(), ec);
    std::ofstream out(profile_file(file), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        ADD_FAILURE() << "cannot write " << profile_file(file);
}

ini_entries ini_section(const char* file, const char* section)
{
    std::ifstream in(profile_file(file), std::ios::binary);
    ini_entries entries;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!line.empty() && line.front() == '[') {
            inside = line.back() == ']' && same_name(trim(line.substr(1, line.size() - 2)), section);
            continue;
        }
        const auto eq = line.find('=');
        if (inside && eq != std::string::npos)
            entries.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return entries;
}

std::optional<std::string> ini_value(const char* file, const char* section, const char* key)
{
    for (const auto& [name, value] : ini_section(file, section)) {
        if (same_name(name, key))
            return value;
    }
    return std::nullopt;
}

} // namespace vadiru_test
