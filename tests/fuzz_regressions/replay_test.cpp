// What the fuzz targets check, on the inputs they were given and the ones
// they found: the seeds must be what they claim (a good file accepted, a
// broken one refused), and every kept finding must pass the checks now.
#include "fuzz/reader_checks.h"
#include "fuzz/seeds.h"
#include "support/vadiru_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

using check_fn = fuzz::verdict (*)(const uint8_t*, size_t, const char*);

class FuzzInputs : public vadiru_test::AttachedTest {
protected:
    fuzz::verdict check(check_fn fn, const fixtures::bytes& b)
    {
        const std::string disk = (fs::path(vadiru_test::scratch_dir()) / "input").string();
        return fn(b.data(), b.size(), disk.c_str());
    }

    void check_seeds(check_fn fn, const std::vector<fuzz::seed>& seeds)
    {
        for (const fuzz::seed& s : seeds) {
            SCOPED_TRACE(s.name);
            const fuzz::verdict v = check(fn, s.bytes);
            EXPECT_EQ(v.fault, "");
            EXPECT_EQ(v.accepted, s.good);
        }
    }

    // Every kept input of one reader; returns how many there were.
    size_t replay(check_fn fn, const char* reader)
    {
        const fs::path dir = fs::path(VADIRU_FUZZ_REGRESSIONS) / reader;
        if (!fs::exists(dir))
            return 0;
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().filename().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const fixtures::bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(check(fn, b).fault, "");
            ++count;
        }
        return count;
    }
};

TEST_F(FuzzInputs, AviSeedsAreWhatTheyClaim)
{
    check_seeds(fuzz::check_avi_input, fuzz::avi_seeds(vadiru_test::scratch_dir()));
}

TEST_F(FuzzInputs, WavSeedsAreWhatTheyClaim)
{
    check_seeds(fuzz::check_wav_input, fuzz::wav_seeds());
}

TEST_F(FuzzInputs, KeptFindingsPassTheChecks)
{
    const size_t kept = replay(fuzz::check_avi_input, "avi") + replay(fuzz::check_wav_input, "wav");
    EXPECT_GT(kept, 0u) << "nothing found under " << VADIRU_FUZZ_REGRESSIONS;
}

} // namespace
