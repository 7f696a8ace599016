// Capture directories: what zkAVICap_AddCapturePath refuses, and which
// directory and name each new file gets by free space.
#include "capture_test.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace capture_test {
namespace {

constexpr uint64_t MB = 1048576;

class CapturePaths : public CaptureTest {};

TEST_F(CapturePaths, RefusalsNameWhatIsWrong)
{
    const std::string folder = dir();
    const std::string file = folder + "/plain.txt";
    std::ofstream(file) << "x";
    const std::string longest = folder + "/" + std::string(cap_path_max - folder.size() - 1, 'd');
    std::filesystem::create_directory(longest);
    const std::string too_long = longest + "e";
    std::filesystem::create_directory(too_long);
    struct row {
        std::string path;
        uint32_t reserve, loc, err;
    };
    const row rows[] = {
        {file, 0, 187, VADIRU_ERR_CAP_NOT_DIRECTORY},
        {folder + "/missing", 0, 190, VADIRU_ERR_CAP_PATH_MISSING},
        {too_long, 0, 340, VADIRU_ERR_CAP_PATH_TOO_LONG},
        {std::string(300, 'x'), 0, 340, VADIRU_ERR_CAP_PATH_TOO_LONG},
        {"relative/dir", 0, 186, VADIRU_ERR_CAP_DRIVE_TYPE},
        {folder, 4096, 341, VADIRU_ERR_CAP_RESERVE_RANGE},
    };
    for (const row& r : rows) {
        // On Windows the text before the first separator is the drive; the
        // drive type query answers for it.
        if (r.path == "relative/dir" && plat::path_separator() != '/')
            continue;
        EXPECT_EQ(zkAVICap_AddCapturePath(caller, r.path.c_str(), r.reserve), 0u) << r.path;
        EXPECT_EQ(last_error_location(), r.loc) << r.path;
        EXPECT_EQ(last_error(), r.err) << r.path;
    }
    EXPECT_EQ(g_pCapture->dwPathCount.load(), 0u);
    // The longest name that leaves room for the files' names is taken.
    EXPECT_EQ(zkAVICap_AddCapturePath(caller, longest.c_str(), 4095), 1u);
    EXPECT_EQ(g_pCapture->dwPathCount.load(), 1u);
}

TEST_F(CapturePaths, ReadOnlyDirectoryIsRefused)
{
    const std::string folder = dir("ro");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    plat::path_attributes a;
    ASSERT_TRUE(plat::query_attributes(folder.c_str(), a));
    if (!a.read_only)
        GTEST_SKIP() << "this user may write anywhere";
    EXPECT_EQ(zkAVICap_AddCapturePath(caller, folder.c_str(), 0), 0u);
    EXPECT_EQ(last_error_location(), 188u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_READ_ONLY);
}

TEST_F(CapturePaths, NeedsAnInitialisedLibraryAndAnOpenSession)
{
    ASSERT_EQ(zkAVICap_Close(caller), 1u);
    EXPECT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 0u);
    EXPECT_EQ(last_error_location(), 183u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_NO_SESSION);
    ASSERT_EQ(zkAVICap_GoodBye(caller), 1u);
    EXPECT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 0u);
    EXPECT_EQ(last_error_location(), 182u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_NOT_INITIALISED);
}

TEST_F(CapturePaths, NoDirectoryMeansStartFailsAndUnprepares)
{
    ASSERT_TRUE(prepare(basic_properties()));
    EXPECT_EQ(zkAVICap_StartCapture(caller), 0u);
    EXPECT_EQ(last_error_location(), 337u);
    EXPECT_EQ(last_error(), VADIRU_ERR_NO_DISK_SPACE);
    EXPECT_EQ(g_pCapture->bPrepared, 0u);
}

// Free space the test sets per directory, less what capture has written
// there since.
std::mutex space_lock;
std::map<std::string, uint64_t> space;

uint64_t written_in(const std::string& folder)
{
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

uint64_t test_free_space(const char* root)
{
    std::lock_guard<std::mutex> hold(space_lock);
    const auto it = space.find(root);
    if (it == space.end())
        return 0;
    const uint64_t used = written_in(root);
    return it->second > used ? it->second - used : 0;
}

class FileSelection : public CapturePaths {
protected:
    void SetUp() override
    {
        CapturePaths::SetUp();
        // The test's directories lie on one drive there, and share its space.
        if (plat::path_separator() != '/')
            GTEST_SKIP() << "the free space of a Windows drive is that of all its directories";
        space.clear();
        SetFreeSpaceQuery(test_free_space);
        // The query is taken when the session is made.
        ASSERT_EQ(zkAVICap_Close(caller), 1u);
        ASSERT_EQ(zkAVICap_Open(caller), 1u);
    }
    std::string folder_with(const std::string& name, uint64_t free_bytes, uint32_t reserve_mb = 0)
    {
        const std::string folder = dir(name);
        space[folder] = free_bytes;
        EXPECT_EQ(zkAVICap_AddCapturePath(caller, folder.c_str(), reserve_mb), 1u);
        return folder;
    }
    // The directory SelectCaptureFile picks, or "" when none has room.
    std::string select(uint32_t* budget = nullptr)
    {
        char name[252];
        if (!g_pCapture->SelectCaptureFile(name, sizeof name))
            return "";
        if (budget)
            *budget = g_pCapture->dwFileBudget;
        return std::filesystem::path(name).parent_path().string();
    }
};

TEST_F(FileSelection, ReserveOfAtLeast15MBAndMoreThan20MBAboveIt)
{
    const std::string tight = folder_with("tight", 35 * MB);          // 20 MB above 15
    const std::string enough = folder_with("enough", 35 * MB + 1);    // just more
    const std::string reserved = folder_with("reserved", 120 * MB, 100);
    g_pCapture->pPathCur = g_pCapture->pPathHead;
    uint32_t budget = 0;
    EXPECT_EQ(select(&budget), enough);
    EXPECT_EQ(budget, 20 * MB + 1);
    EXPECT_STREQ(g_pCapture->szCurPath, enough.c_str());
    space[enough] = 0;
    EXPECT_EQ(select(), "");  // 100 MB kept free leaves exactly 20 MB
    EXPECT_EQ(g_pCapture->dwLastErr, VADIRU_ERR_NO_DISK_SPACE);
    space[tight] = space[reserved] = 10000 * MB;
    EXPECT_EQ(select(), "");  // never back, not even to one that has room again
    (void)reserved;
}

TEST_F(FileSelection, BudgetStopsBelow2GB)
{
    folder_with("big", 3072 * MB, 15);
    g_pCapture->pPathCur = g_pCapture->pPathHead;
    uint32_t budget = 0;
    EXPECT_NE(select(&budget), "");
    EXPECT_EQ(budget, 2139095040u);
}

TEST_F(FileSelection, NamesShareTheHexPartAndCountOnAcrossDirectories)
{
    const std::string a = folder_with("a", 100 * MB);
    folder_with("b", 100 * MB);
    ASSERT_TRUE(prepare(basic_properties()));
    char first[252], second[252], third[252];
    ASSERT_EQ(g_pCapture->SelectCaptureFile(first, sizeof first), 1u);
    ASSERT_EQ(g_pCapture->SelectCaptureFile(second, sizeof second), 1u);
    space[a] = 0;
    ASSERT_EQ(g_pCapture->SelectCaptureFile(third, sizeof third), 1u);
    // "Cap_" 8 upper-case hexadecimal digits "_" 4 decimal digits ".avi"
    struct parts {
        std::string hex, number;
    };
    auto split = [](const std::string& name) {
        const std::string file = std::filesystem::path(name).filename().string();
        const bool form = file.size() == 21 && file.starts_with("Cap_") && file[12] == '_' && file.ends_with(".avi") &&
                          file.find_first_not_of("0123456789ABCDEF", 4) == 12 &&
                          file.find_first_not_of("0123456789", 13) == 17;
        EXPECT_TRUE(form) << name;
        return form ? parts{file.substr(4, 8), file.substr(13, 4)} : parts{};
    };
    const parts p1 = split(first), p2 = split(second), p3 = split(third);
    EXPECT_EQ(p1.hex, p2.hex);
    EXPECT_EQ(p1.hex, p3.hex);
    EXPECT_EQ(p1.number, "0001");
    EXPECT_EQ(p2.number, "0002");
    EXPECT_EQ(p3.number, "0003");
    EXPECT_EQ(std::filesystem::path(third).parent_path().string(), dir("b"));
}


// The first directory has 21 MB above its reserve: its file ends at that
// budget, and the next goes to the second directory.
TEST_F(FileSelection, CaptureMovesOnWhenTheBudgetIsUsed)
{
    const std::string a = folder_with("a", 36 * MB);
    const std::string b = folder_with("b", 1000 * MB);
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    p.dwMaxBytesPerFile = 22 * MB;
    p.qwMaxBytesTotal = 22 * MB;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::filesystem::path(files[0].szName).parent_path().string(), a);
    EXPECT_EQ(std::filesystem::path(files[1].szName).parent_path().string(), b);
    // The frame that reaches the budget is the file's last.
    EXPECT_GE(files[0].dwFileSize, 21 * MB);
    EXPECT_LT(files[0].dwFileSize, 21 * MB + 64 * 1024);
    EXPECT_EQ(callbacks.count(CAP_EVENT_FILE_STARTED), 2u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

} // namespace
} // namespace capture_test
