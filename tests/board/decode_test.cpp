// KDXSIM_DECODE=1 decodes every frame shown in full (builds with libjpeg-turbo).
#include "board_test.h"

namespace board_test {
namespace {

class DecodeTest : public BoardTest, public ::testing::WithParamInterface<bool> {};

// SOI and EOI in place, the entropy-coded data cut short in the middle.
std::vector<uint8_t> cut_scan(std::vector<uint8_t> frame)
{
    size_t middle = frame.size() * 3 / 4;
    frame.erase(frame.begin() + long(middle - 200), frame.begin() + long(middle));
    return frame;
}

TEST_P(DecodeTest, FindsWhatTheStructuralCheckCannot)
{
    bool decode = GetParam();
    set("KDXSIM_DECODE", decode ? "1" : "0");
    decoder_session decoder;
    decoder.queue_frames({jpeg_frame(1, 64, 48, 1), cut_scan(jpeg_frame(2, 64, 48, 1))});
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    EXPECT_EQ(counters().decode_errors, decode ? 1u : 0u);
    EXPECT_EQ(counters().decode_unavailable, 0u);
    if (decode) {
        EXPECT_EQ(frame_lines().back().rfind("DECODE_ERROR image at byte", 0), 0u) << frame_lines().back();
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, DecodeTest, ::testing::Bool());

} // namespace
} // namespace board_test
