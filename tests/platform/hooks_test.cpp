// Failure injection: every call the seam covers fails on the chosen call,
// once or from then on, with the chosen error.
#include "support/vadiru_test.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using plat::hooks::op;

bool fake_driver(uint32_t, const void*, uint32_t, void*, uint32_t, uint32_t* returned)
{
    *returned = 0;
    return true;
}

// One call of the covered operation; true when it succeeded. Every call
// leaves nothing open.
struct hooked_call {
    const char* name;
    op covered;
    std::function<bool(const std::string& path)> call;
};

bool with_open_file(const std::string& path, const std::function<bool(plat::file*)>& use)
{
    plat::file* f = plat::file_open(path.c_str(), plat::file_access::read_buffered);
    if (f == nullptr)
        return false;
    const bool used = use(f);
    plat::file_close(f);
    return used;
}

bool with_device(const std::function<bool(plat::device*)>& use)
{
    plat::device* d = plat::device_open("\\\\.\\PXM.VXD");
    if (d == nullptr)
        return false;
    const bool used = use(d);
    plat::device_close(d);
    return used;
}

bool read_a_byte(const std::string& path)
{
    return with_open_file(path, [](plat::file* f) {
        char byte = 0;
        uint32_t obtained = 0;
        return plat::file_read(f, &byte, 1, &obtained) && obtained == 1;
    });
}

// Unbuffered: a whole sector from page-aligned memory, beside path.
bool write_a_sector(const std::string& path)
{
    void* block = plat::vm_alloc(4096);
    plat::file* f = plat::file_open((path + ".out").c_str(), plat::file_access::write_unbuffered);
    uint32_t written = 0;
    const bool ok = f != nullptr && plat::file_write(f, block, 4096, &written);
    plat::file_close(f);
    plat::vm_free(block);
    return ok;
}

void PrintTo(const hooked_call& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<hooked_call>& hooked_calls()
{
    static const std::vector<hooked_call> calls = {
        {"FileOpen", op::file_open, [](const std::string& path) { return with_open_file(path, [](plat::file*) { return true; }); }},
        {"FileSeek", op::file_seek,
         [](const std::string& path) {
             return with_open_file(path, [](plat::file* f) { return plat::file_seek(f, 1, plat::seek_origin::begin) == 1; });
         }},
        {"FileRead", op::file_read, read_a_byte},
        {"FileWrite", op::file_write, write_a_sector},
        {"FileClose", op::file_close,
         [](const std::string& path) {
             plat::file* f = plat::file_open(path.c_str(), plat::file_access::read_buffered);
             return f != nullptr && plat::file_close(f);
         }},
        {"VmAlloc", op::vm_alloc,
         [](const std::string&) {
             void* p = plat::vm_alloc(4096);
             return p != nullptr && plat::vm_free(p);
         }},
        {"ThreadCreate", op::thread_create,
         [](const std::string&) {
             plat::thread* t = plat::thread_create([](void*) -> uint32_t { return 0; }, nullptr, false);
             const bool ran = t != nullptr && plat::thread_wait(t, plat::wait_forever) == plat::wait_result::acquired;
             plat::thread_close(t);
             return ran;
         }},
        {"DeviceOpen", op::device_open, [](const std::string&) { return with_device([](plat::device*) { return true; }); }},
        {"DeviceControl", op::device_control,
         [](const std::string&) {
             return with_device([](plat::device* d) {
                 uint32_t returned = 0;
                 return plat::device_control(d, 4, nullptr, 0, nullptr, 0, &returned);
             });
         }},
    };
    return calls;
}

// A scratch file of a few bytes for the calls to work on.
std::string data_file()
{
    vadiru_test::isolate();
    const std::string path = vadiru_test::scratch_dir() + "/data.bin";
    std::ofstream(path, std::ios::binary) << "data";
    return path;
}

class Hooks : public ::testing::TestWithParam<hooked_call> {
protected:
    void SetUp() override
    {
        path_ = data_file();
        plat::hooks::install_device("\\\\.\\PXM.VXD", fake_driver);
    }
    void TearDown() override
    {
        plat::hooks::clear_failures();
        plat::hooks::remove_devices();
    }

    bool call() { return GetParam().call(path_); }
    std::string path_;
};

constexpr uint32_t injected_error = 1234;

TEST_P(Hooks, NthCallFailsOnce)
{
    plat::hooks::inject_failure(GetParam().covered, 2, false, injected_error);
    EXPECT_TRUE(call());
    EXPECT_FALSE(call());
    EXPECT_EQ(plat::last_error(), injected_error);
    EXPECT_TRUE(call());
}

TEST_P(Hooks, FromThenOnEveryCallFails)
{
    plat::hooks::inject_failure(GetParam().covered, 2, true, injected_error);
    EXPECT_TRUE(call());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(call());
        EXPECT_EQ(plat::last_error(), injected_error);
    }
    plat::hooks::clear_failures();
    EXPECT_TRUE(call());
}

INSTANTIATE_TEST_SUITE_P(Calls, Hooks, ::testing::ValuesIn(hooked_calls()),
                         vadiru_test::named_case{});

// Writes of whole sectors to a capture file, as capture makes them.
class WriteHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        path_ = vadiru_test::scratch_dir() + "/capture.avi";
        block_ = static_cast<char*>(plat::vm_alloc(block_size));
        ASSERT_NE(block_, nullptr);
        f_ = plat::file_open(path_.c_str(), plat::file_access::write_unbuffered);
        ASSERT_NE(f_, nullptr);
    }
    void TearDown() override
    {
        if (f_ != nullptr)
            plat::file_close(f_);
        plat::vm_free(block_);
        plat::hooks::clear_failures();
    }
    // Bytes written, or -1 when the write failed (its count in *written).
    int64_t write(uint32_t count, uint32_t* written)
    {
        return plat::file_write(f_, block_, count, written) ? static_cast<int64_t>(*written) : -1;
    }
    // Closes the file first: Windows shares no open capture file.
    uint64_t file_size()
    {
        plat::file_close(f_);
        f_ = nullptr;
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        return static_cast<uint64_t>(in.tellg());
    }

    static constexpr uint32_t block_size = 8192;
    std::string path_;
    char* block_ = nullptr;
    plat::file* f_ = nullptr;
};

TEST_F(WriteHooks, AShortWriteReportsTheBytesItWrote)
{
    plat::hooks::inject_short_write(2, 4096);
    uint32_t written = 0;
    EXPECT_EQ(write(block_size, &written), block_size);
    EXPECT_EQ(write(block_size, &written), 4096);
    EXPECT_EQ(write(block_size, &written), block_size);
    EXPECT_EQ(file_size(), 2u * block_size + 4096u);
}

TEST_F(WriteHooks, AFullDiskTakesWhatFitsThenRefuses)
{
    plat::hooks::inject_disk_full(block_size + 4096);
    uint32_t written = 0;
    EXPECT_EQ(write(block_size, &written), block_size);
    EXPECT_EQ(write(block_size, &written), -1);
    EXPECT_EQ(plat::last_error(), plat::error_disk_full());
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(write(4096, &written), -1);
    EXPECT_EQ(plat::last_error(), plat::error_disk_full());
    EXPECT_EQ(written, 0u);
    plat::hooks::clear_failures();
    EXPECT_EQ(write(4096, &written), 4096) << "room again";
    EXPECT_EQ(file_size(), 2u * block_size);
}

// A full disk still takes writes over a file's own bytes: they need no room.
TEST_F(WriteHooks, AFullDiskTakesWritesInPlace)
{
    plat::hooks::inject_disk_full(block_size);
    uint32_t written = 0;
    EXPECT_EQ(write(block_size, &written), block_size);
    EXPECT_EQ(write(4096, &written), -1);
    ASSERT_NE(plat::file_seek(f_, 0, plat::seek_origin::begin), plat::invalid_position);
    EXPECT_EQ(write(block_size, &written), block_size);
    EXPECT_EQ(write(4096, &written), -1);
    EXPECT_EQ(file_size(), uint64_t(block_size));
}

// A held call and the hold a test arms for a later call straight after
// releasing it, as a fill that holds two reads in turn does.
struct stalled_call {
    const char* name;
    void (*stall)(uint32_t nth);
    void (*release)();
    uint32_t (*stalled)();
    bool (*call)(const std::string& path);
};

void PrintTo(const stalled_call& c, std::ostream* out)
{
    *out << c.name;
}

const stalled_call stalled_calls[] = {
    {"Reads", plat::hooks::stall_read, plat::hooks::release_reads, plat::hooks::stalled_reads, read_a_byte},
    {"Writes", plat::hooks::stall_write, plat::hooks::release_writes, plat::hooks::stalled_writes, write_a_sector},
};

class Stalls : public ::testing::TestWithParam<stalled_call> {
protected:
    void SetUp() override { path_ = data_file(); }
    void TearDown() override { plat::hooks::clear_failures(); }
    // True once done holds, giving up after 10 s of real time.
    static bool within_bound(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10 * vadiru_test::time_scale());
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string path_;
};

TEST_P(Stalls, AReleasedCallGoesOnThoughTheNextHoldIsArmedAtOnce)
{
    const stalled_call& c = GetParam();
    for (int round = 0; round < 20; ++round) {
        c.stall(1);
        std::atomic<bool> done{false};
        std::thread caller([&] { done = c.call(path_); });
        const bool held = within_bound([&] { return c.stalled() == 1; });
        c.release();
        c.stall(2);
        const bool went_on = held && within_bound([&] { return c.stalled() == 0; });
        c.release();  // lets a call still held go, so that the thread ends
        caller.join();
        ASSERT_TRUE(held) << "round " << round << ": the call was not held";
        ASSERT_TRUE(went_on) << "round " << round << ": the released call stayed held under the next hold";
        EXPECT_TRUE(done);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, Stalls, ::testing::ValuesIn(stalled_calls), vadiru_test::named_case{});

} // namespace
