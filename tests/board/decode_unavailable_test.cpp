// Builds without libjpeg-turbo: KDXSIM_DECODE=1 counts frames it could not decode.
#include "board_test.h"

namespace board_test {
namespace {

class DecodeUnavailableTest : public BoardTest {};

TEST_F(DecodeUnavailableTest, CountsFramesItCouldNotDecode)
{
    set("KDXSIM_DECODE", "1");
    decoder_session decoder;
    decoder.queue_frames({jpeg_frame(1), jpeg_frame(2)});
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    EXPECT_EQ(counters().decode_unavailable, 2u);
    EXPECT_EQ(counters().decode_errors, 0u);
}

} // namespace
} // namespace board_test
