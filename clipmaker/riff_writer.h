// Writing RIFF files (AVI, WAV): little-endian fields, word-padded chunks,
// lists whose sizes are filled in when they are closed. The first failure is
// kept and reported by finish(); later calls do nothing.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace clipmaker {

// Little-endian fields for a chunk's content.
class le_bytes {
public:
    le_bytes& u16(uint32_t v);
    le_bytes& u32(uint32_t v);
    le_bytes& fourcc(const char* id);
    le_bytes& zeros(size_t count);
    le_bytes& append(const std::vector<uint8_t>& data);
    // A chunk: 'id', size, data, a pad byte when the size is odd.
    le_bytes& chunk(const char* id, const std::vector<uint8_t>& data);
    // A list: 'LIST', size, 'type', content.
    le_bytes& list(const char* type, const std::vector<uint8_t>& content);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A RIFF file holds at most 4 GiB: every position and size is 32 bits.
constexpr uint64_t riff_limit = 0xFFFFFFFFu;

class riff_writer {
public:
    // Creates or truncates the file.
    bool open(const std::string& path, std::string* error);

    uint64_t position() const { return position_; }

    // 'id' and a size that end_chunk fills in; returns where the size lies.
    uint64_t begin_chunk(const char* id);
    // Fills in the size from the bytes written since, and pads to a word.
    void end_chunk(uint64_t size_at);
    // 'RIFF' or 'LIST', its size, 'type'; closed with end_chunk.
    uint64_t begin_list(const char* id, const char* type);
    // 'id', size, data and a pad byte when the size is odd; returns where 'id' lies.
    uint64_t chunk(const char* id, const std::vector<uint8_t>& data);
    // Raw bytes at the current position.
    void write(const std::vector<uint8_t>& data);
    // Overwrites bytes written before, then returns to the end.
    void overwrite(uint64_t at, const std::vector<uint8_t>& data);

    bool failed() const { return !error_.empty(); }
    // Closes the file; false with the first failure's description.
    bool finish(std::string* error);
    // Closes and deletes the file after a failure elsewhere.
    void discard();

private:
    void fail(const std::string& what);

    std::string path_;
    std::ofstream out_;
    uint64_t position_ = 0;
    std::string error_;
};

} // namespace clipmaker
