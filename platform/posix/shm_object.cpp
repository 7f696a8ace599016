#include "platform/posix/shm_object.h"

#include "platform/posix/fd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat::posix {

struct shm_header {
    std::atomic<uint32_t> ready;   // set last by the creator, with release
    std::atomic<uint32_t> removed; // set by whoever unlinks the name
    uint32_t kind;
    uint32_t data_size;
    std::atomic<uint32_t> creator; // the creator's process id, once it holds its lock
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::atomic<shm_creation_hook> creation_hook{nullptr};

namespace {

// How long an object may be in its creator's hands; a creator finishes in
// microseconds.
constexpr auto join_timeout = std::chrono::seconds(5);
// A creator records itself right after creating the object; one that has not
// after this long died before it could.
constexpr auto unrecorded_grace = std::chrono::seconds(1);
constexpr int open_attempts = 100;

// "/" and $VADIRU_SHM_PREFIX + name, with any other '/' made '_'.
std::string posix_name(const char* name)
{
    const char* prefix = std::getenv("VADIRU_SHM_PREFIX");
    std::string full = std::string(prefix != nullptr ? prefix : "") + name;
    for (char& c : full) {
        if (c == '/')
            c = '_';
    }
    return "/" + full;
}

void creation_step(shm_creation_step step)
{
    if (const shm_creation_hook hook = creation_hook.load())
        hook(step);
}

bool lock_shared(int fd)
{
    while (flock(fd, LOCK_SH) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void* map(int fd, size_t size, off_t offset)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap_object(shm_object* object)
{
    const int saved = errno;
    if (object->data != nullptr)
        munmap(object->data, object->data_size);
    if (object->header != nullptr)
        munmap(object->header, shm_page_size());
    errno = saved;
}

// Maps the header once the creator has sized the object.
bool map_header(shm_object* object)
{
    if (object->header == nullptr) {
        struct stat info{};
        if (fstat(object->fd, &info) != 0 || static_cast<size_t>(info.st_size) < shm_page_size())
            return false;
        object->header = static_cast<shm_header*>(map(object->fd, shm_page_size(), 0));
    }
    return object->header != nullptr;
}

bool is_ready(shm_object* object)
{
    return map_header(object) && object->header->ready.load(std::memory_order_acquire) != 0;
}

// Unlinks the name unless someone already did: whoever still has the object
// open then sees it removed, and a name made anew since is left alone. A
// half-made object gets the header that carries the mark.
void remove_name(shm_object* object)
{
    const int saved = errno;
    if (!map_header(object) && ftruncate(object->fd, static_cast<off_t>(shm_page_size())) == 0)
        map_header(object);
    if (object->header == nullptr || object->header->removed.exchange(1) == 0)
        shm_unlink(object->name.c_str());
    errno = saved;
}

enum class join_result { joined, failed, removed };

// Created exclusively, so nobody can join before ready is set. The shared
// flock comes first: from then on the object is never taken for abandoned.
join_result set_up_created(shm_object* object, shm_kind kind, uint32_t data_size, shm_init init)
{
    creation_step(shm_creation_step::opened);
    if (!lock_shared(object->fd) || ftruncate(object->fd, static_cast<off_t>(shm_page_size() + data_size)) != 0 ||
        !map_header(object))
        return join_result::failed;
    // Removed by a joiner that found it unrecorded too long.
    if (object->header->removed.load() != 0)
        return join_result::removed;
    object->header->creator.store(getpid());
    creation_step(shm_creation_step::recorded);
    object->data = map(object->fd, data_size, static_cast<off_t>(shm_page_size()));
    object->data_size = data_size;
    if (object->data == nullptr)
        return join_result::failed;
    object->header->kind = static_cast<uint32_t>(kind);
    object->header->data_size = data_size;
    if (init != nullptr)
        init(object->data);
    creation_step(shm_creation_step::initialised);
    object->header->ready.store(1, std::memory_order_release);
    return join_result::joined;
}

bool changed_within(const struct stat& info, std::chrono::nanoseconds span)
{
    const auto changed = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return std::chrono::system_clock::now().time_since_epoch() - changed < span;
}

// A killed process that nobody has waited for yet is a zombie: it exists,
// but runs no more.
bool process_runs(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t name_end = line.rfind(')');
    const char state = name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : 'R';
    return state != 'Z' && state != 'X';
}

// Of an object that nobody holds and that is not ready: whether its creator
// is gone. A recorded creator is gone when its process no longer runs; one
// that never recorded itself when the object has not changed for a while.
bool creator_gone(shm_object* object)
{
    const uint32_t creator = map_header(object) ? object->header->creator.load() : 0;
    if (creator != 0)
        return !process_runs(static_cast<pid_t>(creator));
    struct stat info{};
    return fstat(object->fd, &info) == 0 && !changed_within(info, unrecorded_grace);
}

enum class object_state { being_made, ready, abandoned };

// Every user holds a shared flock from creation on, so an object that nobody
// holds was left by processes that died: a ready one counts as gone, as a
// Win32 object goes with its last handle; one that is not ready when its
// creator is gone. An abandoned object is returned locked exclusively.
object_state look_at(shm_object* object)
{
    if (flock(object->fd, LOCK_EX | LOCK_NB) != 0)
        return is_ready(object) ? object_state::ready : object_state::being_made;
    if (is_ready(object) || creator_gone(object))
        return object_state::abandoned;
    flock(object->fd, LOCK_UN);
    return object_state::being_made;
}

join_result join_ready(shm_object* object, shm_kind kind)
{
    if (!lock_shared(object->fd))
        return join_result::failed;
    if (object->header->removed.load() != 0)
        return join_result::removed;
    if (object->header->kind != static_cast<uint32_t>(kind)) {
        errno = EINVAL; // a mapping opened as a mutex, or the other way round
        return join_result::failed;
    }
    object->data_size = object->header->data_size;
    object->data = map(object->fd, object->data_size, static_cast<off_t>(shm_page_size()));
    return object->data != nullptr ? join_result::joined : join_result::failed;
}

join_result join_existing(shm_object* object, shm_kind kind)
{
    const auto give_up = std::chrono::steady_clock::now() + join_timeout;
    for (;;) {
        switch (look_at(object)) {
        case object_state::ready:
            return join_ready(object, kind);
        case object_state::abandoned:
            remove_name(object);
            return join_result::removed;
        case object_state::being_made:
            break;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            errno = ETIMEDOUT;
            return join_result::failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One try at creating or joining; removed when the name was unlinked under
// our feet, so the caller tries again.
join_result open_once(shm_object* object, shm_kind kind, uint32_t data_size, bool create, bool* existed, shm_init init)
{
    if (create) {
        object->fd = shm_open(object->name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (object->fd >= 0) {
            *existed = false;
            const join_result result = set_up_created(object, kind, data_size, init);
            if (result == join_result::failed)
                remove_name(object); // a failed creation leaves nothing behind
            return result;
        }
        if (errno != EEXIST)
            return join_result::failed;
    }
    object->fd = shm_open(object->name.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (object->fd < 0)
        return create && errno == ENOENT ? join_result::removed : join_result::failed;
    *existed = true;
    return join_existing(object, kind);
}

void reset(shm_object* object)
{
    unmap_object(object);
    unique_fd(object->fd).reset();
    object->fd = -1;
    object->header = nullptr;
    object->data = nullptr;
}

// Getting the exclusive flock means nobody else has the object open.
void give_up(shm_object* object)
{
    if (flock(object->fd, LOCK_EX | LOCK_NB) == 0)
        remove_name(object);
}

} // namespace

size_t shm_page_size()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

shm_object* shm_object_open(const char* name, shm_kind kind, uint32_t data_size, bool create, bool* existed, shm_init init)
{
    auto* object = new (std::nothrow) shm_object;
    if (object == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    object->name = posix_name(name);
    bool existed_here = false;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        const join_result result = open_once(object, kind, data_size, create, &existed_here, init);
        if (result == join_result::joined) {
            if (existed != nullptr)
                *existed = existed_here;
            return object;
        }
        const bool retry = result == join_result::removed;
        reset(object);
        if (!retry)
            break;
        errno = ENOENT;
    }
    const int saved = errno;
    delete object;
    errno = saved;
    return nullptr;
}

void* shm_object_map_view(shm_object* object, uint32_t size)
{
    if (size == 0 || size > object->data_size) {
        errno = EINVAL;
        return nullptr;
    }
    return map(object->fd, size, static_cast<off_t>(shm_page_size()));
}

void shm_object_close(shm_object* object)
{
    if (object == nullptr)
        return;
    give_up(object);
    reset(object);
    delete object;
}

// The descriptor goes (and with it this process's flock); the mappings stay.
void shm_object_give_up_name(shm_object* object)
{
    if (object == nullptr || object->fd < 0)
        return;
    give_up(object);
    unique_fd(object->fd).reset();
    object->fd = -1;
}

} // namespace plat::posix
