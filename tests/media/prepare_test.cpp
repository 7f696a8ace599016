#include "prepare_test.h"

#include "frame/errors.h"
#include "frame/settings.h"

namespace prepare_test {

std::vector<uint32_t> chunks(size_t count, uint32_t length)
{
    return std::vector<uint32_t>(count, length);
}

void PrepareTest::SetUp()
{
    SessionTest::SetUp();
    settings.UnbufferedRead = 0;
    settings.CloseFiles = 0;
}

void PrepareTest::TearDown()
{
    for (uint32_t i = 0; i < dwFileCount; ++i)
        ReleaseEntry(i);
    ResetAudioTrim();
    SessionTest::TearDown();
}

uint32_t PrepareTest::add(const Clip& clip)
{
    const uint32_t i = dwFileCount;
    fixtures::avi_layout layout;
    const fixtures::bytes b = fixtures::build_avi(clip.plan, &layout);
    const std::string avi = file(("clip" + std::to_string(i) + ".avi").c_str(), b);
    std::string wav;
    if (clip.wav)
        wav = file(("sound" + std::to_string(i) + ".wav").c_str(), fixtures::build_wav(*clip.wav));
    PlayPos first{0, POS_UNIT_FRAMES, clip.first.value_or(0)};
    PlayPos last{0, POS_UNIT_FRAMES, clip.last.value_or(0)};
    const uint32_t added = zkAVIPlay_AddFileEx(caller_, avi.c_str(), clip.wav ? wav.c_str() : nullptr, clip.flags,
                                               clip.first ? &first : nullptr, clip.last ? &last : nullptr);
    EXPECT_EQ(added, 1u) << "location " << errorInfo.dwLocation;
    layouts_.push_back(layout);
    sizes_.push_back(static_cast<uint32_t>(b.size()));
    return i;
}

uint32_t PrepareTest::video_data(uint32_t i, size_t frame) const
{
    return static_cast<uint32_t>(layouts_.at(i).video_chunks.at(frame) + 8);
}

uint32_t PrepareTest::audio_data(uint32_t i, size_t chunk) const
{
    return static_cast<uint32_t>(layouts_.at(i).audio_chunks.at(chunk) + 8);
}

uint32_t PrepareTest::file_size(uint32_t i) const
{
    return sizes_.at(i);
}

std::string PrepareTest::path(uint32_t i) const
{
    return playList[i].file.szName;
}

void PrepareTest::expect_released(const PlayListEntry& e)
{
    EXPECT_EQ(e.pb.video.idx.pBuf, nullptr);
    EXPECT_EQ(e.pb.audio.idx.pBuf, nullptr);
    EXPECT_NE(e.pb.video.idx.mem.dwKind, uint32_t{ALLOC_VIRTUAL});
    EXPECT_NE(e.pb.audio.idx.mem.dwKind, uint32_t{ALLOC_VIRTUAL});
    EXPECT_EQ(e.aviFile.hFile, nullptr);
    EXPECT_EQ(e.wavFile.hFile, nullptr);
}

} // namespace prepare_test
