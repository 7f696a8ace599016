// The audio input: the test signal (a 1 kHz tone, the sample number in the
// right channel) recorded without a gap into the host's buffers, and lost
// where the host held every buffer.
#include "board_test.h"

#include <cmath>
#include <cstring>

namespace board_test {
namespace {

class AudioInTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        h = kdx_Encoder_Open(0);
        ASSERT_EQ(h, 3);
    }

    void prepare(uint32_t count, uint32_t capacity)
    {
        memory.assign(count, std::vector<uint8_t>(capacity));
        descs.assign(count, capture_audio_desc{});
        for (uint32_t i = 0; i < count; ++i) {
            descs[i].pData = memory[i].data();
            descs[i].dwCapacity = capacity;
            ASSERT_EQ(kdx_AudioCap_Prepare(h, &descs[i]), 1u) << last_call();
        }
    }

    void queue_all()
    {
        for (capture_audio_desc& desc : descs)
            ASSERT_EQ(kdx_AudioCap_AddBuffer(h, &desc), 1u) << last_call();
    }

    // The samples of the next buffer delivered, that buffer queued again after hold_ms.
    std::vector<int16_t> next(int hold_ms = 0)
    {
        capture_audio_desc& desc = descs[head];
        EXPECT_TRUE(wait_for([&] {
            kdx_UpdateAudioBuffer(h, &desc);
            return (desc.dwFlags & kdx_buffer_done) != 0;
        }));
        std::vector<int16_t> samples(desc.dwBytes / 2);
        std::memcpy(samples.data(), desc.pData, samples.size() * 2);
        sleep_ms(hold_ms);
        EXPECT_EQ(kdx_AudioCap_AddBuffer(h, &desc), 1u);
        head = (head + 1) % descs.size();
        return samples;
    }

    uint16_t h = 0;
    std::vector<std::vector<uint8_t>> memory;
    std::vector<capture_audio_desc> descs;
    size_t head = 0;
};

TEST_F(AudioInTest, RecordsTheTestSignalWithoutAGap)
{
    wave_format format = pcm_format(48000, 2);
    ASSERT_EQ(kdx_AudioCap_Begin(h, &format, 0, 0), 1u);
    prepare(3, 4802);  // 1200 sample frames and 2 bytes that hold no whole one
    queue_all();
    ASSERT_EQ(kdx_AudioCap_Start(h), 1u);
    uint16_t expected = 0;
    for (int buffer = 0; buffer < 6; ++buffer) {
        std::vector<int16_t> samples = next();
        ASSERT_EQ(samples.size(), 2400u);
        for (size_t i = 0; i < samples.size(); i += 2, ++expected) {
            ASSERT_EQ(uint16_t(samples[i + 1]), expected) << "buffer " << buffer;
            double tone = 8000 * std::sin(2 * 3.14159265358979323846 * 1000 * expected / 48000);
            ASSERT_NEAR(samples[i], tone, 1.0);
        }
    }
    EXPECT_EQ(counters().audio_bytes_captured % 4800, 0u);
}

TEST_F(AudioInTest, AudioIsLostWhileTheHostHoldsEveryBuffer)
{
    set("KDXSIM_SPEED", "4");
    wave_format format = pcm_format(22050, 2);
    ASSERT_EQ(kdx_AudioCap_Begin(h, &format, 0, 0), 1u);
    prepare(1, 882 * 4);  // 40 ms, 10 ms at speed 4
    queue_all();
    ASSERT_EQ(kdx_AudioCap_Start(h), 1u);
    std::vector<int16_t> first = next(100);
    EXPECT_EQ(counters().audio_overruns, 1u);
    std::vector<int16_t> second = next();
    uint16_t first_end = uint16_t(first.back());
    uint16_t gap = uint16_t(uint16_t(second[1]) - first_end - 1);
    EXPECT_GE(gap, 882u * 5) << "at least 200 ms of board time were lost";
}

} // namespace
} // namespace board_test
