// The overlay's picture of a frame, on the decoder each build has: fields
// found by their markers and woven, Motion-JPEG images without Huffman
// tables given the standard ones, broken frames refused.
#include "board/sim/overlay_markers.h"
#include "board/sim/overlay_picture.h"
#include "clipmaker/mjpeg_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kdxsim::rgb_picture;

std::vector<uint8_t> frame(int polarity, uint32_t number = 7)
{
    return clipmaker::make_mjpeg_frame({64, 48, number, polarity, 75});
}

rgb_picture picture_of(const std::vector<uint8_t>& bytes)
{
    rgb_picture picture;
    EXPECT_TRUE(kdxsim::decode_picture(bytes.data(), bytes.size(), &picture));
    return picture;
}

// Every DHT segment before the first scan of each image taken out, as some
// Motion-JPEG writers store their frames.
std::vector<uint8_t> without_huffman_tables(std::vector<uint8_t> bytes)
{
    const uint8_t dht[] = {0xFF, 0xC4};
    const uint8_t sos[] = {0xFF, 0xDA};
    for (size_t from = 0; from < bytes.size();) {
        const auto scan = std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), sos, sos + 2);
        const auto table = std::search(bytes.begin() + ptrdiff_t(from), scan, dht, dht + 2);
        if (table == scan) {  // none left in this image: on to the next one
            const size_t image = kdxsim::image_length(bytes.data() + from, bytes.size() - from);
            if (image == 0)
                break;
            from += image;
            continue;
        }
        if (bytes.end() - table < 4)
            break;
        const size_t length = size_t(table[2]) << 8 | table[3];
        bytes.erase(table, table + std::min(bytes.end() - table, 2 + ptrdiff_t(length)));
    }
    return bytes;
}

TEST(OverlayPicture, AnInterlacedFrameIsTwoImagesWovenIntoOne)
{
    const std::vector<uint8_t> both = frame(1);
    const uint32_t first_field = uint32_t(both[12]) << 24 | both[13] << 16 | both[14] << 8 | both[15];
    EXPECT_EQ(kdxsim::image_length(both.data(), both.size()), first_field);
    const rgb_picture woven = picture_of(both);
    EXPECT_EQ(woven.width, 64u);
    EXPECT_EQ(woven.height, 48u);
    const rgb_picture progressive = picture_of(frame(0));
    ASSERT_EQ(progressive.rgb.size(), woven.rgb.size());
    size_t far = 0;  // the fields are coded apart: only near the same picture
    for (size_t i = 0; i < woven.rgb.size(); ++i)
        far += std::abs(int(woven.rgb[i]) - int(progressive.rgb[i])) > 48;
    EXPECT_LT(far, woven.rgb.size() / 50);
}

TEST(OverlayPicture, ImagesWithoutHuffmanTablesGetTheStandardOnes)
{
    for (int polarity : {0, 2}) {
        const std::vector<uint8_t> whole = frame(polarity);
        const std::vector<uint8_t> bare = without_huffman_tables(whole);
        ASSERT_LT(bare.size(), whole.size());
        EXPECT_FALSE(kdxsim::has_huffman_tables(bare.data(), bare.size()));
        const std::vector<uint8_t> mended = kdxsim::with_standard_huffman_tables(bare.data(), bare.size());
        EXPECT_TRUE(kdxsim::has_huffman_tables(mended.data(), mended.size()));
        EXPECT_EQ(picture_of(bare).rgb, picture_of(whole).rgb) << "polarity " << polarity;
    }
}

TEST(OverlayPicture, ABrokenFrameIsNoPicture)
{
    const std::vector<uint8_t> whole = frame(0);
    rgb_picture picture;
    for (size_t cut : {size_t(0), size_t(1), size_t(20), whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(kdxsim::decode_picture(whole.data(), cut, &picture)) << "cut at " << cut;
    std::vector<uint8_t> no_start = whole;
    no_start[1] = 0xD9;
    EXPECT_FALSE(kdxsim::decode_picture(no_start.data(), no_start.size(), &picture));
}

// Frames come from files: damage anywhere (sanitizer builds watch the
// reads) gives a picture or none, never a read outside the frame.
TEST(OverlayPicture, ADamagedFrameIsReadWithinItsBytes)
{
    const std::vector<uint8_t> whole = frame(1);
    rgb_picture picture;
    for (size_t at = 2; at < whole.size(); at += 37)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF)}) {
            std::vector<uint8_t> damaged = whole;
            damaged[at] = value;
            kdxsim::decode_picture(damaged.data(), damaged.size(), &picture);
            const std::vector<uint8_t> bare = without_huffman_tables(damaged);
            kdxsim::decode_picture(bare.data(), bare.size(), &picture);
        }
    const size_t first = kdxsim::image_length(whole.data(), whole.size());
    for (size_t cut = first; cut < whole.size(); cut += 101) {
        const std::vector<uint8_t> torn(whole.begin(), whole.begin() + ptrdiff_t(cut));
        ASSERT_TRUE(kdxsim::decode_picture(torn.data(), torn.size(), &picture)) << "the first field alone";
        EXPECT_EQ(picture.height, 24u);
    }
}

} // namespace
