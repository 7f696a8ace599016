// Audio/video length reconciliation on entries set up by hand: the cuts,
// the exact debug-log lines, and what is left alone.
#include "media_test.h"

#include "frame/errors.h"
#include "media/reconcile.h"

namespace {

using media_test::debug_lines;
using Lines = std::vector<std::string>;

class Reconcile : public media_test::LoggedTest {
protected:
    // Entry 0: frames first..last at usec per frame, 16-bit stereo PCM.
    PlayListEntry& entry(uint32_t first, uint32_t last, uint32_t usec, uint32_t rate)
    {
        PlayListEntry& e = playList[0];
        e = PlayListEntry{};
        e.file.avih.dwMicroSecPerFrame = usec;
        e.file.wfx = AudioFormat{1, 2, rate, rate * 4, 4, 16, 0};
        e.file.audio.bIncluded = e.file.audio.bValid = 1;
        e.pb.video.idx.dwReqA = first;
        e.pb.video.idx.dwReqZ = e.pb.video.idx.dwAdjZ = last;
        return e;
    }

    PlayListEntry& wav_entry(uint32_t first, uint32_t last, uint32_t usec, uint32_t rate, uint32_t bytes)
    {
        PlayListEntry& e = entry(first, last, usec, rate);
        e.file.bWAVFile = 1;
        e.pb.wav.dwDataA = e.pb.wav.dwPlayA = 44;
        e.pb.wav.dwDataZ = e.pb.wav.dwPlayZ = 44 + bytes - 1;
        return e;
    }

    PlayListEntry& avi_entry(uint32_t first, uint32_t last, uint32_t usec, uint32_t rate, uint32_t bytes)
    {
        PlayListEntry& e = entry(first, last, usec, rate);
        e.file.audio.dwIdxItems = last + 1;
        e.file.audio.dwTotalSize = bytes;
        return e;
    }
};

TEST_F(Reconcile, TooLittleAudioCutsTheVideoToWholeFrames)
{
    PlayListEntry& e = wav_entry(0, 99, 40000, 48000, 760000);
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 97u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 752640u);
    EXPECT_EQ(e.pb.wav.dwPlayZ, 44u + 752640 - 1);
    EXPECT_EQ(debug_lines(), (Lines{
                                 "Video   0: Frames [0 - 99] = 100 frames. Needed audio samples: 192000",
                                 "Audio   0: 760000 Bytes = 190000 Samples",
                                 "File    0: Not enough audio samples. 2000 samples missing",
                                 "File    0: Video is longer than audio. (41667 usec)",
                                 "File 0: video stream is longer than audio stream (2000 samples)",
                                 "Old: audio:   760000 Bytes (190000 samples),  video:   100 frames",
                                 "New: audio:   752640 Bytes (188160 sample),  video:    98 frames",
                             }));
}

TEST_F(Reconcile, TooMuchAudioIsCutToTheVideo)
{
    PlayListEntry& e = avi_entry(0, 29, 33367, 44100, 200000);
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 176576u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 29u);
    EXPECT_EQ(debug_lines(), (Lines{
                                 "Video   0: Frames [0 - 29] = 30 frames. Needed audio samples: 44144",
                                 "Audio   0: 200000 Bytes = 50000 Samples",
                                 "File    0: Too much audio samples. 5856 samples superflous",
                                 "File    0: Audio is longer than video. (132776 usec)",
                                 "File 0: audio stream is longer than video stream (5856 samples)",
                                 "Old: audio:   200000 Bytes (50000 samples),  video:    30 frames",
                                 "New: audio:   176576 Bytes (44144 samples),  video:    30 frames",
                             }));
}

TEST_F(Reconcile, TooMuchWavAudioEndsThePlayedRange)
{
    PlayListEntry& e = wav_entry(10, 19, 40000, 48000, 100000);
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 76800u); // 10 frames of 1920 samples
    EXPECT_EQ(e.pb.wav.dwPlayZ, 44u + 76800 - 1);
}

TEST_F(Reconcile, KeepLengthsOnlyMeasures)
{
    PlayListEntry& e = wav_entry(0, 99, 40000, 48000, 760000);
    e.dwAddFlags = ADDFILE_KEEP_LENGTHS;
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 99u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 760000u);
    EXPECT_EQ(e.pb.wav.dwPlayZ, 44u + 760000 - 1);
    const Lines lines = debug_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), "File 0: video stream is longer than audio stream (2000 samples)");
}

TEST_F(Reconcile, OneFrameWithTooLittleAudioIsLeftAlone)
{
    PlayListEntry& e = avi_entry(5, 5, 40000, 48000, 4000);
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 5u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 4000u);
    EXPECT_EQ(debug_lines().back(), "Video length > Audio length && bOneFrame");
}

TEST_F(Reconcile, AudioShorterThanAFrameKeepsOneFrameAndNoMoreAudioThanThereIs)
{
    PlayListEntry& e = wav_entry(3, 12, 40000, 48000, 4000); // 1000 samples of the 1920 of a frame
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 3u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 4000u);
    EXPECT_EQ(e.pb.wav.dwPlayZ, e.pb.wav.dwDataZ);
    EXPECT_EQ(debug_lines().back(), "New: audio:     4000 Bytes (1000 sample),  video:     1 frames");
}

TEST_F(Reconcile, EqualLengthsChangeNothing)
{
    PlayListEntry& e = avi_entry(0, 24, 40000, 48000, 25 * 7680);
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 25 * 7680u);
    EXPECT_EQ(debug_lines(), (Lines{
                                 "Video   0: Frames [0 - 24] = 25 frames. Needed audio samples: 48000",
                                 "Audio   0: 192000 Bytes = 48000 Samples",
                                 "File    0: Audio/Video lengths OK",
                                 "File    0: Video and audio have same duration",
                                 "audio and video stream have same length",
                             }));
}

TEST_F(Reconcile, NothingIsMeasuredWithoutAudio)
{
    PlayListEntry& e = avi_entry(0, 9, 40000, 48000, 1000);
    e.pb.audio.pos.dwAdjZ = 123;
    ASSERT_EQ(PrepareEntryAudio(0, 0), 0u); // the list plays no audio
    e.file.audio.bValid = 0;
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 123u);
    EXPECT_TRUE(debug_lines().empty());
}

TEST_F(Reconcile, InterleavedAudioWithoutChunksIsAnError)
{
    PlayListEntry& e = avi_entry(0, 9, 40000, 48000, 0);
    e.file.audio.dwIdxItems = 0;
    EXPECT_EQ(PrepareEntryAudio(0, 1), 10000u);
    EXPECT_EQ(errorInfo.dwLocation, 7u);
}

// An interrupted recording added as a clip's sound: its data chunk declares
// four seconds, the file holds a tenth of them.
class ReconcileAddedClip : public media_test::SessionTest {};

TEST_F(ReconcileAddedClip, AWavFileCutShortCutsTheVideoToTheAudioThereIs)
{
    fixtures::avi_plan video;
    video.frames = 100; // 4 s at 40000 us
    video.audio = false;
    fixtures::wav_plan sound;
    sound.data_bytes = 100 * 7680;
    fixtures::bytes w = fixtures::build_wav(sound);
    w.resize(44 + sound.data_bytes / 10);
    const std::string a = file("clip.avi", fixtures::build_avi(video)), wav = file("cut.wav", w);
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, a.c_str(), wav.c_str(), 0, nullptr, nullptr), 1u);
    PlayListEntry& e = playList[0];
    e.pb.video.idx.dwAdjZ = e.pb.video.idx.dwReqZ; // as the entry's preparation sets it
    ASSERT_EQ(PrepareEntryAudio(0, 1), 0u);
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 9u); // 10 frames
    EXPECT_EQ(e.pb.audio.pos.dwAdjZ, 76800u);
    EXPECT_EQ(e.pb.wav.dwPlayZ, w.size() - 1);
}

} // namespace
