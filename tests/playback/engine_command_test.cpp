// `vadiru play`: its list file, and the command run as a user runs it.
#include "clipmaker/clip.h"
#include "support/vadiru_test.h"
#include "tools/play_list_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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

#ifdef VADIRU_EXE
struct run_result {
    int code = -1;
    std::string out;
    std::string err;
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Through the shell, output captured in the scratch folder.
run_result vadiru(const std::string& args)
{
    const std::string dir = vadiru_test::scratch_dir();
    std::filesystem::remove(dir + "/code");
    const std::string command = std::string("'") + VADIRU_EXE + "' " + args + " </dev/null >'" + dir + "/out' 2>'" + dir +
                                "/err'; echo $? >'" + dir + "/code'";
    [[maybe_unused]] const int status = std::system(command.c_str());
    run_result r;
    std::istringstream(read_text(dir + "/code")) >> r.code;
    r.out = read_text(dir + "/out");
    r.err = read_text(dir + "/err");
    return r;
}

class PlayCommand : public ::testing::Test {
protected:
    void SetUp() override { vadiru_test::isolate(); }
    std::string clip(const char* name, uint32_t frames, bool wav)
    {
        clipmaker::clip_spec recipe;
        recipe.path = vadiru_test::scratch_dir("clips") + "/" + name + ".avi";
        recipe.frames = frames;
        recipe.width = 64;
        recipe.height = 48;
        if (wav)
            recipe.wav_path = vadiru_test::scratch_dir("clips") + "/" + name + ".wav";
        EXPECT_TRUE(clipmaker::write_clip(recipe, nullptr));
        return recipe.path;
    }
};

TEST_F(PlayCommand, PlaysAListFileAndSumsItUp)
{
    const std::string a = clip("a", 10, false), b = clip("b", 12, true);
    const std::string list = vadiru_test::scratch_dir() + "/list.txt";
    std::ofstream(list) << "# two clips\n\"" << a << "\"\n\"" << b << "\" wav=\"" << b.substr(0, b.size() - 4)
                        << ".wav\" start=2 end=9\n";
    const run_result r = vadiru("play --speed max --trace '" + vadiru_test::scratch_dir("trace") + "' --list '" + list + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("event 1: started"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event 32: list end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 clips: 18 frames shown, 0 dropped"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(vadiru_test::scratch_dir("trace") + "/frames.txt"));
}

TEST_F(PlayCommand, AMissingClipFailsNamingTheError)
{
    const run_result r = vadiru("play --speed max '" + vadiru_test::scratch_dir() + "/none.avi'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("location"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error 100"), std::string::npos) << r.err;
}

TEST_F(PlayCommand, ABadListLineIsNamedWithItsNumber)
{
    const std::string list = vadiru_test::scratch_dir() + "/list.txt";
    std::ofstream(list) << "a.avi\nb.avi loud\n";
    const run_result r = vadiru("play --list '" + list + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("list.txt:2: unknown option 'loud'"), std::string::npos) << r.err;
}
#endif

} // namespace
