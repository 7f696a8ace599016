// Clips from write_clip are what the library's own readers accept: every
// variant parses, with the frames, fields, offset base and audio it was made with.

#include "clipmaker/clip.h"
#include "media/avi_reader.h"
#include "media/media_file.h"
#include "media/play_list.h"
#include "media/wav_reader.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

struct reader_case {
    const char* name;
    uint32_t width, height;
    uint32_t micro_sec_per_frame;
    uint32_t fields;
    uint32_t audio_rate;
    bool wav;
    std::optional<double> audio_seconds;
    bool absolute_index;
    uint64_t audio_samples; // what the reader must count
};

void PrintTo(const reader_case& c, std::ostream* os) { *os << c.name; }

class ReaderAccepts : public vadiru_test::AttachedTest, public ::testing::WithParamInterface<reader_case> {};

uint32_t parse(const std::string& path, PlayListEntry& entry, uint32_t (*parser)(MediaFile&, PlayListEntry&))
{
    MediaFile file{};
    if (FileOpen(file, FILE_MODE_BUFFERED, path.c_str()) != 0)
        return 0xFFFFFFFF;
    uint32_t result = parser(file, entry);
    FileClose(file);
    return result;
}

uint32_t parse_avi(MediaFile& file, PlayListEntry& entry) { return ParseAVIFile(file, entry, nullptr, nullptr); }

TEST_P(ReaderAccepts, ClipParsesAsMade)
{
    const reader_case& c = GetParam();
    const std::string dir = vadiru_test::scratch_dir();
    clipmaker::clip_spec params;
    params.path = dir + "/clip.avi";
    params.frames = 8;
    params.width = c.width;
    params.height = c.height;
    params.micro_sec_per_frame = c.micro_sec_per_frame;
    params.fields = c.fields;
    params.audio_rate = c.audio_rate;
    params.wav_path = c.wav ? dir + "/clip.wav" : "";
    params.audio_seconds = c.audio_seconds;
    params.absolute_index = c.absolute_index;
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(params, &error)) << error;

    auto entry = std::make_unique<PlayListEntry>();
    entry->file.bWAVFile = c.wav ? 1 : 0;
    ASSERT_EQ(parse(params.path, *entry, parse_avi), 0u);
    const FileDesc& f = entry->file;
    EXPECT_EQ(f.avih.dwMicroSecPerFrame, c.micro_sec_per_frame);
    EXPECT_EQ(f.dwFields, c.fields);
    EXPECT_EQ(f.video.dwIdxItems, 8u);
    EXPECT_EQ(f.dwIdxAdjust, c.absolute_index ? 0 : f.dwPosMOVI);
    EXPECT_EQ(f.audio.bIncluded, c.audio_rate != 0 && !c.wav ? 1u : 0u);
    if (c.wav) {
        ASSERT_EQ(parse(params.wav_path, *entry, ParseWAVFile), 0u);
        EXPECT_EQ(entry->pb.wav.dwDataZ - entry->pb.wav.dwDataA + 1, c.audio_samples * 4);
    } else {
        EXPECT_EQ(f.audio.dwTotalSize, c.audio_samples * 4);
    }
    EXPECT_EQ(f.audio.bValid, c.audio_rate != 0 ? 1u : 0u);
    if (c.audio_rate != 0) {
        EXPECT_EQ(f.wfx.nSamplesPerSec, c.audio_rate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ReaderAccepts,
    ::testing::Values(reader_case{"pal", 176, 144, 40000, 1, 48000, false, {}, false, 15360},
                      reader_case{"pal_interlaced", 352, 288, 40000, 2, 44100, false, {}, false, 14112},
                      reader_case{"ntsc_absolute", 160, 120, 33367, 2, 22050, false, {}, true, 5885},
                      reader_case{"fps30_no_audio", 176, 144, 33333, 1, 0, false, {}, false, 0},
                      reader_case{"wav", 176, 144, 40000, 1, 48000, true, {}, false, 15360},
                      reader_case{"audio_shorter", 176, 144, 40000, 1, 48000, false, 0.1, false, 4800}),
    vadiru_test::named_case{});

} // namespace
