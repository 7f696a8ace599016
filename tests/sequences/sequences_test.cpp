// Random sequences of every export, from 1 to 4 host threads, through the
// shared library in a process of their own (sequence_host), with the board
// simulated at full speed. Each case makes the files, writes the settings
// and runs the host for a few seconds; a failure names the seed to run again:
//
//   VADIRU_SEQUENCE_SEED=N VADIRU_SEQUENCE_SECONDS=S ctest -R Sequences
//
// VADIRU_SEQUENCE_SKIP (comma separated) names paths to leave out
// (sequence_host --skip=NAME).
#include "fixtures/avi_fixture.h"
#include "fixtures/riff_bytes.h"
#include "fixtures/wav_fixture.h"
#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct settings_case {
    const char* name;
    const char* ini; // the [vaDiru] section
};

const settings_case cases[] = {
    {"Defaults", "NoScrubbingBuffer=0\n"},
    {"AllocateOnce", "AllocateOnce=1\nNoScrubbingBuffer=0\n"},
    {"CloseFilesNoScrubbing", "CloseFiles=1\nNoScrubbingBuffer=1\n"},
};

std::string env_or(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

void make_files(const std::string& dir)
{
    using fixtures::build_avi;
    fixtures::write_file(dir + "/good_short.avi", build_avi({.frames = 10}));
    fixtures::write_file(dir + "/good_long.avi", build_avi({.frames = 60}));
    fixtures::write_file(dir + "/silent.avi", build_avi({.frames = 12, .audio = false}));
    fixtures::write_file(dir + "/other_size.avi", build_avi({.frames = 8, .width = 128}));
    fixtures::bytes damaged = build_avi({.frames = 20});
    damaged.resize(damaged.size() / 2);
    fixtures::write_file(dir + "/damaged.avi", damaged);
    fixtures::write_file(dir + "/sound.wav", fixtures::build_wav({.data_bytes = 40000}));
    fixtures::write_file(dir + "/bad.wav", fixtures::bytes(64, 0x5a));
    std::filesystem::create_directories(dir + "/capture");
}

class Sequences : public ::testing::TestWithParam<settings_case> {};

TEST_P(Sequences, EveryCallReturnsOneOrAReportAndNothingIsHeld)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", std::string("[vaDiru]\n") + GetParam().ini);
    ASSERT_TRUE(plat::env_set("KDXSIM_SPEED", "max"));
    const std::string dir = vadiru_test::scratch_dir("files");
    make_files(dir);

    std::vector<std::string> command{
        (std::filesystem::path(plat::executable_path()).parent_path() / SEQUENCE_HOST).string(), dir,
        env_or("VADIRU_SEQUENCE_SEED", "1"), "0", env_or("VADIRU_SEQUENCE_SECONDS", "3")};
    std::vector<std::string> skipped;
    std::stringstream extra(env_or("VADIRU_SEQUENCE_SKIP", ""));
    for (std::string name; std::getline(extra, name, ',');)
        skipped.push_back(name);
    for (const std::string& name : skipped)
        command.push_back("--skip=" + name);

    const int code = plat::process_run(command);
    std::string seed;
    std::ifstream(dir + "/seed") >> seed;
    EXPECT_EQ(code, 0) << "sequence seed " << seed << " (1: a check failed, 3: a hang, else a crash)";
    plat::env_set("KDXSIM_SPEED", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Settings, Sequences, ::testing::ValuesIn(cases), vadiru_test::named_case{});

} // namespace
