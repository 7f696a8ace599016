// The encoder: Motion-JPEG frames in the "AVI1" form with consecutive
// numbers and capture times, the field polarity of the picture's form, and
// the frames it drops.
#include "board_test.h"

#include <chrono>

namespace board_test {
namespace {

class EncoderTest : public BoardTest {};

TEST_F(EncoderTest, DeliversNumberedFramesAtTheStandardsTimes)
{
    encoder_session encoder(kdx_standard_ntsc, 64, 24, false);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    for (uint32_t n = 0; n < 10; ++n) {
        encoder_session::frame frame = encoder.next();
        ASSERT_GT(frame.bytes.size(), 20u);
        EXPECT_EQ(frame_number(frame.bytes.data(), frame.bytes.size()), n);
        EXPECT_EQ(frame.time, n * 33367 / 1000);
        EXPECT_EQ(frame.bytes[0], 0xFF);
        EXPECT_EQ(frame.bytes[1], 0xD8);
        EXPECT_EQ(std::string(frame.bytes.begin() + 6, frame.bytes.begin() + 10), "AVI1");
        EXPECT_EQ(frame.bytes.end()[-2], 0xFF);
        EXPECT_EQ(frame.bytes.end()[-1], 0xD9);
    }
    EXPECT_EQ(kdx_Encoder_StreamStop(encoder.h), 1u);
    EXPECT_EQ(counters().frames_dropped, 0u);
}

struct polarity_case {
    const char* name;
    uint16_t standard;
    bool half_size;
    int polarity;
    friend void PrintTo(const polarity_case& c, std::ostream* out) { *out << c.name; }
};

class EncoderPolarityTest : public EncoderTest, public ::testing::WithParamInterface<polarity_case> {};

TEST_P(EncoderPolarityTest, MarksTheFieldsOfItsPicture)
{
    const polarity_case& c = GetParam();
    encoder_session encoder(c.standard, 64, 24, c.half_size);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    encoder_session::frame frame = encoder.next();
    ASSERT_GT(frame.bytes.size(), 10u);
    EXPECT_EQ(frame.bytes[10], c.polarity);
}

INSTANTIATE_TEST_SUITE_P(Forms, EncoderPolarityTest,
                         ::testing::Values(polarity_case{"PalInterlaced", kdx_standard_pal, false, 1},
                                           polarity_case{"NtscInterlaced", kdx_standard_ntsc, false, 2},
                                           polarity_case{"HalfSize", kdx_standard_pal, true, 0}),
                         named_case());

TEST_F(EncoderTest, DropEveryDropsEveryNthFrame)
{
    set("KDXSIM_DROP_EVERY", "3");
    encoder_session encoder(kdx_standard_pal, 64, 24, false);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    std::vector<int64_t> numbers;
    for (int i = 0; i < 6; ++i) {
        encoder_session::frame frame = encoder.next();
        numbers.push_back(frame_number(frame.bytes.data(), frame.bytes.size()));
        EXPECT_EQ(frame.time, numbers.back() * 40);
    }
    EXPECT_EQ(numbers, (std::vector<int64_t>{0, 1, 3, 4, 6, 7}));
    EXPECT_GE(counters().frames_dropped, 2u);
}

// In real time a frame that finds no buffer is lost; its time stays a gap.
TEST_F(EncoderTest, FramesAreLostWhileTheHostHoldsEveryBuffer)
{
    set("KDXSIM_SPEED", "4");  // 10 ms frames
    encoder_session encoder(kdx_standard_pal, 64, 24, false, 1);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    // Held for about 30 frame times, so that a loaded machine that runs the
    // encoder late still loses more than five.
    encoder_session::frame first = encoder.next_held(300);
    encoder_session::frame second = encoder.next();
    int64_t skipped = frame_number(second.bytes.data(), second.bytes.size()) -
                      frame_number(first.bytes.data(), first.bytes.size()) - 1;
    EXPECT_GE(skipped, 5);
    EXPECT_EQ(second.time - first.time, uint32_t(skipped + 1) * 40);
    EXPECT_GE(counters().frames_dropped, uint32_t(skipped));
}

// A frame's fields without their comment segments and size fields: what
// stays when only the number it names changes.
std::vector<uint8_t> without_names(const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 24 <= frame.size();) {
        const uint8_t* f = frame.data() + at;
        size_t size = size_t(f[12]) << 24 | size_t(f[13]) << 16 | size_t(f[14]) << 8 | f[15];
        size_t comment = size_t(f[22]) << 8 | f[23];
        EXPECT_EQ(f[20], 0xFF);
        EXPECT_EQ(f[21], 0xFE);
        if (size < 24 + comment || at + size > frame.size())
            return {};
        out.insert(out.end(), f, f + 12);
        out.insert(out.end(), f + 22 + comment, f + size);
        at += size;
    }
    return out;
}

// Frames encoded once are the clip maker's first frames; later frames are
// those again, each naming its own number in its comment and sizes.
TEST_F(EncoderTest, FramesEncodedOnceAreTheFirstFramesRenamed)
{
    constexpr uint32_t frames = 19;  // more than twice the set
    std::vector<std::vector<uint8_t>> fresh, once;
    encoder_session encoder(kdx_standard_pal, 64, 24, false);
    for (const char* mode : {"each", "once"}) {
        set("KDXSIM_ENCODE", mode);
        ASSERT_EQ(kdx_Encoder_StreamReset(encoder.h), 1u);
        for (capture_video_desc& desc : encoder.descs)
            ASSERT_EQ(kdx_Encoder_AddBuffer(encoder.h, &desc), 1u);
        encoder.head = 0;
        ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
        for (uint32_t n = 0; n < frames; ++n)
            (mode[0] == 'e' ? fresh : once).push_back(encoder.next().bytes);
        ASSERT_EQ(kdx_Encoder_StreamStop(encoder.h), 1u);
    }
    for (uint32_t n = 0; n < frames; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(frame_number(once[n].data(), once[n].size()), n);
        EXPECT_EQ(once[n].end()[-1], 0xD9);
        if (n < 8)
            EXPECT_EQ(once[n], fresh[n]);
        else
            EXPECT_EQ(without_names(once[n]), without_names(once[n % 8]));
        EXPECT_FALSE(without_names(once[n]).empty());
    }
    EXPECT_EQ(counters().frames_dropped, 0u);
}

// Frames encoded once and padded to a size: about that size, their numbers
// and layout intact (the padding is comment segments a decoder skips).
TEST_F(EncoderTest, FramesEncodedOnceArePaddedToTheSizeAsked)
{
    set("KDXSIM_ENCODE", "once");
    set("KDXSIM_FRAME_BYTES", "200000");
    encoder_session encoder(kdx_standard_pal, 64, 24, false);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    for (uint32_t n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> frame = encoder.next().bytes;
        EXPECT_NEAR(double(frame.size()), 200000.0, 16.0);
        EXPECT_EQ(frame_number(frame.data(), frame.size()), n);
        EXPECT_EQ(frame.end()[-1], 0xD9);
    }
    ASSERT_EQ(kdx_Encoder_StreamStop(encoder.h), 1u);
    EXPECT_EQ(counters().frames_dropped, 0u);
}

TEST_F(EncoderTest, ResetStartsTheNumbersAgain)
{
    encoder_session encoder(kdx_standard_pal, 64, 24, true);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    encoder.next();
    encoder.next();
    ASSERT_EQ(kdx_Encoder_StreamStop(encoder.h), 1u);
    ASSERT_EQ(kdx_Encoder_StreamReset(encoder.h), 1u);
    for (capture_video_desc& desc : encoder.descs)
        kdx_Encoder_AddBuffer(encoder.h, &desc);
    encoder.head = 0;
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    encoder_session::frame frame = encoder.next();
    EXPECT_EQ(frame_number(frame.bytes.data(), frame.bytes.size()), 0);
    EXPECT_EQ(frame.time, 0u);
}

} // namespace
} // namespace board_test
