// Memory running out in the file layer, as libuv's loop tests do it: every
// allocation from the N-th on fails, for N = 1, 2, ... until the call
// succeeds. Each failure is a clean report with Err 1 that leaves nothing
// held: no memory, no open file, no entry, the gate free.
#include "media_test.h"

#include "frame/errors.h"
#include "media/file_memory.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace fixtures;

class OutOfMemory : public media_test::SessionTest {
protected:
    void TearDown() override
    {
        file_memory_hooks::fail_from(0);
        media_test::SessionTest::TearDown();
    }

    // Locations of the failures, in turn, until call succeeds.
    std::vector<uint32_t> fail_in_turn(const std::function<uint32_t()>& call, const std::vector<std::string>& files)
    {
        std::vector<uint32_t> locations;
        for (uint32_t n = 1; n <= 20; ++n) {
            file_memory_hooks::fail_from(n);
            const uint32_t ok = call();
            file_memory_hooks::fail_from(0);
            EXPECT_EQ(file_memory_hooks::held(), 0u) << n;
            if (ok == 1)
                return locations;
            EXPECT_EQ(dwLastError, uint32_t{VADIRU_ERR_NO_MEMORY}) << n;
            EXPECT_EQ(dwFileCount, 0u) << n;
            locations.push_back(errorInfo.dwLocation);
            // An open file could not be renamed on Windows.
            for (const std::string& f : files) {
                std::filesystem::rename(f, f + ".moved");
                std::filesystem::rename(f + ".moved", f);
            }
        }
        ADD_FAILURE() << "never succeeded";
        return locations;
    }
};

TEST_F(OutOfMemory, AddFileExFailsCleanlyUntilTheMemoryIsThere)
{
    avi_plan plan;
    plan.audio = false;
    const std::string avi = file("clip.avi", build_avi(plan)), wav = file("sound.wav", build_wav(wav_plan{}));
    const auto add = [&] { return zkAVIPlay_AddFileEx(caller_, avi.c_str(), wav.c_str(), 0, nullptr, nullptr); };
    // The AVI file's record, then the WAV file's; a read-ahead buffer that
    // cannot be had is done without.
    EXPECT_EQ(fail_in_turn(add, {avi, wav}), (std::vector<uint32_t>{121, 123, 123}));
    EXPECT_EQ(dwFileCount, 1u);
    EXPECT_EQ(playList[0].pb.wav.dwDataZ, 44u + 4000 - 1);
    EXPECT_EQ(playList[0].file.video.dwTotalSize, 280u);
}

TEST_F(OutOfMemory, FileInfoPutsTheErrorIntoTheResult)
{
    const std::string avi = file("clip.avi", build_avi(avi_plan{}));
    ClipInfo whole{};
    whole.dwSize = sizeof whole;
    ASSERT_EQ(zkAVIPlay_FileInfo(avi.c_str(), &whole), 1u);
    ClipInfo info{};
    info.dwSize = sizeof info;
    const auto examine = [&] {
        const uint32_t ok = zkAVIPlay_FileInfo(avi.c_str(), &info);
        EXPECT_EQ(info.dwResult, ok ? 0u : uint32_t{VADIRU_ERR_NO_MEMORY});
        return ok;
    };
    EXPECT_EQ(fail_in_turn(examine, {avi}), (std::vector<uint32_t>{146}));
    EXPECT_EQ(std::memcmp(&info, &whole, sizeof info), 0);
}

} // namespace
