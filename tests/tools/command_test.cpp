// `vadiru` run as a user runs it: a table of command lines with the exit
// code and the words expected, over clips and files made for the case.
#include "tool_run.h"

#include "clipmaker/clip.h"
#include "fixtures/riff_bytes.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using tool_test::run_vadiru;

struct tool_case {
    const char* name;
    std::vector<std::string> args; // "@NAME" stands for a file made below
    int code;
    const char* out; // expected within standard output, or null
    const char* err; // expected within standard error, or null
    friend void PrintTo(const tool_case& c, std::ostream* to) { *to << c.name; }
};

const tool_case cases[] = {
    {"help lists the commands", {"help"}, 0, "  capture ", nullptr},
    {"help names the play window", {"help"}, 0, "(--list FILE; --window --info to watch)", nullptr},
    {"version", {"--version"}, 0, "vadiru 2.", nullptr},
    {"an unknown command", {"show"}, 1, nullptr, "unknown command 'show'"},
    {"play --help", {"play", "--help"}, 0, "--trace DIR      the board writes DIR/frames.txt", nullptr},
    {"play -h names the list file's options", {"play", "-h"}, 0, "noaudio: play the clip without its sound", nullptr},
    {"capture -h", {"capture", "-h"}, 0, "--duration S", nullptr},
    {"info --help after a file", {"info", "@clip", "--help"}, 0, "usage: vadiru info FILE.avi [--json]", nullptr},
    {"info describes a clip", {"info", "@clip"}, 0, "frames           5, interlaced (2 fields per frame)", nullptr},
    {"info as JSON", {"info", "--json", "@clip"}, 0, "\"bytes_per_frame\": 6406", nullptr},
    {"info without a file", {"info", "--json"}, 1, nullptr, "vadiru info: no file given"},
    {"info of two files", {"info", "@clip", "@clip"}, 1, nullptr, "more than one file"},
    {"info of a missing file", {"info", "@missing"}, 1, nullptr, "missing.avi: no such file"},
    {"info of a directory", {"info", "@dir"}, 1, nullptr, ": a directory, not a file"},
    {"info of an empty file", {"info", "@empty"}, 1, nullptr, ": an empty file (0 bytes)"},
    {"info of a text file", {"info", "@text"}, 1, nullptr, ": not a RIFF file"},
    {"info of a too long path", {"info", "@long"}, 1, nullptr, "characters; at most 251 fit"},
    {"play of a missing file", {"play", "@missing"}, 1, nullptr, "missing.avi: no such file"},
    {"play of a directory", {"play", "@dir"}, 1, nullptr, ": a directory, not a file"},
    {"play of an empty file", {"play", "@empty"}, 1, nullptr, ": an empty file (0 bytes)"},
    {"play of a too long path", {"play", "@long"}, 1, nullptr, "characters; at most 251 fit"},
    {"play of a missing WAV file", {"play", "--list", "@wavlist"}, 1, nullptr, "nowhere.wav: no such file"},
    {"a JFIF first frame names the marker and the cure",
     {"info", "@jfif"}, 1, nullptr, "lacks the \"AVI1\" APP0 marker that board frames carry"},
    {"clips of different frame times",
     {"play", "--speed", "max", "@clip", "@pal"}, 1, nullptr,
     "the frame time (microseconds per frame) differs: 33367 in the first clip, 40000 in clip 2"},
    {"a first clip without sound mutes the list",
     {"play", "--speed", "max", "--quiet", "@mute", "@clip"}, 0, "2 clips: 10 frames shown",
     "warning: the first clip has no sound"},
    {"a list file with relative paths", {"play", "--speed", "max", "--list", "@list"}, 0,
     "2 clips: 7 frames shown, 0 dropped", nullptr},
    {"a bad list line names its number", {"play", "--list", "@badlist"}, 1, nullptr, "bad.txt:2: unknown option 'loud'"},
    {"a speed beyond what the board keeps", {"play", "--speed", "1e7", "@clip"}, 1, nullptr,
     "--speed takes realtime, max or a factor from 0.01 to 20, not '1e7'"},
    {"capture's speed is bounded too", {"capture", "--dir", "@relcap", "--speed", "0"}, 1, nullptr,
     "--speed takes realtime, max or a factor"},
    {"events as JSON lines", {"play", "--speed", "max", "--events", "json", "@clip"}, 0,
     "\"event\": \"list end\", \"code\": 32, \"clip\": 1, \"frame\": 5, \"dropped\": 0}", nullptr},
    {"events in another form", {"play", "--events", "xml", "@clip"}, 1, nullptr, "--events takes json"},
    {"config names the values it wrote", {"config"}, 0, "CapWriteMode         missing: 2 written", nullptr},
    {"mkclip past 4 GiB", {"mkclip", "@missing", "--frames", "200000"}, 1, nullptr,
     "past the 4 GiB an AVI file holds; at most about"},
    {"repair without a file", {"repair"}, 1, nullptr, "vadiru repair: no file given"},
    {"repair of a clip that is no capture", {"repair", "@clip"}, 1, nullptr, "not a capture file"},
    {"conform of one file", {"conform", "@clip"}, 1, nullptr, "give the clip to read and the file to write"},
    {"conform onto itself", {"conform", "@clip", "@clip"}, 1, nullptr, "the files read and written must differ"},
    {"conform of a text file", {"conform", "@text", "@missing"}, 1, nullptr, "not an AVI file"},
    {"conform of a clip without frames", {"conform", "@empty", "@missing"}, 1, nullptr, "not an AVI file"},
    {"conform of a board clip keeps it", {"conform", "@clip", "@missing"}, 0, "5 frames of 320 x 240 at 33367 us", nullptr},
    // The one case that takes a second: the duration's own.
    {"capture for a duration", {"capture", "--dir", "@relcap", "--duration", "1", "--speed", "max"}, 0,
     "capture was ended: 1 files", nullptr},
    {"capture into a relative directory", {"capture", "--dir", "@relcap", "--frames", "10", "--speed", "max"}, 0,
     "the frame or byte limit was reached: 1 files, 10 frames", nullptr},
};

class ToolCommand : public ::testing::TestWithParam<tool_case> {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        const std::string dir = vadiru_test::scratch_dir("files");
        files_["@clip"] = clip(dir + "/clip.avi", clipmaker::micro_sec_per_frame_29_97, 48000);
        files_["@pal"] = clip(dir + "/pal.avi", clipmaker::micro_sec_per_frame_25, 48000);
        files_["@mute"] = clip(dir + "/mute.avi", clipmaker::micro_sec_per_frame_29_97, 0);
        files_["@jfif"] = jfif(dir + "/jfif.avi");
        files_["@missing"] = dir + "/missing.avi";
        files_["@dir"] = vadiru_test::scratch_dir("files/folder.avi");
        files_["@empty"] = write(dir + "/empty.avi", "");
        files_["@text"] = write(dir + "/text.avi", "these are not the frames you want\n");
        files_["@long"] = dir + "/" + std::string(260, 'x') + ".avi";
        files_["@list"] = write(dir + "/show.txt", "# beside the list\nmute.avi end=2\n\"clip.avi\" start=1 end=5\n");
        files_["@wavlist"] = write(dir + "/wav.txt", "clip.avi wav=nowhere.wav\n");
        files_["@badlist"] = write(dir + "/bad.txt", "clip.avi\nclip.avi loud\n");
        files_["@relcap"] =
            std::filesystem::relative(vadiru_test::scratch_dir("cap"), std::filesystem::current_path()).string();
    }

    static std::string clip(const std::string& path, uint32_t usec, uint32_t rate)
    {
        clipmaker::clip_spec s;
        s.path = path;
        s.frames = 5;
        s.width = 320;
        s.height = 240;
        s.micro_sec_per_frame = usec;
        s.fields = 2;
        s.audio_rate = rate;
        std::string error;
        EXPECT_TRUE(clipmaker::write_clip(s, &error)) << error;
        return path;
    }

    static std::string write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A clip whose frames carry JFIF markers, as ffmpeg writes them.
    static std::string jfif(const std::string& path)
    {
        clip(path, clipmaker::micro_sec_per_frame_25, 0);
        std::string b = vadiru_test::read_file(path);
        for (size_t at = 0; (at = b.find("AVI1", at)) != std::string::npos; at += 4)
            b.replace(at, 4, "JFIF");
        return write(path, b);
    }

    std::string expand(const std::string& text) const
    {
        const auto found = files_.find(text);
        return found == files_.end() ? text : found->second;
    }

    std::map<std::string, std::string> files_;
};

TEST_P(ToolCommand, SaysWhatItDid)
{
    const tool_case& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expand(a));
    const vadiru_test::run_result r = run_vadiru(args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    if (c.out) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << "standard output:\n" << r.out;
    }
    if (c.err) {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << "standard error:\n" << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolCommand, ::testing::ValuesIn(cases), vadiru_test::named_case{});

TEST(ConfigCommand, NamesTheValueItReplacedAndWhy)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nCapWriteMode=7\nCapPriority=0\n");
    const vadiru_test::run_result r = run_vadiru({"config"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("CapWriteMode         7 is outside what it accepts: 2 written"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PlayPrio             missing: 15 written"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("CapPriority          "), r.out.rfind("CapPriority          ")) << "a value kept is not named\n"
                                                                                          << r.out;
}

} // namespace
