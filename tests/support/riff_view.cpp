#include "support/riff_view.h"

#include "support/programs.h"

#include <cstring>

namespace clip_test {

riff_view::riff_view(const std::string& path)
{
    const std::string file = vadiru_test::read_file(path);
    bytes_.resize(file.size());
    std::memcpy(bytes_.data(), file.data(), file.size());
}

uint16_t riff_view::u16(uint32_t at) const
{
    return at + 2 <= bytes_.size() ? uint16_t(bytes_[at] | bytes_[at + 1] << 8) : 0;
}

uint32_t riff_view::u32(uint32_t at) const
{
    return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16;
}

std::string riff_view::fourcc(uint32_t at) const
{
    return at + 4 <= bytes_.size() ? std::string(bytes_.begin() + at, bytes_.begin() + at + 4) : "";
}

riff_chunk riff_view::chunk_at(uint32_t at) const
{
    return {fourcc(at), at, u32(at + 4)};
}

std::vector<riff_chunk> riff_view::chunks(uint32_t from, uint32_t end) const
{
    std::vector<riff_chunk> out;
    for (uint32_t at = from; at + 8 <= end && at + 8 <= bytes_.size();) {
        out.push_back(chunk_at(at));
        if (out.back().end() <= at)
            break; // a size that wraps around
        at = out.back().end();
    }
    return out;
}

} // namespace clip_test
