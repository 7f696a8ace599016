#include "platform/posix/shm_object.h"

#include "platform/posix/fd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat::posix {

struct shm_header {
    std::atomic<uint32_t> ready;   // set last by the creator, with release
    std::atomic<uint32_t> removed; // set by the last user just before the unlink
    uint32_t kind;
    uint32_t data_size;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

namespace {

// A creator that died half way leaves an object that never gets ready.
constexpr auto join_timeout = std::chrono::seconds(5);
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

// Created exclusively, so nobody else can see it before ready is set.
bool set_up_created(shm_object* object, shm_kind kind, uint32_t data_size, shm_init init)
{
    if (!lock_shared(object->fd) || ftruncate(object->fd, static_cast<off_t>(shm_page_size() + data_size)) != 0)
        return false;
    object->header = static_cast<shm_header*>(map(object->fd, shm_page_size(), 0));
    object->data = map(object->fd, data_size, static_cast<off_t>(shm_page_size()));
    object->data_size = data_size;
    if (object->header == nullptr || object->data == nullptr)
        return false;
    object->header->kind = static_cast<uint32_t>(kind);
    object->header->data_size = data_size;
    if (init != nullptr)
        init(object->data);
    object->header->ready.store(1, std::memory_order_release);
    return true;
}

enum class join_result { joined, failed, removed };

// Whether the creator has sized the object and set it up; maps the header
// once it can.
bool is_ready(shm_object* object)
{
    if (object->header == nullptr) {
        struct stat info{};
        if (fstat(object->fd, &info) != 0 || static_cast<size_t>(info.st_size) < shm_page_size())
            return false;
        object->header = static_cast<shm_header*>(map(object->fd, shm_page_size(), 0));
        if (object->header == nullptr)
            return false;
    }
    return object->header->ready.load(std::memory_order_acquire) != 0;
}

bool wait_ready(shm_object* object)
{
    const auto give_up = std::chrono::steady_clock::now() + join_timeout;
    while (!is_ready(object)) {
        if (std::chrono::steady_clock::now() > give_up) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every user holds a shared flock from creation on, so an object that is
// ready while nobody holds one was left by processes that died: it counts as
// gone, as a Win32 object goes with its last handle. One that is not ready
// yet may still be in its creator's hands.
bool remove_if_abandoned(shm_object* object)
{
    if (flock(object->fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    if (!is_ready(object))
        return false;
    object->header->removed.store(1);
    shm_unlink(object->name.c_str());
    return true;
}

join_result join_existing(shm_object* object, shm_kind kind)
{
    if (remove_if_abandoned(object))
        return join_result::removed;
    if (!lock_shared(object->fd) || !wait_ready(object))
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

// One try at creating or joining; removed when a last user unlinked the name
// under our feet, so the caller tries again.
join_result open_once(shm_object* object, shm_kind kind, uint32_t data_size, bool create, bool* existed, shm_init init)
{
    if (create) {
        object->fd = shm_open(object->name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (object->fd >= 0) {
            *existed = false;
            return set_up_created(object, kind, data_size, init) ? join_result::joined : join_result::failed;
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
        if (!existed_here && object->fd >= 0) // a failed creation leaves nothing behind
            shm_unlink(object->name.c_str());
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
    if (flock(object->fd, LOCK_EX | LOCK_NB) == 0) {
        object->header->removed.store(1);
        shm_unlink(object->name.c_str());
    }
    reset(object);
    delete object;
}

} // namespace plat::posix
