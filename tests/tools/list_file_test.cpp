// `vadiru play`'s list file, line by line and whole.
#include "support/vadiru_test.h"
#include "tools/play_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct line_case {
    const char* name;
    const char* line;
    bool ok;
    const char* path; // null: no clip on the line
    const char* wav;
    uint32_t flags;
    int start_unit, start; // unit -1: none
    int end_unit, end;
};

void PrintTo(const line_case& c, std::ostream* out)
{
    *out << c.name;
}

const line_case line_cases[] = {
    {"PathAlone", "clip.avi", true, "clip.avi", "", 0, -1, 0, -1, 0},
    {"QuotedPathWithSpaces", "\"my clips/a b.avi\"  # the first", true, "my clips/a b.avi", "", 0, -1, 0, -1, 0},
    {"WavAndRange", "a.avi wav=\"s p.wav\" start=10 end=2500ms", true, "a.avi", "s p.wav", 0, 1, 10, 0, 2500},
    {"Flags", "a.avi noaudio keeplengths nolimits", true, "a.avi", "", ADDFILE_NO_AUDIO | ADDFILE_KEEP_LENGTHS | ADDFILE_NO_LIMITS,
     -1, 0, -1, 0},
    {"CommentOnly", "   # nothing here", true, nullptr, "", 0, -1, 0, -1, 0},
    {"Blank", "", true, nullptr, "", 0, -1, 0, -1, 0},
    {"UnknownOption", "a.avi loud", false, nullptr, "", 0, -1, 0, -1, 0},
    {"BadPosition", "a.avi start=ten", false, nullptr, "", 0, -1, 0, -1, 0},
    {"UnclosedQuote", "\"a.avi", false, nullptr, "", 0, -1, 0, -1, 0},
};

class ListLine : public ::testing::TestWithParam<line_case> {};

TEST_P(ListLine, IsReadAsTheUserWroteIt)
{
    const line_case& c = GetParam();
    std::optional<play_clip> clip;
    std::string error;
    ASSERT_EQ(parse_list_line(c.line, &clip, &error), c.ok) << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_EQ(clip.has_value(), c.path != nullptr);
    if (!clip)
        return;
    EXPECT_EQ(clip->path, c.path);
    EXPECT_EQ(clip->wav, c.wav);
    EXPECT_EQ(clip->flags, c.flags);
    EXPECT_EQ(clip->start.has_value(), c.start_unit >= 0);
    if (clip->start) {
        EXPECT_EQ(clip->start->dwUnit, uint32_t(c.start_unit));
        EXPECT_EQ(clip->start->dwValue, uint32_t(c.start));
    }
    EXPECT_EQ(clip->end.has_value(), c.end_unit >= 0);
    if (clip->end) {
        EXPECT_EQ(clip->end->dwUnit, uint32_t(c.end_unit));
        EXPECT_EQ(clip->end->dwValue, uint32_t(c.end));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListLine, ::testing::ValuesIn(line_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Paths in a list file are taken from its folder.
TEST(ListFile, TakesRelativePathsFromItsFolder)
{
    vadiru_test::isolate();
    const std::string folder = vadiru_test::scratch_dir("lists");
    std::ofstream(folder + "/show.txt") << "a.avi wav=s/a.wav\n" << "\"" << folder << "/b.avi\"\n";
    std::vector<play_clip> clips;
    std::string error;
    ASSERT_TRUE(read_list_file(folder + "/show.txt", &clips, &error)) << error;
    ASSERT_EQ(clips.size(), 2u);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::path(clips[0].path), (fs::path(folder) / "a.avi").lexically_normal());
    EXPECT_EQ(fs::path(clips[0].wav), (fs::path(folder) / "s/a.wav").lexically_normal());
    EXPECT_EQ(clips[1].path, folder + "/b.avi");
}

} // namespace
