// A profile file that is a symbolic link (shared with other software) stays
// a link: writes replace the file it points to, atomically there.
#include "support/programs.h"
#include "support/vadiru_test.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* original = "[vaDiru]\nLogFile=1\n";

enum class writer { write_string, update };

struct LinkCase {
    const char* name;
    // Links from "Kadex.ini" on, each a target as written into the link
    // ("@" stands for the scratch folder); the last one's target is the file.
    std::vector<std::string> targets;
    bool target_exists;
    writer how;
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileLink : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override { vadiru_test::isolate(); }

    fs::path expand(const std::string& target) const
    {
        return target[0] == '@' ? fs::path(vadiru_test::scratch_dir() + target.substr(1)) : fs::path(target);
    }

    // Makes the chain of links; returns the path of the file it ends at.
    fs::path make_links(const std::vector<std::string>& targets)
    {
        fs::path link = vadiru_test::profile_file("Kadex.ini");
        fs::create_directories(link.parent_path());
        for (const std::string& target : targets) {
            fs::create_symlink(expand(target), link);
            link = expand(target).is_absolute() ? expand(target) : link.parent_path() / expand(target);
            fs::create_directories(link.parent_path());
        }
        return link;
    }
};

TEST_P(ProfileLink, WritesReplaceTheTarget)
{
    const LinkCase& c = GetParam();
    const fs::path target = make_links(c.targets);
    if (c.target_exists) {
        std::ofstream(target, std::ios::binary) << original;
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }

    if (c.how == writer::write_string) {
        ASSERT_TRUE(plat::profile_write_string("Kadex.ini", "vaDiru", "UseVXD", "0"));
    } else {
        ASSERT_TRUE(plat::profile_update("Kadex.ini", [](plat::profile_editor& ini) {
            ini.write_string("vaDiru", "UseVXD", std::to_string(ini.get_int("vaDiru", "LogFile", 1) - 1).c_str());
        }));
    }

    const fs::path link = vadiru_test::profile_file("Kadex.ini");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), expand(c.targets.front()));
    EXPECT_EQ(vadiru_test::read_file(target.string()), c.target_exists ? std::string(original) + "UseVXD=0\n" : "[vaDiru]\nUseVXD=0\n");
    EXPECT_EQ(plat::profile_get_int("Kadex.ini", "vaDiru", "UseVXD", 9), 0u);
    if (c.target_exists) {
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileLink,
    ::testing::Values(LinkCase{"Relative", {"../shared/Kadex.ini"}, true, writer::write_string},
                      LinkCase{"Absolute", {"@/elsewhere/board.ini"}, true, writer::write_string},
                      LinkCase{"Chain", {"second.ini", "@/elsewhere/board.ini"}, true, writer::update},
                      LinkCase{"DanglingWriteString", {"@/elsewhere/board.ini"}, false, writer::write_string},
                      LinkCase{"DanglingUpdate", {"@/elsewhere/board.ini"}, false, writer::update}),
    [](const auto& test) { return std::string(test.param.name); });

// A loop of links is refused, and left as it was.
TEST(ProfileLinkLoop, IsRefusedUntouched)
{
    vadiru_test::isolate();
    const fs::path link = vadiru_test::profile_file("Kadex.ini");
    fs::create_directories(link.parent_path());
    fs::create_symlink("other.ini", link);
    fs::create_symlink("Kadex.ini", link.parent_path() / "other.ini");
    EXPECT_FALSE(plat::profile_write_string("Kadex.ini", "vaDiru", "UseVXD", "0"));
    EXPECT_EQ(plat::last_error(), static_cast<uint32_t>(ELOOP));
    EXPECT_EQ(fs::read_symlink(link), "other.ini");
}

} // namespace
