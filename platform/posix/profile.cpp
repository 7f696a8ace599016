// The private-profile (INI) store. Reads take the file as it is: writers
// replace it whole by renaming, so a reader sees the old or the new text,
// never half of one. Writers change it under an advisory lock on a lock file
// beside it, reading and writing inside the lock, so that several processes
// appending to one log lose none of each other's lines. A profile file that
// is a symbolic link (shared with other software) stays one: the writers
// replace the link's target.
#include "platform/platform.h"
#include "platform/posix/fd.h"
#include "platform/posix/ini_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

const char* nonempty_env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string home_directory()
{
    if (const char* home = nonempty_env("HOME"))
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// nullopt when the file does not exist (errno ENOENT) or cannot be read.
std::optional<std::string> read_text(const std::string& path)
{
    posix::unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// Writes text to a temporary file beside path and renames it over path. Only
// one writer at a time holds the lock, so the temporary name is fixed.
bool replace_file(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    posix::unique_fd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid())
        return false;
    struct stat old_file{};
    if (stat(path.c_str(), &old_file) == 0)
        fchmod(fd.get(), old_file.st_mode & 07777);
    if (!posix::write_all(fd.get(), text.data(), text.size()) || close(fd.release()) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}

bool create_directory(const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        errno = error.value();
        return false;
    }
    return true;
}

constexpr int max_link_hops = 40; // as the kernel allows in a path

// Follows path through its symbolic links to the file they end at (path
// itself when it is no link); a relative target counts from its link's
// directory. A missing file ends the chain: it is made where the last link
// points.
bool resolve_links(std::string& path)
{
    for (int hops = 0; hops < max_link_hops; ++hops) {
        struct stat entry{};
        if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return true;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            errno = error.value();
            return false;
        }
        path = target.is_absolute() ? target.string() : (std::filesystem::path(path).parent_path() / target).string();
    }
    errno = ELOOP;
    return false;
}

// Runs change on the file's current text under the file's lock and writes the
// result back when change says it changed something. The lock lies beside the
// file the links end at, so that writers reaching it by another name share it.
bool update_profile(const char* file, const std::function<bool(posix::ini_text&)>& change)
{
    std::string path = profile_path(file);
    if (!create_directory(std::filesystem::path(path).parent_path().string()) || !resolve_links(path))
        return false;
    posix::unique_fd lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lock.valid())
        return false;
    while (flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    const auto text = read_text(path);
    if (!text && errno != ENOENT)
        return false; // an unreadable file is not replaced by the one new line
    posix::ini_text ini(text.value_or(""));
    return !change(ini) || replace_file(path, ini.text());
}

// A line break in a name or a value would make new lines of the file; '=' in
// a key and ']' in a section would make another name when read back.
bool writable_names(const char* section, const char* key, const char* value)
{
    const auto has = [](const char* text, const char* chars) { return text != nullptr && std::strpbrk(text, chars) != nullptr; };
    return section != nullptr && !has(section, "\r\n]") && !has(key, "\r\n=") && !has(value, "\r\n");
}

// Win32 integer reading: leading blanks, an optional sign, then decimal digits
// or a lower-case "0x", "0o" or "0b" and digits of that base, up to the first
// other character; wraps modulo 2^32.
uint32_t parse_profile_int(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
        base = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
        p += 2;
    }
    uint32_t value = 0;
    for (;; ++p) {
        const char c = *p;
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

size_t trailing_blanks(const char* text)
{
    size_t count = 0;
    for (size_t at = std::strlen(text); at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'); --at)
        ++count;
    return count;
}

std::optional<std::string> find_value(const posix::ini_text& ini, const char* section, const char* key)
{
    return section != nullptr && key != nullptr ? ini.value(section, key) : std::nullopt;
}

std::optional<std::string> read_value(const char* file, const char* section, const char* key)
{
    const auto text = read_text(profile_path(file));
    return text ? find_value(posix::ini_text(*text), section, key) : std::nullopt;
}

// An empty value reads as absent, as on Win32.
uint32_t int_value(const std::optional<std::string>& value, int32_t default_value)
{
    return value && !value->empty() ? parse_profile_int(value->c_str()) : static_cast<uint32_t>(default_value);
}

// A null key deletes the whole section, a null value the key. Returns whether
// the text changed.
bool apply_write(posix::ini_text& ini, const char* section, const char* key, const char* value)
{
    if (key == nullptr)
        return ini.erase_section(section);
    if (value == nullptr)
        return ini.erase_key(section, key);
    ini.set(section, key, value);
    return true;
}

// The editor of profile_update: works on the text read inside the lock, which
// update_profile writes back once at the end.
class ini_editor final : public profile_editor {
public:
    explicit ini_editor(posix::ini_text& ini) : ini_(ini) {}

    uint32_t get_int(const char* section, const char* key, int32_t default_value) override
    {
        return int_value(find_value(ini_, section, key), default_value);
    }

    bool write_string(const char* section, const char* key, const char* value) override
    {
        if (!writable_names(section, key, value)) {
            errno = EINVAL;
            return false;
        }
        changed_ = apply_write(ini_, section, key, value) || changed_;
        return true;
    }

    bool changed() const { return changed_; }

private:
    posix::ini_text& ini_;
    bool changed_ = false;
};

} // namespace

std::string profile_directory()
{
    if (const char* directory = nonempty_env("VADIRU_PROFILE_DIR"))
        return directory;
    const char* config = nonempty_env("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/vadiru";
    return home_directory() + "/.config/vadiru";
}

std::string profile_path(const char* file)
{
    return file[0] == '/' ? std::string(file) : profile_directory() + "/" + file;
}

uint32_t profile_get_int(const char* file, const char* section, const char* key, int32_t default_value)
{
    return int_value(read_value(file, section, key), default_value);
}

// Without its section or key nothing is found (the Win32 listing of names is
// not offered). The default loses its trailing blanks, as on Win32.
size_t profile_get_string(const char* file, const char* section, const char* key, const char* default_value, char* out,
                          size_t out_size)
{
    if (out == nullptr || out_size == 0)
        return 0;
    std::string value;
    if (const auto found = read_value(file, section, key))
        value = *found;
    else if (default_value != nullptr)
        value = std::string(default_value, std::strlen(default_value) - trailing_blanks(default_value));
    const size_t length = std::min(value.size(), out_size - 1);
    std::memcpy(out, value.data(), length);
    out[length] = '\0';
    return length;
}

// A null key deletes the whole section, a null value the key.
bool profile_write_string(const char* file, const char* section, const char* key, const char* value)
{
    if (!writable_names(section, key, value)) {
        errno = EINVAL;
        return false;
    }
    return update_profile(file, [&](posix::ini_text& ini) { return apply_write(ini, section, key, value); });
}

bool profile_update(const char* file, const std::function<void(profile_editor&)>& change)
{
    return update_profile(file, [&](posix::ini_text& ini) {
        ini_editor editor(ini);
        change(editor);
        return editor.changed();
    });
}

} // namespace plat
