#include "clipmaker/riff_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace clipmaker {

le_bytes& le_bytes::u16(uint32_t v)
{
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
    return *this;
}

le_bytes& le_bytes::u32(uint32_t v)
{
    return u16(v & 0xFFFF).u16(v >> 16);
}

le_bytes& le_bytes::fourcc(const char* id)
{
    bytes_.insert(bytes_.end(), id, id + 4);
    return *this;
}

le_bytes& le_bytes::zeros(size_t count)
{
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

le_bytes& le_bytes::append(const std::vector<uint8_t>& data)
{
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

le_bytes& le_bytes::chunk(const char* id, const std::vector<uint8_t>& data)
{
    fourcc(id).u32(uint32_t(data.size())).append(data);
    return zeros(data.size() % 2);
}

le_bytes& le_bytes::list(const char* type, const std::vector<uint8_t>& content)
{
    return fourcc("LIST").u32(uint32_t(content.size() + 4)).fourcc(type).append(content);
}

bool riff_writer::open(const std::string& path, std::string* error)
{
    path_ = path;
    errno = 0;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        fail("cannot create the file");
        *error = error_;
        return false;
    }
    return true;
}

void riff_writer::fail(const std::string& what)
{
    if (!error_.empty())
        return;
    error_ = path_ + ": " + what;
    if (errno != 0)
        error_ += std::string(" (") + std::strerror(errno) + ")";
}

void riff_writer::write(const std::vector<uint8_t>& data)
{
    if (failed())
        return;
    if (data.size() > riff_limit - position_) {
        errno = 0;
        fail("the file would grow beyond 4 GiB, the most a RIFF file can hold");
        return;
    }
    errno = 0;
    out_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out_)
        fail("write failed");
    position_ += data.size();
}

void riff_writer::overwrite(uint64_t at, const std::vector<uint8_t>& data)
{
    if (failed())
        return;
    errno = 0;
    out_.seekp(std::streamoff(at));
    out_.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    out_.seekp(std::streamoff(position_));
    if (!out_)
        fail("write failed");
}

uint64_t riff_writer::begin_chunk(const char* id)
{
    uint64_t size_at = position_ + 4;
    write(le_bytes().fourcc(id).u32(0).bytes());
    return size_at;
}

void riff_writer::end_chunk(uint64_t size_at)
{
    uint64_t size = position_ - size_at - 4;
    overwrite(size_at, le_bytes().u32(uint32_t(size)).bytes());
    write(std::vector<uint8_t>(size % 2, 0));
}

uint64_t riff_writer::begin_list(const char* id, const char* type)
{
    uint64_t size_at = begin_chunk(id);
    write(le_bytes().fourcc(type).bytes());
    return size_at;
}

uint64_t riff_writer::chunk(const char* id, const std::vector<uint8_t>& data)
{
    uint64_t at = position_;
    write(le_bytes().fourcc(id).u32(uint32_t(data.size())).bytes());
    write(data);
    write(std::vector<uint8_t>(data.size() % 2, 0));
    return at;
}

bool riff_writer::finish(std::string* error)
{
    errno = 0;
    out_.close();
    if (!out_)
        fail("closing failed");
    if (!failed())
        return true;
    *error = error_;
    return false;
}

void riff_writer::discard()
{
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace clipmaker
