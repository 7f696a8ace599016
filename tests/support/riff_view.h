// A minimal RIFF reader for checking written clips, independent of the
// library's own AVI reader: the whole file in memory, chunks by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clip_test {

struct riff_chunk {
    std::string id;
    uint32_t at = 0;   // position of the id
    uint32_t size = 0; // declared size of the data
    uint32_t data() const { return at + 8; }
    uint32_t end() const { return data() + size + size % 2; } // padded to a word
};

class riff_view {
public:
    explicit riff_view(const std::string& path);
    bool loaded() const { return !bytes_.empty(); }
    size_t size() const { return bytes_.size(); }

    uint32_t u32(uint32_t at) const;
    uint16_t u16(uint32_t at) const;
    std::string fourcc(uint32_t at) const;
    const uint8_t* bytes(uint32_t at) const { return bytes_.data() + at; }
    riff_chunk chunk_at(uint32_t at) const;
    // The chunks from `from` up to `end`, one after the other.
    std::vector<riff_chunk> chunks(uint32_t from, uint32_t end) const;

private:
    std::vector<uint8_t> bytes_;
};

} // namespace clip_test
