// The configuration reader: read once at attach, every value validated, the
// replacements written back in the table's order.
#include "frame/memory.h"
#include "frame/settings.h"
#include "platform/hooks.h"
#include "support/vadiru_test.h"

#include <string>

namespace {

using vadiru_test::ini_entries;
using vadiru_test::ini_section;
using vadiru_test::ini_value;

class NoConfiguration : public vadiru_test::AttachedTest {};

TEST_F(NoConfiguration, WritesTheWholeTableBackInOrder)
{
    const ini_entries expected = {
        {"DefaultAVICacheSize", "4"}, {"DefaultWAVCacheSize", "1500"}, {"DefaultAVIBlockSize", "64"},
        {"DefaultWAVBlockSize", "256"}, {"PlayPrioCl", "128"}, {"PlayPrio", "15"}, {"UseVXD", "0"},
        {"CloseFiles", "1"}, {"AllocateOnce", "0"}, {"LogFile", "0"}, {"InfoBox", "0"}, {"UnbufferedRead", "1"},
        {"NoScrubbingBuffer", "1"}, {"CapCacheFrames", "30"}, {"CapPriority", "0"}, {"CapBlockSize", "64"},
        {"CapCacheSize", "1024"}, {"CapWriteMode", "2"},
    };
    EXPECT_EQ(ini_section("Kadex.ini", "vaDiru"), expected);
}

TEST_F(NoConfiguration, TakesTheReplacementsInForce)
{
    EXPECT_EQ(settings.DefaultAVICacheSize, 4u << 20);
    EXPECT_EQ(settings.DefaultWAVCacheSize, 1536000u);
    EXPECT_EQ(settings.DefaultAVIBlockSize, 64u << 10);
    EXPECT_EQ(settings.DefaultWAVBlockSize, 256u << 10);
    EXPECT_EQ(settings.PlayPrioCl, 128u);
    EXPECT_EQ(settings.PlayPrio, 15);
    EXPECT_EQ(settings.CacheFullPause, 0u);
    EXPECT_EQ(settings.UseVXD, 0u);
    EXPECT_EQ(settings.CloseFiles, 1u);
    EXPECT_EQ(settings.DebugLogFile, 0u);
    EXPECT_EQ(settings.UnbufferedRead, 1u);
    EXPECT_EQ(settings.NoScrubbingBuffer, 1u);
    EXPECT_EQ(settings.CapCacheFrames, 30u);
    EXPECT_EQ(settings.CapPriority, 0u);
    EXPECT_EQ(settings.CapBlockSize, 64u << 10);
    EXPECT_EQ(settings.CapCacheSize, 1024u << 10);
    EXPECT_EQ(settings.CapWriteMode, 2u);
}

// One key set in the file: the value in force and what the key holds after.
struct KeyCase {
    const char* lines;        // the section's lines
    uint32_t Settings::*field; // the value looked at
    uint32_t in_force;
    const char* key;
    const char* key_after; // null: the key is absent after attach
};

// "CapBlockSize=64\nCapCacheSize=500\n" -> "CapBlockSize_64_CapCacheSize_500"
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << vadiru_test::case_name(c.lines);
}

class OneKey : public vadiru_test::AttachedTest, public ::testing::WithParamInterface<KeyCase> {
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini", std::string("[vaDiru]\n") + GetParam().lines);
    }
};

TEST_P(OneKey, ValueInForceAndKeyAfter)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(settings.*c.field, c.in_force);
    const auto after = ini_value("Kadex.ini", "vaDiru", c.key);
    if (c.key_after)
        EXPECT_EQ(after.value_or("<absent>"), c.key_after);
    else
        EXPECT_FALSE(after.has_value()) << *after;
}

using S = Settings;
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, OneKey,
    ::testing::Values(
        KeyCase{"DefaultAVICacheSize=32\n", &S::DefaultAVICacheSize, 32u << 20, "DefaultAVICacheSize", "32"},
        KeyCase{"DefaultAVICacheSize=33\n", &S::DefaultAVICacheSize, 4u << 20, "DefaultAVICacheSize", "4"},
        // 4096 MB wraps to 0 in 32 bits, which is out of range.
        KeyCase{"DefaultAVICacheSize=4096\n", &S::DefaultAVICacheSize, 4u << 20, "DefaultAVICacheSize", "4"},
        // 4100 MB wraps to 4 MB, which is accepted as it stands.
        KeyCase{"DefaultAVICacheSize=4100\n", &S::DefaultAVICacheSize, 4u << 20, "DefaultAVICacheSize", "4100"},
        KeyCase{"DefaultWAVCacheSize=1152\n", &S::DefaultWAVCacheSize, 1179648, "DefaultWAVCacheSize", "1152"},
        KeyCase{"DefaultWAVCacheSize=1151\n", &S::DefaultWAVCacheSize, 1536000, "DefaultWAVCacheSize", "1500"},
        KeyCase{"DefaultAVIBlockSize=1024\n", &S::DefaultAVIBlockSize, 1u << 20, "DefaultAVIBlockSize", "1024"},
        KeyCase{"DefaultAVIBlockSize=15\n", &S::DefaultAVIBlockSize, 64u << 10, "DefaultAVIBlockSize", "64"},
        KeyCase{"PlayPrioCl=32\n", &S::PlayPrioCl, 32, "PlayPrioCl", "32"},
        KeyCase{"PlayPrioCl=129\n", &S::PlayPrioCl, 128, "PlayPrioCl", "128"},
        KeyCase{"CacheFullPause=501\n", &S::CacheFullPause, 40, "CacheFullPause", "40"},
        KeyCase{"CacheFullPause=500\n", &S::CacheFullPause, 500, "CacheFullPause", "500"},
        KeyCase{"LogFile=2\n", &S::LogFile, 0, "LogFile", "0"},
        KeyCase{"InfoBox=1\n", &S::InfoBox, 1, "InfoBox", "1"},
        // Out of range counts as 0 but is left for the user to correct.
        KeyCase{"DebugLogFile=5\n", &S::DebugLogFile, 0, "DebugLogFile", "5"},
        KeyCase{"CapCacheFrames=3\n", &S::CapCacheFrames, 30, "CapCacheFrames", "30"},
        KeyCase{"CapPriority=4\n", &S::CapPriority, 4, "CapPriority", "4"},
        KeyCase{"CapWriteMode=3\n", &S::CapWriteMode, 3, "CapWriteMode", "3"},
        KeyCase{"CapWriteMode=0\n", &S::CapWriteMode, 2, "CapWriteMode", "2"},
        // Rounded down to whole blocks of the CapBlockSize in force.
        KeyCase{"CapBlockSize=64\nCapCacheSize=1000\n", &S::CapCacheSize, 983040, "CapCacheSize", "1000"},
        // 500 KB rounds to 458752 bytes, below the 512 KB minimum.
        KeyCase{"CapBlockSize=64\nCapCacheSize=500\n", &S::CapCacheSize, 1048576, "CapCacheSize", "1024"},
        KeyCase{"CapBlockSize=1024\nCapCacheSize=8191\n", &S::CapCacheSize, 7u << 20, "CapCacheSize", "8191"},
        // A bad block size is replaced first; the cache rounds to its 64 KB.
        KeyCase{"CapBlockSize=2000\nCapCacheSize=1000\n", &S::CapCacheSize, 983040, "CapBlockSize", "64"},
        KeyCase{"UseVXD=0\n", &S::UseVXD, 0, "UseVXD", "0"},
        KeyCase{"CloseFiles=7\n", &S::CloseFiles, 1, "CloseFiles", "1"},
        // A 0 takes effect unless unbuffered reads ask for closed files.
        KeyCase{"CloseFiles=0\nUnbufferedRead=0\n", &S::CloseFiles, 0, "CloseFiles", "0"},
        KeyCase{"CloseFiles=0\nUnbufferedRead=1\n", &S::CloseFiles, 1, "CloseFiles", "0"}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return vadiru_test::case_name(p.param.lines); });

struct SignedCase {
    const char* value;
    int32_t in_force;
    const char* key_after;
};

void PrintTo(const SignedCase& c, std::ostream* os)
{
    *os << "PlayPrio=" << c.value;
}

class PlayPrio : public vadiru_test::AttachedTest, public ::testing::WithParamInterface<SignedCase> {
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini", std::string("[vaDiru]\nPlayPrio=") + GetParam().value + "\n");
    }
};

TEST_P(PlayPrio, IsASignedRange)
{
    EXPECT_EQ(settings.PlayPrio, GetParam().in_force);
    EXPECT_EQ(ini_value("Kadex.ini", "vaDiru", "PlayPrio").value_or("<absent>"), GetParam().key_after);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, PlayPrio,
                         ::testing::Values(SignedCase{"-1", 15, "15"}, SignedCase{"0", 15, "15"},
                                           SignedCase{"1", 1, "1"}, SignedCase{"99", 99, "99"},
                                           SignedCase{"100", 15, "15"}),
                         [](const ::testing::TestParamInfo<SignedCase>& p) {
                             return vadiru_test::case_name(std::string("PlayPrio=") + p.param.value) + (p.param.value[0] == '-' ? "_negative" : "");
                         });

// A stand-in memory driver that answers every request.
bool accept_all(uint32_t, const void*, uint32_t, void*, uint32_t, uint32_t*)
{
    return true;
}

class UseVXD : public vadiru_test::AttachedTest {
protected:
    void before_attach() override
    {
        plat::hooks::install_device("\\\\.\\PXM.VXD", accept_all);
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nUseVXD=7\n");
    }
};

TEST_F(UseVXD, AnyNonzeroValueOpensTheDriverAndStays)
{
    EXPECT_EQ(settings.UseVXD, 1u);
    EXPECT_EQ(bVxdOpen, 1u);
    EXPECT_EQ(ini_value("Kadex.ini", "vaDiru", "UseVXD").value_or("<absent>"), "7");
}

TEST_F(NoConfiguration, AbsentUseVXDLeavesTheDriverClosed)
{
    EXPECT_EQ(bVxdOpen, 0u);
}

} // namespace
