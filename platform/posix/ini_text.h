// An INI file held as its lines and edited in place: lines that a change does
// not touch (comments, blank lines, unusual lines, line endings) stay as they
// were. Section and key names compare case-insensitively (ASCII) and without
// surrounding blanks, as the Win32 private-profile functions compare them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::posix {

class ini_text {
public:
    explicit ini_text(std::string_view text);

    // The value, stripped of surrounding blanks and of quotes around all of
    // it; nullopt when the section or the key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Replaces the key's value, or appends the key at the end of its section,
    // or the section at the end of the file.
    void set(std::string_view section, std::string_view key, std::string_view value);
    // Return whether anything was removed.
    bool erase_key(std::string_view section, std::string_view key);
    bool erase_section(std::string_view section);

    std::string text() const;

private:
    struct line {
        std::string text;
        std::string end; // "\n", "\r\n" or "" for a last line without one
    };
    struct range {
        size_t header; // index of the "[section]" line
        size_t end;    // one past its last line
    };

    std::optional<range> find_section(std::string_view section) const;
    std::optional<size_t> find_key(const range& in, std::string_view key) const;
    void insert(size_t at, std::string text);
    std::string new_line_end() const;

    std::vector<line> lines_;
};

} // namespace plat::posix
