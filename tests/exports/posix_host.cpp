// A Linux host as hosts are written: it loads libvaDiru.so by name with
// dlopen and calls it through vadiru.h's declarations, nothing of the
// library's insides. Each mode is one way a host meets process exit, fork or
// a sandbox. The exit code is the number of the first check that failed, 0
// when all held; a crash shows as 128 + the signal.
#include "vadiru.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int cannot_load = 90;
constexpr int cannot_sandbox = 77; // the test skips

struct Library {
    decltype(&zkAVIPlay_Init) Init = nullptr;
    decltype(&zkAVIPlay_GoodBye) GoodBye = nullptr;
    decltype(&zkAVIPlay_Open) Open = nullptr;
    decltype(&zkAVIPlay_Close) Close = nullptr;
    decltype(&zkAVIPlay_GetError) GetError = nullptr;
    decltype(&zkAVIPlay_GetErrorEx) GetErrorEx = nullptr;
};

Library vadiru;
void* loaded = nullptr;

template <typename F>
bool find(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

bool load()
{
    void* handle = dlopen("libvaDiru.so", RTLD_NOW);
    if (handle == nullptr) {
        std::fprintf(stderr, "posix_host: %s\n", dlerror());
        return false;
    }
    loaded = handle;
    return find(handle, "zkAVIPlay_Init", vadiru.Init) && find(handle, "zkAVIPlay_GoodBye", vadiru.GoodBye) &&
           find(handle, "zkAVIPlay_Open", vadiru.Open) && find(handle, "zkAVIPlay_Close", vadiru.Close) &&
           find(handle, "zkAVIPlay_GetError", vadiru.GetError) &&
           find(handle, "zkAVIPlay_GetErrorEx", vadiru.GetErrorEx);
}

// ---- threads still calling while main returns ---------------------------------

std::atomic<unsigned> calls_made{0};

void ask_for_errors()
{
    for (;;) {
        uint32_t error = 0;
        vadiru.GetError(1, &error);
        ++calls_made;
    }
}

void run_sessions()
{
    for (;;) {
        const uint16_t me = vadiru.Init(0, 0);
        vadiru.Open(me);
        vadiru.Close(me);
        vadiru.GoodBye(me);
        ++calls_made;
    }
}

// args: "errors" or "sessions", and the number of threads. main returns
// while they call in; they are never joined.
int calls_at_exit(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 2;
    void (*body)() = args[0] == "sessions" ? run_sessions : ask_for_errors;
    const unsigned threads = static_cast<unsigned>(std::stoul(args[1]));
    for (unsigned i = 0; i < threads; ++i)
        std::thread(body).detach();
    while (calls_made.load() < 50 * threads)
        std::this_thread::yield();
    return 0;
}

// ---- GoodBye from the host's own exit path -------------------------------------

uint16_t session = 0;

// Called during exit, after the library's own exit handlers: GoodBye must
// still end the session (and shut the driver down, which the test reads in
// the board's call log). _exit keeps the failure's number as the exit code.
void say_goodbye()
{
    if (session == 0)
        return;
    ErrorInfoEx info{};
    if (vadiru.GoodBye(session) != 1) {
        vadiru.GetErrorEx(session, &info);
        std::fprintf(stderr, "posix_host: GoodBye refused: Loc %u, Err %u\n", info.dwLocation, info.dwError);
        _exit(5);
    }
    session = 0;
}

// Constructed before main, so its destructor comes after anything the library
// registers when main loads it.
struct SayGoodbyeAtEnd {
    ~SayGoodbyeAtEnd() { say_goodbye(); }
} say_goodbye_at_end;

int init_session()
{
    session = vadiru.Init(0, 0);
    return session != 0 ? 0 : 4;
}

// ---- dlclose -------------------------------------------------------------------

// The library stays loaded until the process ends: after dlclose it is still
// there, still initialised, and ends its session as usual.
int close_and_reload()
{
    const uint16_t me = vadiru.Init(0, 0);
    if (me == 0 || dlclose(loaded) != 0)
        return 3;
    if (dlopen("libvaDiru.so", RTLD_NOW | RTLD_NOLOAD) == nullptr)
        return 4;
    if (vadiru.Init(0, 0) != 1)
        return 5;
    return vadiru.GoodBye(me) == 1 ? 0 : 6;
}

// ---- fork ----------------------------------------------------------------------

// Runs this program again in mode with the board's call log in trace_dir;
// its exit code.
int run_self(const char* mode, const std::string& trace_dir)
{
    setenv("KDXSIM_TRACE_DIR", trace_dir.c_str(), 1);
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    char* argv[] = {self, const_cast<char*>(mode), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Exit code: the Init counter of a process of its own; its GoodBye.
int init_and_goodbye()
{
    const uint16_t me = vadiru.Init(0, 0);
    if (me == 0 || vadiru.GoodBye(me) != 1)
        return 250;
    return me;
}

// args: the call-log folder of the later process. A child forked after Init
// ends with exit(); the record, its Init counter and the last GoodBye stay
// this process's.
int fork_then_exit(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 2;
    const uint16_t me = vadiru.Init(0, 0);
    if (me != 1)
        return 3;
    const pid_t child = fork();
    if (child == 0)
        std::exit(0);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 4;
    if (run_self("init-and-goodbye", args[0]) != 2)
        return 5; // another process joins this record: counter 2, and its GoodBye leaves the driver up
    return vadiru.GoodBye(me) == 1 ? 0 : 6;
}

// ---- a sandbox that refuses process_vm_readv / process_vm_writev ----------------

// As some container runtimes do: both calls fail with the given errno.
bool refuse_vm_calls(int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_readv, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_writev, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

const uint32_t read_only_word = 7;

// The pointer checks still tell good pointers from bad ones, so that the
// host can read its errors.
int errors_in_sandbox()
{
    const uint16_t me = vadiru.Init(0, 0);
    if (me == 0 || vadiru.Open(me) != 1 || vadiru.Open(me) != 0)
        return 10;
    uint32_t error = 12345;
    if (vadiru.GetError(me, &error) != 1 || error != VADIRU_ERR_SESSION_OPEN)
        return 11;
    ErrorInfoEx info{};
    if (vadiru.GetErrorEx(me, &info) != 1 || info.dwError != VADIRU_ERR_SESSION_OPEN || info.dwLocation != 114)
        return 12;
    if (vadiru.GetError(me, nullptr) != 0 || vadiru.GetErrorEx(me, &info) != 1 ||
        info.dwError != VADIRU_ERR_BAD_POINTER)
        return 13;
    vadiru.Open(me);
    if (vadiru.GetError(me, const_cast<uint32_t*>(&read_only_word)) != 0 || read_only_word != 7 ||
        vadiru.GetErrorEx(me, &info) != 1 || info.dwError != VADIRU_ERR_BAD_POINTER)
        return 14;
    return vadiru.Close(me) == 1 && vadiru.GoodBye(me) == 1 ? 0 : 15;
}

int sandboxed(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 2;
    if (!refuse_vm_calls(args[0] == "ENOSYS" ? ENOSYS : EPERM))
        return cannot_sandbox;
    if (!load())
        return cannot_load;
    return errors_in_sandbox();
}

int run(const std::string& mode, const std::vector<std::string>& args)
{
    if (mode == "sandboxed")
        return sandboxed(args); // the filter comes before the library is loaded
    if (mode == "goodbye-in-exit-handler")
        std::atexit(say_goodbye); // before the library is loaded
    if (!load())
        return cannot_load;
    if (mode == "calls-at-exit")
        return calls_at_exit(args);
    if (mode == "goodbye-in-exit-handler" || mode == "goodbye-in-destructor")
        return init_session();
    if (mode == "fork-then-exit")
        return fork_then_exit(args);
    if (mode == "init-and-goodbye")
        return init_and_goodbye();
    if (mode == "close-and-reload")
        return close_and_reload();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    return run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
