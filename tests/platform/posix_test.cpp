// What only the POSIX backend does: O_DIRECT and its fallback, shared-memory
// names and clean-up, disk queries, the profile directory, debug output.
#include "support/vadiru_test.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t block_size = 4096;

// Writes one block unbuffered; returns whether the file system refused
// unbuffered access.
bool write_block(const std::string& path, const void* block)
{
    plat::file* f = plat::file_open(path.c_str(), plat::file_access::write_unbuffered);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return false;
    uint32_t written = 0;
    EXPECT_TRUE(plat::file_write(f, block, block_size, &written));
    const bool refused = plat::file_unbuffered_refused(f);
    EXPECT_TRUE(plat::file_close(f));
    return refused;
}

class Unbuffered : public ::testing::Test {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        block_ = static_cast<char*>(plat::vm_alloc(2 * block_size));
        ASSERT_NE(block_, nullptr);
    }
    void TearDown() override { plat::vm_free(block_); }
    char* block_ = nullptr;
};

// procfs and device files refuse O_DIRECT with EINVAL, as tmpfs did before
// Linux 6.6: the open falls back to buffered access.
TEST_F(Unbuffered, RefusedOpenFallsBackToBuffered)
{
    plat::file* f = plat::file_open("/proc/self/status", plat::file_access::read_unbuffered);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(plat::file_unbuffered_refused(f));
    uint32_t obtained = 0;
    EXPECT_TRUE(plat::file_read(f, block_ + 1, 5, &obtained)) << "buffered now: any alignment will do";
    EXPECT_EQ(std::string(block_ + 1, obtained), "Name:");
    plat::file_close(f);

    EXPECT_TRUE(write_block("/dev/null", block_));
}

// Whether or not this kernel's tmpfs bypasses its cache, the data arrive.
TEST_F(Unbuffered, TmpfsWritesAndReadsBack)
{
    const std::string path = "/dev/shm/" + std::string(std::getenv("VADIRU_SHM_PREFIX")) + "direct.bin";
    for (uint32_t i = 0; i < block_size; ++i)
        block_[i] = static_cast<char>(i % 251);
    write_block(path, block_);
    plat::file* f = plat::file_open(path.c_str(), plat::file_access::read_unbuffered);
    ASSERT_NE(f, nullptr);
    uint32_t obtained = 0;
    EXPECT_TRUE(plat::file_read(f, block_ + block_size, block_size, &obtained));
    EXPECT_EQ(obtained, block_size);
    EXPECT_TRUE(std::equal(block_, block_ + block_size, block_ + block_size));
    plat::file_close(f);
    fs::remove(path);
}

TEST_F(Unbuffered, BuildTreeBypassesTheCache)
{
    const std::string path = vadiru_test::scratch_dir() + "/direct.bin";
    if (plat::query_drive_type(vadiru_test::scratch_dir().c_str()) == plat::drive_type::ramdisk)
        GTEST_SKIP() << "the build tree is on tmpfs";
    EXPECT_FALSE(write_block(path, block_));
    plat::file* f = plat::file_open(path.c_str(), plat::file_access::read_unbuffered);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(plat::file_unbuffered_refused(f));
    uint32_t obtained = 0;
    EXPECT_FALSE(plat::file_read(f, block_ + 1, block_size, &obtained)) << "an unaligned buffer is refused";
    EXPECT_EQ(plat::last_error(), static_cast<uint32_t>(EINVAL));
    EXPECT_TRUE(plat::file_read(f, block_, block_size, &obtained));
    EXPECT_EQ(obtained, block_size);
    plat::file_close(f);
}

std::vector<std::string> shm_litter()
{
    const std::string prefix = std::getenv("VADIRU_SHM_PREFIX");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            found.push_back(name);
    }
    return found;
}

TEST(SharedMemoryNames, SlashesAreMadeSafeAndNothingIsLeftBehind)
{
    vadiru_test::isolate();
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create("a/b", 16, &existed);
    ASSERT_NE(mapping, nullptr);
    plat::shared_mapping* opened = plat::mapping_open("a/b");
    EXPECT_NE(opened, nullptr);
    plat::named_mutex* lock = plat::named_mutex_create("lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(shm_litter().empty());
    EXPECT_EQ(plat::mapping_map(mapping, 17), nullptr) << "larger than the mapping";

    plat::mapping_close(opened);
    plat::mapping_close(mapping);
    plat::named_mutex_close(lock);
    EXPECT_EQ(shm_litter(), std::vector<std::string>{});
}

TEST(Probes, CoverEveryPageOfTheRange)
{
    vadiru_test::isolate();
    bool existed = false;
    plat::shared_mapping* mapping = plat::mapping_create("pages", 3 * 4096, &existed);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(plat::mapping_map(mapping, 3 * 4096));
    ASSERT_NE(view, nullptr);
    plat::mapping_unmap(view + 4096, 4096); // a hole in the middle
    EXPECT_TRUE(plat::is_writable(view, 4096));
    EXPECT_TRUE(plat::is_writable(view + 2 * 4096, 4096));
    EXPECT_FALSE(plat::is_readable(view, 3 * 4096));
    EXPECT_FALSE(plat::is_writable(view + 4000, 200));
    plat::mapping_unmap(view, 4096);
    plat::mapping_unmap(view + 2 * 4096, 4096);
    plat::mapping_close(mapping);
}

TEST(Disk, QueriesFollowThePathsFileSystem)
{
    vadiru_test::isolate();
    const std::string scratch = vadiru_test::scratch_dir();
    const std::string missing = scratch + "/missing";
    EXPECT_EQ(plat::query_drive_type("/dev/shm"), plat::drive_type::ramdisk);
    EXPECT_EQ(plat::query_drive_type("/dev/shm/not/there/yet"), plat::drive_type::ramdisk);
    const plat::drive_type scratch_type = plat::query_drive_type(scratch.c_str());
    EXPECT_TRUE(scratch_type == plat::drive_type::fixed || scratch_type == plat::drive_type::ramdisk);
    // A directory still to be made lies on its parent's drive.
    EXPECT_EQ(plat::query_drive_type((missing + "/deeper").c_str()), scratch_type);

    uint64_t free_bytes = 0;
    EXPECT_TRUE(plat::query_free_space(scratch.c_str(), &free_bytes));
    EXPECT_GT(free_bytes, 0u);
    EXPECT_FALSE(plat::query_free_space(missing.c_str(), &free_bytes));

    const uint32_t sector = plat::query_sector_size(scratch.c_str());
    EXPECT_GE(sector, 512u);
    EXPECT_EQ(sector & (sector - 1), 0u) << sector << " is a power of two";
    EXPECT_EQ(plat::query_sector_size("/dev/shm"), plat::unknown_sector_size) << "no device";
    EXPECT_EQ(plat::query_sector_size(missing.c_str()), plat::unknown_sector_size);
    EXPECT_EQ(plat::path_separator(), '/');
}

TEST(Disk, AttributesTellDirectoriesAndReadOnly)
{
    vadiru_test::isolate();
    const std::string dir = vadiru_test::scratch_dir("locked");
    const std::string file = dir + "/file";
    std::ofstream(file) << "x";
    plat::path_attributes attributes;
    ASSERT_TRUE(plat::query_attributes(dir.c_str(), attributes));
    EXPECT_TRUE(attributes.directory);
    EXPECT_FALSE(attributes.read_only);
    ASSERT_TRUE(plat::query_attributes(file.c_str(), attributes));
    EXPECT_FALSE(attributes.directory);
    EXPECT_FALSE(plat::query_attributes((dir + "/missing").c_str(), attributes));

    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool privileged = std::ofstream(dir + "/probe").is_open();
    if (!privileged) {
        ASSERT_TRUE(plat::query_attributes(dir.c_str(), attributes));
        EXPECT_TRUE(attributes.read_only);
    }
    fs::permissions(dir, fs::perms::owner_all);
    if (privileged)
        GTEST_SKIP() << "running privileged: nothing is read-only";
}

// Sets or clears a variable for the life of the object.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        plat::env_set(name, value);
    }
    ~scoped_env() { plat::env_set(name_, had_ ? old_.c_str() : nullptr); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(ProfileDirectory, FallsBackToXdgThenHome)
{
    scoped_env no_profile("VADIRU_PROFILE_DIR", nullptr);
    {
        scoped_env xdg("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(plat::profile_directory(), "/somewhere/config/vadiru");
    }
    scoped_env no_xdg("XDG_CONFIG_HOME", nullptr);
    scoped_env home("HOME", "/home/someone");
    EXPECT_EQ(plat::profile_directory(), "/home/someone/.config/vadiru");
    EXPECT_EQ(plat::profile_path("Kadex.ini"), "/home/someone/.config/vadiru/Kadex.ini");
}

TEST(ProfileDirectory, IsCreatedOnFirstWrite)
{
    vadiru_test::isolate();
    const std::string dir = vadiru_test::scratch_dir() + "/not/yet/there";
    scoped_env profile("VADIRU_PROFILE_DIR", dir.c_str());
    EXPECT_EQ(plat::profile_get_int("Kadex.ini", "vaDiru", "LogFile", -1), 0xFFFFFFFFu);
    EXPECT_FALSE(fs::exists(dir)) << "reading creates nothing";
    EXPECT_TRUE(plat::profile_write_string("Kadex.ini", "vaDiru", "LogFile", "0"));
    EXPECT_TRUE(fs::exists(dir + "/Kadex.ini"));
}

struct bad_write {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

void PrintTo(const bad_write& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileRefuses : public ::testing::TestWithParam<bad_write> {};

// Such a write would make new lines or other names in the file.
TEST_P(ProfileRefuses, NamesAndValuesThatWouldBreakTheFile)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Bad.ini", "[a]\nk=1\n");
    const bad_write& c = GetParam();
    EXPECT_FALSE(plat::profile_write_string("Bad.ini", c.section, c.key, c.value));
    EXPECT_EQ(plat::last_error(), static_cast<uint32_t>(EINVAL));
    EXPECT_EQ(vadiru_test::ini_section("Bad.ini", "a"), (vadiru_test::ini_entries{{"k", "1"}}));
    EXPECT_EQ(vadiru_test::ini_section("Bad.ini", "x").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRefuses,
                         ::testing::Values(bad_write{"LineBreakInValue", "a", "k", "1\n[x]\ny=2"},
                                           bad_write{"CarriageReturnInValue", "a", "k", "1\r"},
                                           bad_write{"LineBreakInKey", "a", "k\nz", "1"},
                                           bad_write{"EqualsInKey", "a", "k=2", "1"},
                                           bad_write{"BracketInSection", "a]\n[x", "k", "1"},
                                           bad_write{"NoSection", nullptr, "k", "1"}),
                         vadiru_test::named_case{});

TEST(System, VersionIsLinuxsKernel)
{
    plat::os_version version;
    ASSERT_TRUE(plat::query_os_version(version));
    EXPECT_EQ(version.platform_name, "Linux");
    EXPECT_GE(version.major, 2u);
}

TEST(System, DebugOutputOnlyWhenAskedFor)
{
    const auto output_with = [](const char* setting) {
        scoped_env debug("VADIRU_DEBUG_OUT", setting);
        ::testing::internal::CaptureStderr();
        plat::debug_output("vaDiru: ");
        plat::debug_output("hello\n");
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(output_with("1"), "vaDiru: hello\n");
    EXPECT_EQ(output_with("0"), "");
    EXPECT_EQ(output_with(nullptr), "");
}

TEST(System, UnknownPriorityClassIsRefused)
{
    EXPECT_FALSE(plat::process_set_priority_class(50));
    EXPECT_EQ(plat::last_error(), static_cast<uint32_t>(EINVAL));
}

} // namespace
