#include "capture_test.h"

#include "support/riff_view.h"

#include "platform/hooks.h"

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <thread>

namespace capture_test {

CapProperties basic_properties(uint32_t audio_mode)
{
    CapProperties p{};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F000000;
    p.dwMaxFramesPerFile = 1000;
    p.qwMaxBytesTotal = 0xFFFFFFFFFFull;
    p.dwMaxFramesTotal = 20000;
    p.dwAudioBlock = 5;
    p.dwAudioMode = audio_mode;
    p.wVideoStandard = CAP_STANDARD_NTSC;
    p.dwFrameBytes = 20000;
    p.bHalfSize = 1;
    return p;
}

void callback_log::add(uint32_t code)
{
    const uint32_t n = count_.fetch_add(1);
    if (n < 64)
        codes_[n] = code;
}

std::vector<uint32_t> callback_log::codes() const
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count_.load() && i < 64; ++i)
        out.push_back(codes_[i].load());
    return out;
}

uint32_t callback_log::count(uint32_t code) const
{
    uint32_t n = 0;
    for (uint32_t c : codes())
        n += c == code;
    return n;
}

uint32_t callback_log::end_code() const
{
    for (uint32_t c : codes()) {
        if (c != CAP_EVENT_FILE_STARTED)
            return c;
    }
    return 0;
}

bool callback_log::has(uint32_t code) const
{
    for (uint32_t c : codes()) {
        if (c == code)
            return true;
    }
    return false;
}

namespace {

// The user value cannot hold a pointer on 64-bit builds.
constexpr uint32_t callback_user = 0xCA11BAC5;
std::atomic<callback_log*> current_log{nullptr};

void VADIRU_CALL record_callback(uint32_t user, uint32_t code)
{
    if (callback_log* log = current_log.load(); log != nullptr && user == callback_user)
        log->add(code);
}

} // namespace

void CaptureTest::before_attach()
{
    const std::string lines = configuration();
    if (!lines.empty())
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\n" + lines);
}

void CaptureTest::SetUp()
{
    AttachedTest::SetUp();
    kdxsim_reset();
    ASSERT_EQ(kdxsim_set("KDXSIM_SPEED", "max"), 1u);
    caller = zkAVICap_Init(0, 0);
    ASSERT_NE(caller, 0);
    ASSERT_EQ(zkAVICap_Open(caller), 1u);
}

void CaptureTest::TearDown()
{
    if (g_pCapture != nullptr)
        zkAVICap_Close(caller);
    zkAVICap_GoodBye(caller);
    SetFreeSpaceQuery(nullptr);
    current_log = nullptr;
    kdxsim_set("KDXSIM_FAIL", nullptr);
    kdxsim_set("KDXSIM_DROP_EVERY", nullptr);
    kdxsim_reset();
    AttachedTest::TearDown();
}

std::string CaptureTest::dir(const std::string& name)
{
    return vadiru_test::scratch_dir(name);
}

::testing::AssertionResult CaptureTest::prepare(const CapProperties& props)
{
    if (zkAVICap_SetCapProperties(caller, &props) != 1)
        return ::testing::AssertionFailure() << "SetCapProperties: location " << last_error_location();
    if (zkAVICap_Prepare(caller) != 1)
        return ::testing::AssertionFailure() << "Prepare: location " << last_error_location() << ", error "
                                             << last_error();
    current_log = &callbacks;
    if (zkAVICap_SetCallback(caller, record_callback, callback_user) != 1)
        return ::testing::AssertionFailure() << "SetCallback";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CaptureTest::start(const CapProperties& props)
{
    if (auto prepared = prepare(props); !prepared)
        return prepared;
    if (zkAVICap_StartCapture(caller) != 1)
        return ::testing::AssertionFailure() << "StartCapture: location " << last_error_location() << ", error "
                                             << last_error();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CaptureTest::wait_for_end()
{
    const unsigned tries = 6000 * vadiru_test::time_scale();
    for (unsigned i = 0; i < tries; ++i) {
        const bool delivered = current_log.load() == nullptr || callbacks.end_code() != 0;
        if (!g_pCapture->bThreadRunning.load() && delivered) {
            // Each notification has its own thread, so the end code can come
            // before the last file's start: counts are read once all are in.
            g_pCapture->WaitForCallbacks();
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "the capture did not end";
}

namespace {

std::atomic<uint64_t> room_left{0};
std::atomic<uint64_t> written_before{0};

uint64_t filling_volume(const char*)
{
    const uint64_t written = g_pCapture->qwBytesTotal.load() - written_before.load();
    return room_left.load() > written ? room_left.load() - written : 0;
}

} // namespace

::testing::AssertionResult CaptureTest::use_filling_volume(const std::string& folder)
{
    room_left = uint64_t(1) << 32;
    written_before = 0;
    SetFreeSpaceQuery(filling_volume);
    // The query is taken when the session is made.
    if (zkAVICap_Close(caller) != 1 || zkAVICap_Open(caller) != 1)
        return ::testing::AssertionFailure() << "the session was not made again";
    if (zkAVICap_AddCapturePath(caller, folder.c_str(), 0) != 1)
        return ::testing::AssertionFailure() << "AddCapturePath: location " << last_error_location();
    return ::testing::AssertionSuccess();
}

void CaptureTest::fill_volume(uint64_t room)
{
    written_before = g_pCapture->qwBytesTotal.load();
    room_left = room;
    plat::hooks::inject_disk_full(room);
}

std::vector<CapFileResult> CaptureTest::results()
{
    CapResult* result = nullptr;
    if (zkAVICap_GetCaptureResult(caller, &result) != 1 || result == nullptr)
        return {};
    return {result->pFiles, result->pFiles + result->dwFiles};
}

clock_driver::clock_driver()
{
    plat::hooks::install_clock(1000);
    thread_ = std::thread([this] {
        while (!stop_.load()) {
            const bool fast = fast_.load();
            if (plat::hooks::clock_waiters() > 0) {
                plat::hooks::advance_clock(fast ? 10 : 1);
                moved_.fetch_add(fast ? 10 : 1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(fast ? 1000 : 2000));
        }
    });
}

clock_driver::~clock_driver()
{
    stop_ = true;
    thread_.join();
    plat::hooks::remove_clock();
}

::testing::AssertionResult finished_file(const CapFileResult& f)
{
    clip_test::riff_view v(f.szName);
    if (!v.loaded())
        return ::testing::AssertionFailure() << f.szName << " cannot be read";
    if (v.size() != f.dwFileSize || v.u32(48) != f.dwFrames || v.fourcc(4092 + v.u32(4088)) != "idx1")
        return ::testing::AssertionFailure() << f.szName << ": " << v.size() << " bytes, " << v.u32(48)
                                             << " frames, no index where the movi list ends, or its result differs";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult eventually(const std::function<bool()>& done, const char* what)
{
    const unsigned tries = 10000 * vadiru_test::time_scale();
    for (unsigned i = 0; i < tries; ++i) {
        if (done())
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionFailure() << what;
}

std::vector<std::string> capture_files(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("Cap_"))
            out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace capture_test
