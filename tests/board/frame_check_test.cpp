// Every frame shown is checked as the card demands: SOI first, EOI last (zero
// padding after it allowed), no more bytes than the card's frame limit.
#include "board_test.h"

namespace board_test {
namespace {

struct check_case {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    const char* error;  // part of the DECODE_ERROR line, or null for a good frame
    friend void PrintTo(const check_case& c, std::ostream* out) { *out << c.name; }
};

class FrameCheckTest : public BoardTest, public ::testing::WithParamInterface<check_case> {};

TEST_P(FrameCheckTest, ChecksTheFrame)
{
    const check_case& c = GetParam();
    decoder_session decoder(512 * 1024);
    std::vector<uint8_t> frame = c.damage(jpeg_frame(1));
    decoder.queue_frames({frame});
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));

    std::vector<std::string> lines = frame_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "F " + md5(frame) + " " + std::to_string(frame.size()));
    if (c.error) {
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[2].find(std::string("DECODE_ERROR ") + c.error), std::string::npos) << lines[2];
        EXPECT_EQ(counters().decode_errors, 1u);
    } else {
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_EQ(counters().decode_errors, 0u);
    }
}

std::vector<uint8_t> padded_to(std::vector<uint8_t> frame, size_t size)
{
    frame.resize(size, 0);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCheckTest,
    ::testing::Values(
        check_case{"Good", [](std::vector<uint8_t> f) { return f; }, nullptr},
        check_case{"ZeroPadded", [](std::vector<uint8_t> f) { return padded_to(f, f.size() + 7); }, nullptr},
        check_case{"PaddedToTheLimit", [](std::vector<uint8_t> f) { return padded_to(f, 261120); }, nullptr},
        check_case{"NoSoi",
                   [](std::vector<uint8_t> f) {
                       f[1] = 0xD9;
                       return f;
                   },
                   "frame does not start with SOI"},
        check_case{"NoEoi",
                   [](std::vector<uint8_t> f) {
                       f.resize(f.size() - 2);
                       return f;
                   },
                   "frame does not end with EOI"},
        check_case{"BytesAfterEoi",
                   [](std::vector<uint8_t> f) {
                       f.push_back(0x12);
                       return f;
                   },
                   "frame does not end with EOI"},
        check_case{"AboveTheLimit", [](std::vector<uint8_t> f) { return padded_to(f, 261121); },
                   "frame of 261121 bytes is above the card's limit of 261120"}),
    named_case());

} // namespace
} // namespace board_test
