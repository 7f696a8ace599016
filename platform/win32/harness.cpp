#include "platform/harness.h"

#include <cstdlib>
#include <windows.h>

namespace plat {

namespace {

// One argument quoted so that the C runtime of the child splits it back
// exactly: backslashes count only in front of a quote.
void append_quoted(std::string& line, const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

std::string command_line(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty())
            line += ' ';
        append_quoted(line, arg);
    }
    return line;
}

} // namespace

// The process's environment block and the C runtime's copy (std::getenv)
// are kept separately; children inherit the block.
bool env_set(const char* name, const char* value)
{
    if (!SetEnvironmentVariableA(name, value))
        return false;
    const std::string entry = std::string(name) + "=" + (value != nullptr ? value : "");
    return _putenv(entry.c_str()) == 0;
}

namespace {

// Inheriting handles gives the child this process's standard output, or
// the handles startup names.
int start_and_wait(const std::vector<std::string>& argv, STARTUPINFOA& startup)
{
    if (argv.empty())
        return -1;
    std::string line = command_line(argv);
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(child.hProcess, &code) != FALSE;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return known ? static_cast<int>(code) : -1;
}

HANDLE inheritable_file(const char* path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

int process_run(const std::vector<std::string>& argv)
{
    STARTUPINFOA startup{};
    return start_and_wait(argv, startup);
}

int process_run_captured(const std::vector<std::string>& argv, const std::string& out_path,
                         const std::string& err_path)
{
    STARTUPINFOA startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = inheritable_file(out_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = inheritable_file(err_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    const int code = start_and_wait(argv, startup);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    return code;
}

bool drop_file_cache(const std::string&)
{
    return false;
}

void* library_load(const char* name)
{
    return LoadLibraryA(name);
}

void* library_function(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void library_unload(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

std::string executable_path()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace plat
