#include "media/os_file.h"

#include "frame/errors.h"
#include "media/file_memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Small enough that the records of a whole prepared play list, each with
// its file open, do not add up to much; large enough that an index walk of
// 16-byte reads costs one system call per thousand entries.
constexpr uint32_t read_ahead_size = 16 * 1024;

// The system's file pointer stands at window_pos + window_len; the caller's
// position is window_pos + cursor. With an empty window both are the same.
// The buffer is allocated at the first read that goes through it; without
// memory for it every read goes to the system directly.
class OSFile final : public FileSource {
public:
    explicit OSFile(bool read_ahead) : read_ahead_(read_ahead) {}
    ~OSFile() override { FileMemoryFree(buffer_); }
    OSFile(const OSFile&) = delete;
    OSFile& operator=(const OSFile&) = delete;

    // Only the file layer's own memory, which answers null.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return FileMemoryAlloc(size); }
    static void operator delete(void* p) noexcept { FileMemoryFree(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { FileMemoryFree(p); }

    void attach(plat::file* f) { file_ = f; }

    uint32_t seek(int32_t distance, plat::seek_origin origin, uint32_t* error) override
    {
        if (const auto inside = seek_inside_window(distance, origin))
            return *inside;
        if (!sync_system_pointer(error))
            return plat::invalid_position;
        const uint32_t pos = plat::file_seek(file_, distance, origin);
        if (pos == plat::invalid_position)
            *error = plat::last_error();
        else
            window_pos_ = pos;
        return pos;
    }

    bool read(void* buffer, uint32_t count, uint32_t* obtained, uint32_t* error) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        uint32_t done = take_from_window(out, count);
        while (done < count) {
            const uint32_t rest = count - done;
            uint32_t got = 0;
            // Large reads go straight to the caller's buffer.
            const bool direct = rest >= read_ahead_size || !have_buffer();
            const bool ok = direct ? read_direct(out + done, rest, &got) : refill(&got);
            if (!ok) {
                *error = plat::last_error();
                *obtained = done;
                forget_window();
                return false;
            }
            if (got == 0)
                break;
            done += direct ? got : take_from_window(out + done, rest);
        }
        *obtained = done;
        return true;
    }

    // Straight to the system, past the read-ahead window: a seek comes
    // before the next sequential read (the window is gone then).
    bool read_at(uint32_t pos, void* buffer, uint32_t count, uint32_t* obtained, uint32_t* error) override
    {
        if (plat::file_read_at(file_, pos, buffer, count, obtained))
            return true;
        *error = plat::last_error();
        return false;
    }

    bool close(uint32_t* error) override
    {
        const bool ok = plat::file_close(file_);
        if (!ok)
            *error = plat::last_error();
        return ok;
    }

private:
    // A seek from the start or from the caller's position that lands inside
    // the window moves the cursor only.
    std::optional<uint32_t> seek_inside_window(int32_t distance, plat::seek_origin origin)
    {
        if (window_len_ == 0 || origin == plat::seek_origin::end)
            return std::nullopt;
        const int64_t base = origin == plat::seek_origin::begin ? 0 : int64_t{window_pos_} + cursor_;
        const int64_t target = base + distance;
        if (target < window_pos_ || target > int64_t{window_pos_} + window_len_)
            return std::nullopt;
        cursor_ = static_cast<uint32_t>(target - window_pos_);
        return static_cast<uint32_t>(target);
    }

    // Moves the system's pointer back to the caller's position and drops the window.
    bool sync_system_pointer(uint32_t* error)
    {
        const uint32_t unread = window_len_ - cursor_;
        window_pos_ += cursor_;
        window_len_ = cursor_ = 0;
        if (unread == 0)
            return true;
        if (plat::file_seek(file_, -static_cast<int32_t>(unread), plat::seek_origin::current) != plat::invalid_position)
            return true;
        *error = plat::last_error();
        return false;
    }

    // After a failed read the system's pointer is wherever the system left it.
    void forget_window()
    {
        window_len_ = cursor_ = 0;
        const uint32_t pos = plat::file_seek(file_, 0, plat::seek_origin::current);
        if (pos != plat::invalid_position)
            window_pos_ = pos;
    }

    // Called with the window used up.
    bool read_direct(uint8_t* out, uint32_t count, uint32_t* got)
    {
        window_pos_ += window_len_;
        window_len_ = cursor_ = 0;
        if (!plat::file_read(file_, out, count, got))
            return false;
        window_pos_ += *got;
        return true;
    }

    // Tried once: a file that got no buffer reads directly from then on.
    bool have_buffer()
    {
        if (read_ahead_ && !buffer_) {
            buffer_ = static_cast<uint8_t*>(FileMemoryAlloc(read_ahead_size));
            read_ahead_ = buffer_ != nullptr;
        }
        return read_ahead_;
    }

    bool refill(uint32_t* got)
    {
        window_pos_ += window_len_;
        window_len_ = cursor_ = 0;
        if (!plat::file_read(file_, buffer_, read_ahead_size, got))
            return false;
        window_len_ = *got;
        return true;
    }

    uint32_t take_from_window(uint8_t* out, uint32_t count)
    {
        const uint32_t n = std::min(count, window_len_ - cursor_);
        if (n == 0)
            return 0;
        std::memcpy(out, buffer_ + cursor_, n);
        cursor_ += n;
        return n;
    }

    plat::file* file_ = nullptr;
    bool read_ahead_;
    uint8_t* buffer_ = nullptr;
    uint32_t window_pos_ = 0;
    uint32_t window_len_ = 0;
    uint32_t cursor_ = 0;
};

} // namespace

FileSource* OpenOSFile(const char* path, bool unbuffered, bool* no_memory)
{
    // The memory first, so that running out of it leaves no file to close.
    auto* source = new (std::nothrow) OSFile(!unbuffered);
    *no_memory = source == nullptr;
    if (source == nullptr)
        return nullptr;
    const auto access = unbuffered ? plat::file_access::read_unbuffered : plat::file_access::read_buffered;
    plat::file* f = plat::file_open(path, access);
    if (f == nullptr) {
        const uint32_t error = plat::last_error();
        delete source;
        plat::set_last_error(error);
        return nullptr;
    }
    if (unbuffered && plat::file_unbuffered_refused(f))
        DebugLog("FileOpen: unbuffered reading refused by the file system, reading buffered: %s", path);
    source->attach(f);
    return source;
}
