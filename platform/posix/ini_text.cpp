#include "platform/posix/ini_text.h"

#include <algorithm>

namespace plat::posix {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b)
{
    a = trim(a);
    b = trim(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The name of a "[name]" line; nullopt for any other line.
std::optional<std::string_view> section_name(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    return line.substr(0, line.find(']'));
}

// The name of a "key=value" line; nullopt for a line without '='.
std::optional<std::string_view> key_name(std::string_view line)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, equals));
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

ini_text::ini_text(std::string_view text)
{
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines_.push_back({std::string(text), ""});
            break;
        }
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        const size_t body = crlf ? newline - 1 : newline;
        lines_.push_back({std::string(text.substr(0, body)), crlf ? "\r\n" : "\n"});
        text.remove_prefix(newline + 1);
    }
}

std::optional<ini_text::range> ini_text::find_section(std::string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = section_name(lines_[i].text);
        if (!name || !same_name(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && !section_name(lines_[end].text))
            ++end;
        return range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> ini_text::find_key(const range& in, std::string_view key) const
{
    for (size_t i = in.header + 1; i < in.end; ++i) {
        const auto name = key_name(lines_[i].text);
        if (name && same_name(*name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> ini_text::value(std::string_view section, std::string_view key) const
{
    const auto in = find_section(section);
    const auto at = in ? find_key(*in, key) : std::nullopt;
    if (!at)
        return std::nullopt;
    const std::string& text = lines_[*at].text;
    return std::string(unquote(trim(std::string_view(text).substr(text.find('=') + 1))));
}

void ini_text::set(std::string_view section, std::string_view key, std::string_view value)
{
    const auto in = find_section(section);
    if (!in) {
        insert(lines_.size(), "[" + std::string(trim(section)) + "]");
        insert(lines_.size(), std::string(trim(key)) + "=" + std::string(value));
        return;
    }
    if (const auto at = find_key(*in, key)) {
        std::string& text = lines_[*at].text;
        text = std::string(*key_name(text)) + "=" + std::string(value); // keeps the key's spelling
        return;
    }
    // Behind the section's last nonblank line, so the blank line before the
    // next section stays where it is.
    size_t after = in->end;
    while (after > in->header + 1 && trim(lines_[after - 1].text).empty())
        --after;
    insert(after, std::string(trim(key)) + "=" + std::string(value));
}

bool ini_text::erase_key(std::string_view section, std::string_view key)
{
    const auto in = find_section(section);
    const auto at = in ? find_key(*in, key) : std::nullopt;
    if (!at)
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

bool ini_text::erase_section(std::string_view section)
{
    const auto in = find_section(section);
    if (!in)
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(in->header), lines_.begin() + static_cast<std::ptrdiff_t>(in->end));
    return true;
}

std::string ini_text::text() const
{
    std::string out;
    for (const line& l : lines_)
        out += l.text + l.end;
    return out;
}

void ini_text::insert(size_t at, std::string text)
{
    const std::string end = new_line_end();
    if (at > 0 && lines_[at - 1].end.empty())
        lines_[at - 1].end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line{std::move(text), end});
}

// New lines follow the file's own line ends (a file from Windows keeps CRLF).
std::string ini_text::new_line_end() const
{
    for (const line& l : lines_) {
        if (!l.end.empty())
            return l.end;
    }
    return "\n";
}

} // namespace plat::posix
