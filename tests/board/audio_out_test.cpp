// The audio output: plays min(dwBufferLength, dwBytesFilled) of every queued
// buffer, in order, at the format's rate; audio.wav holds exactly that.
#include "board_test.h"

#include <chrono>
#include <cstring>

namespace board_test {
namespace {

class AudioOutTest : public BoardTest {
protected:
    struct buffer {
        std::vector<uint8_t> memory;
        AudioBufferHeader header{};
    };

    void SetUp() override
    {
        BoardTest::SetUp();
        h = kdx_AudioPlay_Open(0);
        ASSERT_EQ(h, 2);
    }

    // A prepared buffer of length bytes, each byte seed + its index.
    void prepare(buffer& into, uint32_t length, uint8_t seed)
    {
        into.memory.resize(length);
        for (uint32_t i = 0; i < length; ++i)
            into.memory[i] = uint8_t(seed + i);
        into.header.pData = into.memory.data();
        into.header.dwBufferLength = length;
        ASSERT_EQ(kdx_AudioPlay_Prepare(h, &into.header), 1u) << last_call();
    }

    void begin(const wave_format& format) { ASSERT_EQ(kdx_AudioPlay_Begin(h, &format, 0, 0), 1u) << last_call(); }

    uint32_t add(buffer& queued, uint32_t length, uint32_t filled)
    {
        queued.header.dwBufferLength = length;
        queued.header.dwBytesFilled = filled;
        queued.header.dwFlags &= ~kdx_buffer_done;
        return kdx_AudioPlay_AddBuffer(h, &queued.header);
    }

    bool done(buffer& played)
    {
        EXPECT_EQ(kdx_UpdateAudioBuffer(h, &played.header), 1u);
        return (played.header.dwFlags & kdx_buffer_done) != 0;
    }

    uint16_t h = 0;
    // Members, so that they outlive the board's reset in TearDown.
    buffer a, b, c;
};

TEST_F(AudioOutTest, AudioWavHoldsExactlyTheBytesQueuedInOrder)
{
    begin(pcm_format(44100, 2));
    prepare(a, 16384, 1);
    prepare(b, 16384, 50);
    prepare(c, 16384, 99);
    ASSERT_EQ(add(a, 16384, 1000), 1u);   // the interleaved way: filled bytes count
    ASSERT_EQ(add(b, 500, 16384), 1u);    // a shortened length counts
    ASSERT_EQ(add(c, 16384, 16384), 1u);
    ASSERT_EQ(kdx_AudioPlay_Start(h), 1u);
    ASSERT_TRUE(wait_for([&] { return done(a) && done(b) && done(c); }));

    std::vector<uint8_t> expected(a.memory.begin(), a.memory.begin() + 1000);
    expected.insert(expected.end(), b.memory.begin(), b.memory.begin() + 500);
    expected.insert(expected.end(), c.memory.begin(), c.memory.end());
    std::vector<uint8_t> wav = read_bytes(trace_file("audio.wav"));
    ASSERT_EQ(wav.size(), 44 + expected.size());
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    uint32_t rate, data_size;
    uint16_t channels, bits;
    std::memcpy(&channels, wav.data() + 22, 2);
    std::memcpy(&rate, wav.data() + 24, 4);
    std::memcpy(&bits, wav.data() + 34, 2);
    std::memcpy(&data_size, wav.data() + 40, 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(data_size, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wav.begin() + 44));
    EXPECT_EQ(counters().audio_bytes_played, expected.size());
}

TEST_F(AudioOutTest, PlaysAtTheFormatsRate)
{
    set("KDXSIM_SPEED", "realtime");
    begin(pcm_format(8000, 1));  // 16000 bytes a second
    prepare(a, 1600, 0);         // 100 ms each
    prepare(b, 1600, 0);
    add(a, 1600, 1600);
    add(b, 1600, 1600);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kdx_AudioPlay_Start(h), 1u);
    ASSERT_TRUE(wait_for([&] { return done(b); }));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 200);
    EXPECT_TRUE(done(a));
}

TEST_F(AudioOutTest, UnderrunsCountOnlyWhileTheOutputRuns)
{
    set("KDXSIM_SPEED", "4");
    begin(pcm_format(8000, 1));
    prepare(a, 160, 0);  // 10 ms, 2.5 ms at speed 4
    prepare(b, 160, 0);
    prepare(c, 160, 0);
    add(a, 160, 160);
    ASSERT_EQ(kdx_AudioPlay_Start(h), 1u);
    ASSERT_TRUE(wait_for([&] { return done(a); }));
    sleep_ms(20);
    add(b, 160, 160);  // late
    ASSERT_TRUE(wait_for([&] { return done(b); }));
    EXPECT_EQ(counters().audio_underruns, 1u);

    sleep_ms(20);
    ASSERT_EQ(kdx_AudioPlay_Stop(h), 1u);
    sleep_ms(20);
    add(c, 160, 160);  // while stopped: nobody waited for it
    ASSERT_EQ(kdx_AudioPlay_Start(h), 1u);
    ASSERT_TRUE(wait_for([&] { return done(c); }));
    EXPECT_EQ(counters().audio_underruns, 1u);
}

TEST_F(AudioOutTest, ResetAndEndReturnQueuedBuffersUnplayed)
{
    begin(pcm_format(22050, 2));
    prepare(a, 4096, 0);
    prepare(b, 4096, 0);
    add(a, 4096, 4096);
    ASSERT_EQ(kdx_AudioPlay_Reset(h), 1u);
    EXPECT_TRUE(done(a));
    add(b, 4096, 4096);
    ASSERT_EQ(kdx_AudioPlay_End(h), 1u);
    EXPECT_TRUE(done(b));
    EXPECT_EQ(counters().audio_bytes_played, 0u);
    EXPECT_EQ(kdx_AudioPlay_Unprepare(h, &a.header), 1u);
    EXPECT_EQ(kdx_AudioPlay_Unprepare(h, &b.header), 1u);
    EXPECT_EQ(kdx_AudioPlay_Close(h), 1u);
}

TEST_F(AudioOutTest, AnotherFormatContinuesInANewFile)
{
    prepare(a, 64, 0);
    for (uint32_t rate : {22050u, 22050u, 48000u}) {
        begin(pcm_format(rate, 2));
        add(a, 64, 64);
        ASSERT_EQ(kdx_AudioPlay_Start(h), 1u);
        ASSERT_TRUE(wait_for([&] { return done(a); }));
        ASSERT_EQ(kdx_AudioPlay_Stop(h), 1u);
        ASSERT_EQ(kdx_AudioPlay_End(h), 1u);
    }
    EXPECT_EQ(read_bytes(trace_file("audio.wav")).size(), 44u + 128u);
    EXPECT_EQ(read_bytes(trace_file("audio-2.wav")).size(), 44u + 64u);
}

} // namespace
} // namespace board_test
