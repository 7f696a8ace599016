#include "tools/avi_repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t header_area = 4096;

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t u16be(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// Little-endian fields written in place, and a chunk's id.
void put_le(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

void put_u32(uint8_t* at, uint32_t value)
{
    put_le(at, value, 4);
}

void put_u16(uint8_t* at, uint16_t value)
{
    put_le(at, value, 2);
}

constexpr uint32_t fourcc(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

struct kept_chunk {
    uint32_t id, pos, length;
};

struct scan {
    std::vector<kept_chunk> chunks;
    uint64_t movi_end = header_area; // behind the last whole chunk
    uint32_t largest_frame = 0, largest_sound = 0;
};

bool is_video(uint32_t id)
{
    return (id & 0x00FF00FF) == 0x00640030;
}

bool is_sound(uint32_t id)
{
    return (id & 0xFFFF00FF) == 0x62770030;
}

// Walks the chunks behind the header area while they lie whole in the file.
scan walk(std::ifstream& f, uint64_t size, repair_result* r)
{
    scan s;
    uint64_t pos = header_area;
    uint8_t head[8];
    while (pos + 8 <= size && f.seekg(std::streamoff(pos)) && f.read(reinterpret_cast<char*>(head), 8)) {
        const uint32_t id = u32(head), length = u32(head + 4);
        const uint64_t end = pos + 8 + length + (length & 1);
        const bool known = is_video(id) || is_sound(id) || id == fourcc("JUNK");
        if (!known || end > size)
            break;
        if (is_video(id) || is_sound(id))
            s.chunks.push_back({id, uint32_t(pos), length});
        if (is_video(id)) {
            ++r->frames;
            r->dropped += length == 0;
            s.largest_frame = std::max(s.largest_frame, length);
        } else if (is_sound(id)) {
            ++r->sound_chunks;
            r->sound_bytes += length;
            s.largest_sound = std::max(s.largest_sound, length);
        }
        s.movi_end = end;
        pos = end;
    }
    r->cut_bytes = size - s.movi_end;
    return s;
}

// Frame size and fields from the first whole frame: the AVI1 marker's
// polarity says whether it holds two field images, the SOF marker their size.
bool frame_geometry(std::ifstream& f, const scan& s, repair_result* r)
{
    for (const kept_chunk& c : s.chunks) {
        if (!is_video(c.id) || c.length < 16)
            continue;
        std::vector<uint8_t> data(std::min<uint32_t>(c.length, 65536));
        f.clear();
        if (!f.seekg(c.pos + 8) || !f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
            return false;
        const bool fields = data[2] == 0xFF && data[3] == 0xE0 && std::memcmp(&data[6], "AVI1", 4) == 0 && data[10] != 0;
        for (size_t i = 2; i + 9 < data.size();) {
            if (data[i] != 0xFF)
                return false;
            const uint8_t marker = data[i + 1];
            if (marker == 0xC0 || marker == 0xC1) {
                r->height = u16be(&data[i + 5]) * (fields ? 2u : 1u);
                r->width = u16be(&data[i + 7]);
                return true;
            }
            i += 2 + u16be(&data[i + 2]);
        }
        return false;
    }
    return false;
}

// The sample rate whose sound per frame divides the largest sound chunk
// (sound comes in blocks of whole frames). Where two fit (a block of 2k
// frames at 22050 Hz is one of k at 44100 Hz), the one whose block is
// nearest to the frames per chunk, the sound being about a block behind the
// video when the file was cut. Only a file cut before it was first finished
// needs this: later ones hold the rate in their header.
uint32_t guess_sample_rate(const scan& s, const repair_result& r)
{
    const double frames_per_chunk = r.frames / (r.sound_chunks + 0.5);
    uint32_t best = 0;
    double best_distance = 0;
    for (uint32_t rate : {48000u, 44100u, 22050u}) {
        const double per_frame = 4.0 * rate * r.micro_sec_per_frame / 1e6;
        const double k = s.largest_sound / per_frame;
        const bool whole = k >= 0.5 && std::abs(k - std::round(k)) * per_frame <= 4.0 * std::round(k) + 4.0;
        const double distance = std::abs(std::log(k / frames_per_chunk)) + (whole ? 0.0 : 100.0);
        if (best == 0 || distance < best_distance)
            best = rate, best_distance = distance;
    }
    return best;
}

// A file cut before it was first finished holds only the fixed header
// fields: the standard follows from the frame height, the sample rate from
// the sound chunks.
void stream_timing(const uint8_t* h, bool audio, const scan& s, repair_result* r)
{
    r->micro_sec_per_frame = u32(h + 32);
    r->sample_rate = audio ? u32(h + 264) : 0;
    if (r->micro_sec_per_frame == 0)
        r->micro_sec_per_frame = r->height == 576 || r->height == 288 ? 40000 : 33367;
    if (audio && r->sample_rate == 0 && r->sound_chunks != 0)
        r->sample_rate = guess_sample_rate(s, *r);
}

uint32_t suggested(uint32_t largest)
{
    return largest / 4096 * 4096 + 4096;
}

// The header fields a finished capture file has.
void fill_header(uint8_t* h, bool audio, const scan& s, const repair_result& r, uint32_t idx1_pos, uint32_t index_bytes)
{
    const uint32_t video_buffer = suggested(s.largest_frame);
    const uint32_t per_second = uint32_t(1e6 / r.micro_sec_per_frame + 0.5);
    put_u32(h + 4, idx1_pos + 8 + index_bytes - 8);
    put_u32(h + 16, audio ? 308 : 200);
    put_u32(h + 32, r.micro_sec_per_frame);
    put_u32(h + 36, s.largest_frame * per_second);
    put_u32(h + 44, audio ? 0x10110 : 0x10010);
    put_u32(h + 48, r.frames);
    put_u32(h + 56, audio ? 2 : 1);
    put_u32(h + 60, audio ? 0 : video_buffer);
    put_u32(h + 64, r.width);
    put_u32(h + 68, r.height);
    put_u32(h + 92, 124);
    put_u32(h + 108, fourcc("vids"));
    put_u32(h + 112, fourcc("MJPG"));
    put_u32(h + 128, r.micro_sec_per_frame);
    put_u32(h + 132, 1000000);
    put_u32(h + 140, r.frames);
    put_u32(h + 144, video_buffer);
    put_u32(h + 148, 0xFFFFFFFF);
    put_u32(h + 180, 40);
    put_u32(h + 184, r.width);
    put_u32(h + 188, r.height);
    put_u16(h + 192, 1);
    put_u16(h + 194, 24);
    put_u32(h + 196, fourcc("MJPG"));
    put_u32(h + 200, video_buffer);
    if (audio) {
        put_u32(h + 224, 100);
        put_u32(h + 240, fourcc("auds"));
        put_u32(h + 260, 1);
        put_u32(h + 264, r.sample_rate);
        put_u32(h + 272, uint32_t(r.sound_bytes / 4));
        put_u32(h + 276, suggested(s.largest_sound));
        put_u32(h + 280, 0xFFFFFFFF);
        put_u32(h + 284, 4);
        put_u16(h + 312, 1);
        put_u16(h + 314, 2);
        put_u32(h + 316, r.sample_rate);
        put_u32(h + 320, r.sample_rate * 4);
        put_u16(h + 324, 4);
        put_u16(h + 326, 16);
    }
    put_u32(h + 4088, idx1_pos - 4092);
}

bool copy_range(std::ifstream& in, std::ofstream& out, uint64_t from, uint64_t to)
{
    std::vector<char> buffer(1 << 20);
    in.clear();
    in.seekg(std::streamoff(from));
    for (uint64_t at = from; at < to;) {
        const auto n = std::streamsize(std::min<uint64_t>(buffer.size(), to - at));
        if (!in.read(buffer.data(), n) || !out.write(buffer.data(), n))
            return false;
        at += uint64_t(n);
    }
    return true;
}

} // namespace

bool repair_capture_file(const std::string& in_path, const std::string& out_path, repair_result* r, std::string* error)
{
    std::ifstream in(in_path, std::ios::binary);
    if (!in)
        return *error = "cannot be opened for reading", false;
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(in.tellg());
    std::vector<uint8_t> h(header_area);
    in.seekg(0);
    if (size < header_area || !in.read(reinterpret_cast<char*>(h.data()), header_area) ||
        u32(&h[0]) != fourcc("RIFF") || u32(&h[8]) != fourcc("AVI ") || u32(&h[4084]) != fourcc("LIST") ||
        u32(&h[4092]) != fourcc("movi"))
        return *error = "not a capture file (no 4096-byte header area ending in the movi list)", false;
    const scan s = walk(in, size, r);
    // The audio/video layout's second stream list; without a whole sound
    // chunk the file is mended as video only, its place junk.
    const bool audio = u32(&h[220]) == fourcc("LIST") && r->sound_chunks != 0;
    if (!audio) {
        put_u32(&h[220], fourcc("JUNK"));
        put_u32(&h[224], 4084 - 228);
        std::fill(h.begin() + 228, h.begin() + 4084, uint8_t(0));
    }
    if (r->frames == r->dropped || !frame_geometry(in, s, r))
        return *error = "no whole frame found: nothing to recover", false;
    stream_timing(h.data(), audio, s, r);
    std::vector<uint8_t> index(8 + 16 * s.chunks.size());
    put_u32(&index[0], fourcc("idx1"));
    put_u32(&index[4], uint32_t(16 * s.chunks.size()));
    for (size_t i = 0; i < s.chunks.size(); ++i) {
        uint8_t* e = &index[8 + 16 * i];
        put_u32(e, s.chunks[i].id);
        put_u32(e + 4, is_video(s.chunks[i].id) ? 0x10 : 0);
        put_u32(e + 8, s.chunks[i].pos);
        put_u32(e + 12, s.chunks[i].length);
    }
    fill_header(h.data(), audio, s, *r, uint32_t(s.movi_end), uint32_t(index.size() - 8));
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(h.data()), header_area) ||
        !copy_range(in, out, header_area, s.movi_end) ||
        !out.write(reinterpret_cast<const char*>(index.data()), std::streamsize(index.size())) || !out.flush())
        return *error = "the repaired copy could not be written", false;
    return true;
}
