#include "clipmaker/picture.h"

#include <algorithm>
#include <cstddef>

namespace clipmaker {

ycbcr422 make_picture(uint32_t width, uint32_t height)
{
    ycbcr422 p;
    p.width = width;
    p.height = height;
    p.y.assign(size_t{width} * height, 16);
    p.cb.assign(size_t{p.chroma_width()} * height, 128);
    p.cr.assign(size_t{p.chroma_width()} * height, 128);
    return p;
}

namespace {

void copy_rows(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, uint32_t row_bytes,
               uint32_t rows, uint32_t parity)
{
    for (uint32_t r = 0; r < rows; ++r) {
        auto src = from.begin() + ptrdiff_t(size_t{2 * r + parity} * row_bytes);
        std::copy(src, src + row_bytes, to.begin() + ptrdiff_t(size_t{r} * row_bytes));
    }
}

} // namespace

ycbcr422 field_rows(const ycbcr422& frame, uint32_t parity)
{
    uint32_t rows = (frame.height + 1 - parity) / 2;
    ycbcr422 field = make_picture(frame.width, rows);
    copy_rows(frame.y, field.y, frame.width, rows, parity);
    copy_rows(frame.cb, field.cb, frame.chroma_width(), rows, parity);
    copy_rows(frame.cr, field.cr, frame.chroma_width(), rows, parity);
    return field;
}

} // namespace clipmaker
