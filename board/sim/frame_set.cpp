#include "board/sim/frame_set.h"

#include <cstring>
#include <string>

namespace kdxsim {
namespace {

// Each field of a clip maker frame: SOI, the APP0 "AVI1" segment (bytes 12..15
// and 16..19 the field's size, big-endian), then the COM segment.
constexpr size_t comment_at = 20;
constexpr size_t field_size_at = 12;

uint32_t get_be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void put_be32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

struct field_span {
    size_t start;
    size_t size;
    size_t comment_size;  // the COM segment's length field: 2 + its text
};

// The fields of frame, or none when its layout is another.
std::vector<field_span> fields_of(const std::vector<uint8_t>& frame)
{
    std::vector<field_span> fields;
    for (size_t at = 0; at < frame.size();) {
        const uint8_t* f = frame.data() + at;
        if (frame.size() - at < comment_at + 4 || f[comment_at] != 0xFF || f[comment_at + 1] != 0xFE)
            return {};
        size_t size = get_be32(f + field_size_at);
        size_t comment_size = size_t(f[comment_at + 2]) << 8 | f[comment_at + 3];
        if (size > frame.size() - at || comment_at + 2 + comment_size > size || comment_size < 2)
            return {};
        fields.push_back({at, size, comment_size});
        at += size;
    }
    return fields;
}

constexpr size_t segment_head = 4;    // FF FE and the length
constexpr size_t segment_max = 65537; // head and 65 533 bytes

// Comment segments of zeros, bytes in all (less up to 3 that fit no head).
std::vector<uint8_t> padding_segments(size_t bytes)
{
    std::vector<uint8_t> out;
    while (bytes >= segment_head) {
        size_t n = bytes < segment_max ? bytes : segment_max;
        if (bytes - n != 0 && bytes - n < segment_head)
            n -= segment_head;
        const size_t length = n - 2;
        out.insert(out.end(), {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length)});
        out.resize(out.size() + n - segment_head, 0);
        bytes -= n;
    }
    return out;
}

// The frame grown to about bytes, each field by its share, behind its COM
// segment.
std::vector<uint8_t> padded(const std::vector<uint8_t>& frame, size_t bytes)
{
    const std::vector<field_span> fields = fields_of(frame);
    if (fields.empty() || bytes <= frame.size())
        return frame;
    std::vector<uint8_t> out;
    const size_t extra = bytes - frame.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        const field_span& f = fields[i];
        const size_t share = extra / fields.size() + (i + 1 == fields.size() ? extra % fields.size() : 0);
        const std::vector<uint8_t> pad = padding_segments(share);
        const size_t split = comment_at + 2 + f.comment_size;
        const size_t at = out.size();
        out.insert(out.end(), frame.begin() + f.start, frame.begin() + f.start + split);
        out.insert(out.end(), pad.begin(), pad.end());
        out.insert(out.end(), frame.begin() + f.start + split, frame.begin() + f.start + f.size);
        put_be32(out.data() + at + field_size_at, uint32_t(f.size + pad.size()));
        put_be32(out.data() + at + field_size_at + 4, uint32_t(f.size + pad.size()));
    }
    return out;
}

} // namespace

void frame_set::pad_to(uint32_t bytes)
{
    if (bytes != padded_to_) {
        padded_to_ = bytes;
        frames_.assign(set_size, {});
    }
}

bool frame_set::same_form(const clipmaker::frame_spec& a, const clipmaker::frame_spec& b)
{
    return a.width == b.width && a.height == b.height && a.polarity == b.polarity && a.quality == b.quality;
}

const std::vector<uint8_t>* frame_set::find(const clipmaker::frame_spec& form, uint32_t number)
{
    if (!same_form(form, form_)) {
        form_ = form;
        frames_.assign(set_size, {});
    }
    const std::vector<uint8_t>& frame = frames_[number % set_size];
    return frame.empty() ? nullptr : &frame;
}

void frame_set::keep(const clipmaker::frame_spec& form, uint32_t number, std::vector<uint8_t> frame)
{
    if (same_form(form, form_) && !frames_.empty())
        frames_[number % set_size] = padded_to_ != 0 ? padded(frame, padded_to_) : std::move(frame);
}

size_t renumber_frame(const std::vector<uint8_t>& frame, uint32_t number, uint8_t* out, size_t capacity)
{
    std::vector<field_span> fields = fields_of(frame);
    if (fields.empty())
        return 0;
    const std::string text = "vaDiru frame " + std::to_string(number);
    const size_t comment_size = 2 + text.size();
    size_t total = 0;
    for (const field_span& f : fields)
        total += f.size - f.comment_size + comment_size;
    if (total > capacity)
        return total;
    for (const field_span& f : fields) {
        const uint8_t* in = frame.data() + f.start;
        const size_t rest = comment_at + 2 + f.comment_size;
        const size_t size = f.size - f.comment_size + comment_size;
        std::memcpy(out, in, comment_at + 2);
        out[comment_at + 2] = uint8_t(comment_size >> 8);
        out[comment_at + 3] = uint8_t(comment_size);
        std::memcpy(out + comment_at + 4, text.data(), text.size());
        std::memcpy(out + comment_at + 2 + comment_size, in + rest, f.size - rest);
        put_be32(out + field_size_at, uint32_t(size));
        put_be32(out + field_size_at + 4, uint32_t(size));
        out += size;
    }
    return total;
}

} // namespace kdxsim
