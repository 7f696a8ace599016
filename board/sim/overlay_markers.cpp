#include "board/sim/overlay_markers.h"
#include "clipmaker/jpeg_tables.h"

namespace kdxsim {
namespace {

constexpr uint8_t marker_soi = 0xD8;
constexpr uint8_t marker_eoi = 0xD9;
constexpr uint8_t marker_sos = 0xDA;
constexpr uint8_t marker_dht = 0xC4;

struct image_layout {
    size_t length = 0;      // SOI to EOI; 0 when the image is cut off or broken
    size_t first_scan = 0;  // where the first SOS marker starts; 0 for none
    bool tables_before_scan = false;
};

bool standalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= marker_soi); }

// The first byte after the entropy-coded data that starts at pos: a marker's
// 0xFF (stuffed zeros and restart markers belong to the data), or size.
size_t after_entropy_data(const uint8_t* d, size_t size, size_t pos)
{
    for (; pos + 1 < size; ++pos) {
        if (d[pos] != 0xFF)
            continue;
        const uint8_t next = d[pos + 1];
        if (next != 0 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
            return pos;
    }
    return size;
}

// Walks the segments from SOI to EOI; sizes are checked by subtraction.
image_layout read_layout(const uint8_t* d, size_t size)
{
    image_layout layout;
    if (size < 2 || d[0] != 0xFF || d[1] != marker_soi)
        return layout;
    size_t pos = 2;
    bool tables = false;
    while (pos < size) {
        if (d[pos] != 0xFF)
            return {};
        size_t at = pos;
        while (pos < size && d[pos] == 0xFF)  // fill bytes
            ++pos;
        if (pos >= size)
            return {};
        const uint8_t marker = d[pos++];
        if (marker == marker_eoi) {
            layout.length = pos;
            return layout;
        }
        if (standalone(marker))
            continue;
        if (size - pos < 2)
            return {};
        const size_t length = size_t(d[pos]) << 8 | d[pos + 1];
        if (length < 2 || length > size - pos)
            return {};
        pos += length;
        if (marker == marker_dht)
            tables = true;
        if (marker == marker_sos) {
            if (layout.first_scan == 0) {
                layout.first_scan = at;
                layout.tables_before_scan = tables;
            }
            pos = after_entropy_data(d, size, pos);
        }
    }
    return {};
}

void put_table(std::vector<uint8_t>& out, uint8_t class_and_id, const clipmaker::huffman_spec& table)
{
    out.push_back(class_and_id);
    out.insert(out.end(), table.counts.begin(), table.counts.end());
    out.insert(out.end(), table.symbols, table.symbols + table.symbol_count);
}

// A DHT segment of the four standard tables: DC and AC, luminance (0) and chrominance (1).
std::vector<uint8_t> standard_tables_segment()
{
    std::vector<uint8_t> segment(4);
    put_table(segment, 0x00, clipmaker::dc_luma_huffman);
    put_table(segment, 0x10, clipmaker::ac_luma_huffman);
    put_table(segment, 0x01, clipmaker::dc_chroma_huffman);
    put_table(segment, 0x11, clipmaker::ac_chroma_huffman);
    const size_t length = segment.size() - 2;  // counts itself, not the marker
    segment[0] = 0xFF;
    segment[1] = marker_dht;
    segment[2] = uint8_t(length >> 8);
    segment[3] = uint8_t(length);
    return segment;
}

} // namespace

size_t image_length(const uint8_t* data, size_t size)
{
    return read_layout(data, size).length;
}

bool has_huffman_tables(const uint8_t* image, size_t size)
{
    return read_layout(image, size).tables_before_scan;
}

std::vector<uint8_t> with_standard_huffman_tables(const uint8_t* image, size_t size)
{
    std::vector<uint8_t> out(image, image + size);
    const size_t scan = read_layout(image, size).first_scan;
    if (scan == 0)
        return out;
    static const std::vector<uint8_t> tables = standard_tables_segment();
    out.insert(out.begin() + ptrdiff_t(scan), tables.begin(), tables.end());
    return out;
}

} // namespace kdxsim
