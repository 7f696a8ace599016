// Files with Win32 semantics: 32-bit positions, whole reads and writes, and
// unbuffered access through O_DIRECT where the file system allows it.
#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/posix/fd.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

struct file {
    int fd;
    bool unbuffered_refused;
};

namespace {

int flags_for(file_access access)
{
    switch (access) {
    case file_access::read_buffered: return O_RDONLY;
    case file_access::read_unbuffered: return O_RDONLY | O_DIRECT;
    case file_access::write_unbuffered: return O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT;
    }
    return O_RDONLY;
}

// O_NONBLOCK only for the open itself, so that a FIFO cannot hang it; a
// directory is refused as CreateFile refuses it.
int open_file(const char* path, int flags)
{
    posix::unique_fd fd(open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!fd.valid())
        return -1;
    struct stat info{};
    if (fstat(fd.get(), &info) != 0)
        return -1;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd.release();
}

// A file system that cannot bypass its cache (tmpfs) answers EINVAL; the file
// is then opened buffered, which the caller may log.
file* open_with_fallback(const char* path, int flags)
{
    bool refused = false;
    int fd = open_file(path, flags);
    if (fd < 0 && errno == EINVAL && (flags & O_DIRECT) != 0) {
        refused = true;
        fd = open_file(path, flags & ~O_DIRECT);
    }
    if (fd < 0)
        return nullptr;
    auto* f = new (std::nothrow) file{fd, refused};
    if (f == nullptr) {
        posix::unique_fd(fd).reset();
        errno = ENOMEM;
    }
    return f;
}

} // namespace

file* file_open(const char* path, file_access access)
{
    if (hooks::should_fail(hooks::op::file_open))
        return nullptr;
    file* f = open_with_fallback(path, flags_for(access));
    if (f != nullptr && access == file_access::read_buffered)
        posix_fadvise(f->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return f;
}

bool file_unbuffered_refused(const file* f)
{
    return f->unbuffered_refused;
}

// The descriptor goes even when closing fails, as on Linux close() always
// gives it back.
bool file_close(file* f)
{
    if (f == nullptr) {
        errno = EBADF;
        return false;
    }
    const bool injected = hooks::should_fail(hooks::op::file_close);
    const int saved = errno;
    const bool closed = close(f->fd) == 0;
    delete f;
    if (injected)
        errno = saved;
    return closed && !injected;
}

// SetFilePointer without a high word: the new position must fit in 32 bits
// (0xFFFFFFFF is the failure value) and must not be negative; a failed seek
// leaves the position where it was.
uint32_t file_seek(file* f, int32_t distance, seek_origin origin)
{
    if (hooks::should_fail(hooks::op::file_seek))
        return invalid_position;
    off_t base = 0;
    if (origin == seek_origin::current)
        base = lseek(f->fd, 0, SEEK_CUR);
    else if (origin == seek_origin::end) {
        struct stat info{};
        base = fstat(f->fd, &info) == 0 ? info.st_size : -1;
    }
    if (base < 0)
        return invalid_position;
    const off_t target = base + distance;
    if (target < 0 || target >= static_cast<off_t>(invalid_position)) {
        errno = target < 0 ? EINVAL : EOVERFLOW;
        return invalid_position;
    }
    if (lseek(f->fd, target, SEEK_SET) < 0)
        return invalid_position;
    return static_cast<uint32_t>(target);
}

namespace {

// Reads until count bytes or the end of the file, from the file pointer or,
// with offset, there; *obtained says how many.
bool read_whole(const file* f, const off_t* offset, void* buffer, uint32_t count, uint32_t* obtained)
{
    *obtained = 0;
    if (hooks::should_fail(hooks::op::file_read))
        return false;
    auto* bytes = static_cast<char*>(buffer);
    while (*obtained < count) {
        const uint32_t rest = count - *obtained;
        const ssize_t n = offset != nullptr ? pread(f->fd, bytes + *obtained, rest, *offset + *obtained)
                                            : read(f->fd, bytes + *obtained, rest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *obtained += static_cast<uint32_t>(n);
    }
    return true;
}

} // namespace

bool file_read(file* f, void* buffer, uint32_t count, uint32_t* obtained)
{
    return read_whole(f, nullptr, buffer, count, obtained);
}

bool file_read_at(file* f, uint32_t offset, void* buffer, uint32_t count, uint32_t* obtained)
{
    const off_t at = offset;
    return read_whole(f, &at, buffer, count, obtained);
}

namespace {

// Of count bytes written at the current position, those within the file's
// length.
uint32_t bytes_in_place(const file* f, uint32_t count)
{
    struct stat info{};
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || fstat(f->fd, &info) != 0 || info.st_size <= at)
        return 0;
    return info.st_size - at < off_t(count) ? uint32_t(info.st_size - at) : count;
}

} // namespace

// Writes until count bytes are written or the system refuses; *written says
// how many are.
bool file_write(file* f, const void* buffer, uint32_t count, uint32_t* written)
{
    *written = 0;
    if (hooks::should_fail(hooks::op::file_write))
        return false;
    uint32_t refusal = 0;
    const uint32_t in_place = hooks::disk_limited() ? bytes_in_place(f, count) : 0;
    const uint32_t allowed = hooks::write_allowance(count, in_place, &refusal);
    const auto* bytes = static_cast<const char*>(buffer);
    while (*written < allowed) {
        const ssize_t n = write(f->fd, bytes + *written, allowed - *written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        *written += static_cast<uint32_t>(n);
    }
    if (refusal != 0)
        errno = static_cast<int>(refusal);
    return refusal == 0;
}

bool file_set_end(file* f)
{
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(f->fd, at) == 0;
}

} // namespace plat
