// Clips from the clip maker, as `vadiru mkclip` writes them: added to the
// play list and described by zkAVIPlay_FileInfo.
#include "media_test.h"

#include "clipmaker/clip.h"
#include "frame/errors.h"
#include "platform/platform.h"

#include <filesystem>

namespace {

struct ClipCase {
    const char* name;
    friend void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }
    uint32_t usec, fields, rate;
    bool wav, absolute;
    uint32_t bytes_per_frame; // audio
};

const ClipCase clips[] = {
    {"25 fps progressive 48 kHz", 40000, 1, 48000, false, false, 7680},
    {"29.97 fps interlaced 44.1 kHz", 33367, 2, 44100, false, false, 5885},
    {"30 fps 22.05 kHz absolute index", 33333, 1, 22050, false, true, 2939},
    {"25 fps with a WAV file", 40000, 2, 48000, true, false, 0},
    {"25 fps without audio", 40000, 1, 0, false, false, 0},
};

class MadeClip : public media_test::SessionTest, public ::testing::WithParamInterface<ClipCase> {
protected:
    clipmaker::clip_spec plan(const ClipCase& c)
    {
        clipmaker::clip_spec s;
        s.path = vadiru_test::scratch_dir() + "/clip.avi";
        s.frames = 12;
        s.width = 320;
        s.height = 240;
        s.micro_sec_per_frame = c.usec;
        s.fields = c.fields;
        s.audio_rate = c.rate;
        s.absolute_index = c.absolute;
        if (c.wav)
            s.wav_path = vadiru_test::scratch_dir() + "/clip.wav";
        return s;
    }
};

TEST_P(MadeClip, IsAddedAndDescribed)
{
    const ClipCase& c = GetParam();
    const clipmaker::clip_spec s = plan(c);
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(s, &error)) << error;
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, s.path.c_str(), c.wav ? s.wav_path.c_str() : nullptr, 0, nullptr, nullptr),
              1u);
    ClipInfo info{};
    info.dwSize = sizeof info;
    ASSERT_EQ(zkAVIPlay_FileInfo(s.path.c_str(), &info), 1u);
    EXPECT_EQ(info.avih.dwMicroSecPerFrame, c.usec);
    EXPECT_EQ(info.avih.dwWidth, 320u);
    EXPECT_EQ(info.video.dwIdxItems, 12u);
    EXPECT_EQ(info.dwFields, c.fields);
    EXPECT_EQ(info.bHasAudio, c.rate != 0 && !c.wav ? 1u : 0u);
    EXPECT_EQ(info.audio.dwBytesPerFrame, c.bytes_per_frame);
    EXPECT_EQ(playList[0].file.audio.bValid, c.rate != 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Clips, MadeClip, ::testing::ValuesIn(clips), media_test::CaseName{});

} // namespace
