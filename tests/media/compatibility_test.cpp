// A second clip must match the first: every check with its location, the
// final report 125, and the first mismatch described in ErrorInfoEx.
#include "media_test.h"

#include "frame/errors.h"

#include <functional>

namespace {

using namespace fixtures;

struct Clip {
    std::function<void(avi_plan&)> change;                // or null
    std::function<void(bytes&, const avi_layout&)> patch; // or null
    uint32_t flags = 0;
};

struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
    Clip first, second;
    std::vector<uint32_t> locations; // reported by the second add; empty: accepted
    uint32_t check;                  // in dwDetail
};

auto usec(uint32_t v)
{
    return [v](avi_plan& s) { s.usec = v; };
}

auto audio(audio_format f)
{
    return [f](avi_plan& s) { s.format = f; };
}

void set_avih_size(bytes& b, const avi_layout& l, uint32_t width, uint32_t height)
{
    put_u32(b, l.avih + 32, width);
    put_u32(b, l.avih + 36, height);
}

// The bitmap header in the video stream's format chunk.
size_t bih_at(const avi_layout& l)
{
    return l.strl[0] + 12 + 8 + 64 + 8;
}

const Case cases[] = {
    {"same format", {}, {}, {}, 0},
    {"29.97 after 30", {usec(33333)}, {usec(33367)}, {}, 0},
    {"29.97-like after 25", {usec(40000)}, {usec(33366)}, {319, 125}, 1},
    {"25 after 29.97", {usec(33367)}, {usec(40000)}, {320, 125}, 1},
    {"another height", {}, {nullptr, [](bytes& b, const avi_layout& l) { set_avih_size(b, l, 64, 56); }}, {321, 125},
     2},
    {"another width and height", {}, {nullptr, [](bytes& b, const avi_layout& l) { set_avih_size(b, l, 72, 56); }},
     {321, 322, 125}, 2},
    {"another frame width", {}, {[](avi_plan& s) { s.width = 80; }}, {322, 325, 125}, 3},
    {"interlaced after progressive", {}, {[](avi_plan& s) { s.polarity = 1; }}, {323, 125}, 4},
    {"another bitmap height", {}, {nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, bih_at(l) + 8, 40); }},
     {324, 125}, 5},
    {"another bitmap width", {}, {nullptr, [](bytes& b, const avi_layout& l) { put_u32(b, bih_at(l) + 4, 56); }},
     {325, 125}, 6},
    {"mjpg after MJPG", {}, {[](avi_plan& s) { s.compression = "mjpg"; }}, {}, 0},
    // Its format is all zero: the format checks fail too.
    {"no audio after audio", {}, {[](avi_plan& s) { s.audio = false; }}, {327, 328, 329, 330, 331, 125}, 8},
    {"audio dropped after audio", {}, {nullptr, nullptr, ADDFILE_NO_AUDIO}, {327, 125}, 8},
    {"ADPCM dropped after PCM", {}, {audio({2, 2, 48000, 16}), nullptr, ADDFILE_NO_AUDIO}, {327, 328, 125}, 8},
    {"mono dropped after stereo", {}, {audio({1, 1, 48000, 16}), nullptr, ADDFILE_NO_AUDIO}, {327, 329, 125}, 8},
    {"44100 after 48000", {}, {audio({1, 2, 44100, 16})}, {330, 125}, 11},
    {"8-bit dropped after 16-bit", {}, {audio({1, 2, 48000, 8}), nullptr, ADDFILE_NO_AUDIO}, {327, 331, 125}, 8},
    {"audio after no audio", {[](avi_plan& s) { s.audio = false; }}, {}, {}, 0},
    {"no audio after no audio", {[](avi_plan& s) { s.audio = false; }}, {[](avi_plan& s) { s.audio = false; }}, {},
     0},
};

class CompatibilityTest : public media_test::SessionTest {
protected:
    std::string clip(const char* name, const Clip& c)
    {
        avi_plan plan;
        if (c.change)
            c.change(plan);
        avi_layout l;
        bytes b = build_avi(plan, &l);
        if (c.patch)
            c.patch(b, l);
        return file(name, b);
    }
};

class Compatibility : public CompatibilityTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Compatibility, ChecksTheSecondClipAgainstTheFirst)
{
    const Case& c = GetParam();
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("first.avi", c.first).c_str(), c.first.flags), 1u);
    const size_t before = media_test::reports().size();
    const uint32_t added = zkAVIPlay_AddFile(caller_, clip("second.avi", c.second).c_str(), c.second.flags);
    const auto locations = media_test::report_locations();
    EXPECT_EQ(std::vector<uint32_t>(locations.begin() + static_cast<std::ptrdiff_t>(before), locations.end()),
              c.locations);
    if (c.locations.empty()) {
        EXPECT_EQ(added, 1u);
        EXPECT_EQ(dwFileCount, 2u);
        return;
    }
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(dwFileCount, 1u);
    EXPECT_EQ(dwLastError, 114u);
    EXPECT_EQ(errorInfo.dwDetail, c.check);
}

INSTANTIATE_TEST_SUITE_P(Cases, Compatibility, ::testing::ValuesIn(cases),
                         media_test::CaseName{});

TEST_F(CompatibilityTest, TheFirstMismatchIsDescribed)
{
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("first.avi", {}).c_str(), 0), 1u);
    const Clip bigger{nullptr, [](bytes& b, const avi_layout& l) { set_avih_size(b, l, 72, 56); }};
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("second.avi", bigger).c_str(), 0), 0u);
    EXPECT_EQ(errorInfo.dwLocation, 125u);
    EXPECT_EQ(errorInfo.dwDetail, 2u);
    EXPECT_EQ(errorInfo.dwInfo1, 0u);
    EXPECT_EQ(errorInfo.dwInfo2, 48u);
    EXPECT_EQ(errorInfo.dwInfo3, 1u);
    EXPECT_EQ(errorInfo.dwInfo4, 56u);
    const auto all = media_test::reports();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 3].text, "48, 56");
    EXPECT_EQ(all[all.size() - 2].text, "64, 72");
    EXPECT_EQ(all.back().text, "");
}

TEST_F(CompatibilityTest, MissingAudioIsDescribed)
{
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("first.avi", {}).c_str(), 0), 1u);
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("second.avi", {}).c_str(), 0), 1u);
    const Clip silent{[](avi_plan& s) { s.audio = false; }};
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, clip("third.avi", silent).c_str(), 0), 0u);
    EXPECT_EQ(errorInfo.dwDetail, 8u);
    EXPECT_EQ(errorInfo.dwInfo2, 1u);
    EXPECT_EQ(errorInfo.dwInfo3, 1u);
    EXPECT_EQ(errorInfo.dwInfo4, 2u);
    EXPECT_EQ(errorInfo.dwInfo5, 0u);
    EXPECT_EQ(errorInfo.dwInfo6, 0u);
    EXPECT_EQ(dwFileCount, 2u);
}

} // namespace
