#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>

namespace plat {

struct file {
    HANDLE handle;
};

namespace {

HANDLE create(const char* path, file_access access)
{
    switch (access) {
    case file_access::read_buffered:
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    case file_access::read_unbuffered:
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING,
                           nullptr);
    case file_access::write_unbuffered:
        return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_NO_BUFFERING, nullptr);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
}

} // namespace

file* file_open(const char* path, file_access access)
{
    if (hooks::should_fail(hooks::op::file_open))
        return nullptr;
    HANDLE handle = create(path, access);
    return win32::wrap_handle<file>(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Windows always honours FILE_FLAG_NO_BUFFERING (Wine accepts and ignores it).
bool file_unbuffered_refused(const file*) { return false; }

// The record goes in every case: a handle whose close failed is not usable.
bool file_close(file* f)
{
    if (f == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const bool injected = hooks::should_fail(hooks::op::file_close);
    const DWORD error = GetLastError();
    const bool closed = CloseHandle(f->handle) != FALSE;
    delete f;
    if (injected)
        SetLastError(error);
    return closed && !injected;
}

// SetFilePointer without a high word, except that a position that does not
// fit below 0xFFFFFFFF (the failure value) fails and leaves the pointer
// where it was; Windows would move to 0xFFFFFFFF, Wine even past 4 GiB.
uint32_t file_seek(file* f, int32_t distance, seek_origin origin)
{
    if (hooks::should_fail(hooks::op::file_seek))
        return invalid_position;
    LARGE_INTEGER start{}, target{}, moved{};
    target.QuadPart = distance;
    if (!SetFilePointerEx(f->handle, LARGE_INTEGER{}, &start, FILE_CURRENT) ||
        !SetFilePointerEx(f->handle, target, &moved, static_cast<DWORD>(origin)))
        return invalid_position;
    if (moved.QuadPart < invalid_position)
        return static_cast<uint32_t>(moved.QuadPart);
    SetFilePointerEx(f->handle, start, nullptr, FILE_BEGIN);
    SetLastError(ERROR_INVALID_PARAMETER);
    return invalid_position;
}

bool file_read(file* f, void* buffer, uint32_t count, uint32_t* obtained)
{
    DWORD got = 0;
    const bool ok = !hooks::should_fail(hooks::op::file_read) && ReadFile(f->handle, buffer, count, &got, nullptr);
    *obtained = got;
    return ok;
}

// A synchronous handle reads at the OVERLAPPED's offset and answers the
// file's end with ERROR_HANDLE_EOF, which is no failure here.
bool file_read_at(file* f, uint32_t offset, void* buffer, uint32_t count, uint32_t* obtained)
{
    *obtained = 0;
    if (hooks::should_fail(hooks::op::file_read))
        return false;
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD got = 0;
    const bool ok = ReadFile(f->handle, buffer, count, &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
    *obtained = got;
    return ok;
}

namespace {

// Of count bytes written at the current position, those within the file's
// length.
uint32_t bytes_in_place(const file* f, uint32_t count)
{
    LARGE_INTEGER at{}, size{};
    if (!SetFilePointerEx(f->handle, LARGE_INTEGER{}, &at, FILE_CURRENT) || !GetFileSizeEx(f->handle, &size) ||
        size.QuadPart <= at.QuadPart)
        return 0;
    return size.QuadPart - at.QuadPart < count ? static_cast<uint32_t>(size.QuadPart - at.QuadPart) : count;
}

} // namespace

bool file_write(file* f, const void* buffer, uint32_t count, uint32_t* written)
{
    *written = 0;
    if (hooks::should_fail(hooks::op::file_write))
        return false;
    uint32_t refusal = 0;
    const uint32_t in_place = hooks::disk_limited() ? bytes_in_place(f, count) : 0;
    const uint32_t allowed = hooks::write_allowance(count, in_place, &refusal);
    DWORD put = 0;
    const bool ok = allowed == 0 || WriteFile(f->handle, buffer, allowed, &put, nullptr);
    *written = put;
    if (ok && refusal != 0)
        SetLastError(refusal);
    return ok && refusal == 0;
}

bool file_set_end(file* f)
{
    return SetEndOfFile(f->handle) != FALSE;
}

} // namespace plat
