// The marker structure of the JPEG images in a frame: where one image ends,
// so that the two fields of an interlaced frame can be decoded one by one,
// and the standard Huffman tables put into an image that has none (Motion-JPEG
// writers may leave them out; decoders then use these).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxsim {

// The length of the image at data, SOI to EOI; 0 when no whole image is there.
size_t image_length(const uint8_t* data, size_t size);

// True when the image defines a Huffman table before its first scan.
bool has_huffman_tables(const uint8_t* image, size_t size);

// The image with a DHT segment of the standard tables put in before its first
// scan; the image as it is when no scan is found.
std::vector<uint8_t> with_standard_huffman_tables(const uint8_t* image, size_t size);

} // namespace kdxsim
