// The debug log "Quillo_DEBUG.log": five-digit numbered lines, nothing
// deleted, numbering continued across runs.
#include "frame/errors.h"
#include "support/vadiru_test.h"

namespace {

using vadiru_test::ini_value;

std::string debug_line(const char* key)
{
    return ini_value("Quillo_DEBUG.log", "Log", key).value_or("<absent>");
}

class DebugLogFile : public vadiru_test::AttachedTest {
    void before_attach() override { vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nDebugLogFile=1\n"); }
};

TEST_F(DebugLogFile, StartsWithTheStartLineAndNumbersFormattedLines)
{
    EXPECT_EQ(debug_line("00001"), "Kadex vaDiru Started");
    DebugLog("entry %d of %s", 3, "list");
    EXPECT_EQ(debug_line("00002"), "entry 3 of list");
    EXPECT_EQ(debug_line("LastLine"), "00002");
    // Only the error log is configured off.
    EXPECT_FALSE(vadiru_test::profile_file_exists("Vexoplay.log"));
}

TEST_F(DebugLogFile, NumberingContinuesAfterARestart)
{
    vadiru_process_detach();
    vadiru_process_attach(nullptr);
    EXPECT_EQ(debug_line("00001"), "Kadex vaDiru Started");
    EXPECT_EQ(debug_line("00002"), "Kadex vaDiru Started");
    EXPECT_EQ(debug_line("LastLine"), "00002");
}

TEST_F(DebugLogFile, LineBreaksNeverReachTheFile)
{
    // A trailing line break is dropped; one inside (a file name) becomes a space.
    DebugLog("New: audio: %8lu Bytes\n", 7ul);
    DebugLog("File: %s", "a\nb.avi");
    EXPECT_EQ(debug_line("00002"), "New: audio:        7 Bytes");
    EXPECT_EQ(debug_line("00003"), "File: a b.avi");
}

class NoDebugLogFile : public vadiru_test::AttachedTest {};

TEST_F(NoDebugLogFile, WritesNothing)
{
    DebugLog("dropped");
    EXPECT_FALSE(vadiru_test::profile_file_exists("Quillo_DEBUG.log"));
}

} // namespace
