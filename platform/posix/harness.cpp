#include "platform/harness.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {

bool env_set(const char* name, const char* value)
{
    return (value != nullptr ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

namespace {

// A child killed by a signal gives 128 + the signal, as a shell reports it.
int spawn_and_wait(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* files)
{
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawn_error = posix_spawnp(&child, args[0], files, nullptr, args.data(), environ);
    if (spawn_error != 0) {
        errno = spawn_error;
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int process_run(const std::vector<std::string>& argv)
{
    return spawn_and_wait(argv, nullptr);
}

int process_run_captured(const std::vector<std::string>& argv, const std::string& out_path,
                         const std::string& err_path)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int code = spawn_and_wait(argv, &files);
    posix_spawn_file_actions_destroy(&files);
    return code;
}

bool drop_file_cache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool dropped = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return dropped;
}

void* library_load(const char* name)
{
    return dlopen(name, RTLD_NOW);
}

void* library_function(void* library, const char* name)
{
    return dlsym(library, name);
}

void library_unload(void* library)
{
    dlclose(library);
}

std::string executable_path()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return {};
    return std::string(path, static_cast<size_t>(length));
}

} // namespace plat
