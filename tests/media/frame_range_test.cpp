// The file bytes of one frame range of a prepared entry, the audio item
// trimmed to the range's first sound byte, and putting it back.
#include "prepare_test.h"

namespace {

using prepare_test::chunks;
using prepare_test::Clip;

class FrameRange : public prepare_test::PrepareTest {
protected:
    Clip clip(uint32_t frames, std::vector<uint32_t> audio)
    {
        Clip c;
        c.plan.frames = frames;
        c.plan.audio_chunks = std::move(audio);
        c.flags = ADDFILE_KEEP_LENGTHS;
        return c;
    }
    void range(uint32_t i, uint32_t first, uint32_t last)
    {
        ASSERT_EQ(GetFrameRangeFilePos(i, first, last, &start_, &end_), 0u);
    }
    void expect_item(uint32_t i, uint32_t chunk, uint32_t offset, uint32_t size)
    {
        const IndexItem* item = GetAudioIdx(entry(i), chunk);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->dwOffset, offset);
        EXPECT_EQ(item->dwSize, size);
    }
    void expect_saved(uint32_t i, uint32_t chunk, uint32_t offset, uint32_t size)
    {
        EXPECT_EQ(AudioTrim.dwEntry, i);
        EXPECT_EQ(AudioTrim.dwItem, chunk);
        EXPECT_EQ(AudioTrim.dwOffset, offset);
        EXPECT_EQ(AudioTrim.dwSize, size);
    }
    uint32_t video_end(uint32_t i, uint32_t frame) { return video_data(i, frame) + GetVideoIdx(entry(i), frame)->dwSize; }

    uint32_t start_ = 0, end_ = 0;
};

// One-second chunks, a range from frame 12: the first chunk is trimmed by
// 92160 bytes at preparation, and later frames must not land that late.
TEST_F(FrameRange, CountsTheSoundFromTheTrimmedStartOfTheRange)
{
    Clip c = clip(75, chunks(3, 192000));
    c.first = 12;
    const uint32_t i = add(c);
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    expect_item(i, 0, audio_data(i, 0) + 92160, 99840);

    range(i, 37, 37); // byte 284160: 92160 into chunk 1
    expect_saved(i, 1, audio_data(i, 1), 192000);
    expect_item(i, 1, audio_data(i, 1) + 92160, 99840);
    EXPECT_EQ(start_, audio_data(i, 1));
    EXPECT_EQ(end_, video_end(i, 37));
    RestoreAudioTrim();
    EXPECT_EQ(AudioTrim.dwEntry, INDEX_NONE);
    expect_item(i, 1, audio_data(i, 1), 192000);

    range(i, 20, 20); // byte 153600, inside the trimmed first chunk
    expect_saved(i, 0, audio_data(i, 0) + 92160, 99840);
    expect_item(i, 0, audio_data(i, 0) + 153600, 38400);
    RestoreAudioTrim();
    expect_item(i, 0, audio_data(i, 0) + 92160, 99840);
}

TEST_F(FrameRange, SoundStartingBeyondTheAudioStopsAtTheLastItem)
{
    const uint32_t i = add(clip(10, chunks(3, 7680)));
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    range(i, 8, 8); // byte 61440 of 23040
    expect_saved(i, 2, audio_data(i, 2), 7680);
    expect_item(i, 2, audio_data(i, 2) + 7680, 0);
    EXPECT_EQ(start_, audio_data(i, 2));
    EXPECT_EQ(end_, video_end(i, 8));
}

TEST_F(FrameRange, SoundStartsOnAWholeSampleFrame)
{
    Clip c = clip(6, chunks(5, 8000));
    c.plan.usec = 33367;
    c.plan.format.rate = 44100;
    const uint32_t i = add(c);
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    range(i, 1, 1); // bytes 5884 to 11768, not 5885 to 11771
    expect_item(i, 0, audio_data(i, 0) + 5884, 2116);
    EXPECT_EQ(start_, audio_data(i, 0));
    EXPECT_EQ(end_, audio_data(i, 1) + 11768 - 8000);
}

TEST_F(FrameRange, SpansTheFramesAndTheirSound)
{
    const uint32_t i = add(clip(8, chunks(8, 7680)));
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    // Byte 15360 ends chunk 1 rather than starting chunk 2: the chunk is
    // trimmed to nothing and read from its start.
    range(i, 2, 4);
    expect_saved(i, 1, audio_data(i, 1), 7680);
    expect_item(i, 1, audio_data(i, 1) + 7680, 0);
    EXPECT_EQ(start_, audio_data(i, 1));
    EXPECT_EQ(end_, audio_data(i, 4) + 7680);
}

TEST_F(FrameRange, WithoutInterleavedSoundOnlyTheFramesCount)
{
    Clip wav;
    wav.plan.audio = false;
    wav.plan.frames = 8;
    wav.wav = fixtures::wav_plan{};
    wav.wav->data_bytes = 8 * 7680;
    for (uint32_t bAudio : {0u, 1u}) {
        SCOPED_TRACE(bAudio);
        const uint32_t i = add(bAudio ? wav : clip(8, chunks(8, 7680)));
        ASSERT_EQ(PrepareEntry(i, bAudio), 0u);
        range(i, 2, 4);
        EXPECT_EQ(start_, video_data(i, 2));
        EXPECT_EQ(end_, video_end(i, 4));
        EXPECT_EQ(AudioTrim.dwEntry, INDEX_NONE);
    }
}

} // namespace
