// The Windows backend where it does more than call through.
#include "support/vadiru_test.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Arguments a command line must carry through unchanged: the child's C
// runtime splits the line again by its own rules.
const std::vector<std::string>& awkward_arguments()
{
    static const std::vector<std::string> args = {
        "plain", "", "two words", "say \"hi\"", "\"", "trailing\\", "trailing space\\ ",
        "C:\\dir with space\\", "\\\\server\\share", "back\\\\\"quote", "tab\there", "multi\\\\\\"};
    return args;
}

VADIRU_TEST_CHILD(compare_arguments)
{
    const auto& expected = awkward_arguments();
    if (args.size() != expected.size())
        return 100;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != expected[i])
            return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST(CommandLine, ArgumentsArriveAsGiven)
{
    vadiru_test::isolate();
    EXPECT_EQ(vadiru_test::run_child("compare_arguments", awkward_arguments()), 0)
        << "0: all equal; n: argument n-1 differs; 100: another count";
}

VADIRU_TEST_CHILD(read_key)
{
    char value[32] = {};
    plat::profile_get_string("Cache.ini", "s", "k", "", value, sizeof value);
    return args.at(0) == value ? 0 : 1;
}

VADIRU_TEST_CHILD(write_key)
{
    return plat::profile_write_string("Cache.ini", "s", "k", args.at(0).c_str()) ? 0 : 1;
}

// Wine keeps a profile file it has read in a cache of the process; another
// process's change must still be seen, and must survive this process's next
// write.
TEST(Profile, ChangesOfOtherProcessesAreSeen)
{
    vadiru_test::isolate();
    ASSERT_TRUE(plat::profile_write_string("Cache.ini", "s", "k", "mine"));
    ASSERT_EQ(vadiru_test::run_child("write_key", {"theirs"}), 0);
    char value[32] = {};
    plat::profile_get_string("Cache.ini", "s", "k", "", value, sizeof value);
    EXPECT_STREQ(value, "theirs");

    ASSERT_EQ(vadiru_test::run_child("write_key", {"again"}), 0);
    ASSERT_TRUE(plat::profile_write_string("Cache.ini", "s", "other", "x"));
    EXPECT_EQ(vadiru_test::run_child("read_key", {"again"}), 0);
}

// Without a profile directory of their own the files are the system's, in
// the Windows directory, named by their bare names.
TEST(Profile, FilesLiveInTheWindowsDirectoryByDefault)
{
    vadiru_test::isolate();
    ASSERT_TRUE(plat::env_set("VADIRU_PROFILE_DIR", nullptr));
    const std::string file = "vaDiru-test-" + std::to_string(plat::process_id()) + ".ini";
    const std::string directory = plat::profile_directory();
    EXPECT_TRUE(std::filesystem::is_directory(directory)) << directory;
    EXPECT_EQ(plat::profile_path(file.c_str()), directory + "\\" + file);

    ASSERT_TRUE(plat::profile_write_string(file.c_str(), "s", "k", "v"));
    EXPECT_TRUE(std::filesystem::exists(plat::profile_path(file.c_str())));
    EXPECT_EQ(vadiru_test::ini_value(file.c_str(), "s", "k"), "v");
    std::error_code ignored;
    std::filesystem::remove(plat::profile_path(file.c_str()), ignored);
}

// The volume queries take the root of whatever path they are given.
TEST(Disk, QueriesFindTheVolumeOfAnySpelling)
{
    vadiru_test::isolate();
    std::string forward = vadiru_test::scratch_dir("cap");
    for (char& c : forward)
        c = c == '\\' ? '/' : c;
    std::string backward = forward;
    for (char& c : backward)
        c = c == '/' ? '\\' : c;
    for (const std::string& path : {forward, backward, backward + "\\", std::string("relative\\missing")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(plat::query_drive_type(path.c_str()), plat::drive_type::fixed);
        uint64_t free_bytes = 0;
        EXPECT_TRUE(plat::query_free_space(path.c_str(), &free_bytes));
        EXPECT_GT(free_bytes, 0u);
        const uint32_t sector = plat::query_sector_size(path.c_str());
        EXPECT_TRUE(sector >= 512 && (sector & (sector - 1)) == 0) << sector;
    }
}

TEST(Disk, ADriveThatIsNotThereHasNoRoot)
{
    // Wine maps C: and Z: only; Windows machines rarely have a Q:.
    EXPECT_EQ(plat::query_drive_type("Q:\\capture"), plat::drive_type::no_root);
    uint64_t free_bytes = 7;
    EXPECT_FALSE(plat::query_free_space("Q:\\capture", &free_bytes));
    EXPECT_EQ(free_bytes, 0u);
    EXPECT_EQ(plat::query_sector_size("Q:\\capture"), 4096u) << "the default when the volume does not say";
}

} // namespace
