// The simulator's settings, through kdxsim_set and through the environment,
// and the faults KDXSIM_FAIL injects.
#include "board_test.h"

#include "platform/harness.h"

namespace board_test {
namespace {

class SettingsTest : public BoardTest {};

struct setting_case {
    const char* name;  // of the test
    const char* setting;
    const char* value;
    const char* problem;  // part of kdxsim_last_problem, or null when taken
    friend void PrintTo(const setting_case& c, std::ostream* out) { *out << c.name; }
};

class SettingValueTest : public SettingsTest, public ::testing::WithParamInterface<setting_case> {};

TEST_P(SettingValueTest, TakesGoodValuesAndNamesBadOnes)
{
    const setting_case& c = GetParam();
    uint32_t taken = kdxsim_set(c.setting, c.value);
    if (!c.problem) {
        EXPECT_EQ(taken, 1u) << kdxsim_last_problem();
        return;
    }
    EXPECT_EQ(taken, 0u);
    EXPECT_NE(std::string(kdxsim_last_problem()).find(c.problem), std::string::npos) << kdxsim_last_problem();
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingValueTest,
    ::testing::Values(
        setting_case{"SpeedRealtime", "KDXSIM_SPEED", "realtime", nullptr},
        setting_case{"SpeedFactor", "KDXSIM_SPEED", "2.5", nullptr},
        setting_case{"SpeedWord", "KDXSIM_SPEED", "fast", "KDXSIM_SPEED=fast is not realtime, max"},
        setting_case{"SpeedZero", "KDXSIM_SPEED", "0", "KDXSIM_SPEED=0"},
        setting_case{"FailList", "KDXSIM_FAIL", "kdx_Decoder_Open:1,ovlEnd:3+", nullptr},
        setting_case{"FailUnknownFunction", "KDXSIM_FAIL", "kdx_Nothing:1", "names no driver or overlay function"},
        setting_case{"FailCallZero", "KDXSIM_FAIL", "kdx_Decoder_Open:0", "no call number from 1 up"},
        setting_case{"FailNoCall", "KDXSIM_FAIL", "kdx_Decoder_Open", "is not function:N"},
        setting_case{"StallZero", "KDXSIM_STALL_AFTER", "0", nullptr},
        setting_case{"StallNegative", "KDXSIM_STALL_AFTER", "-1", "KDXSIM_STALL_AFTER=-1 is not a frame count"},
        setting_case{"DropWord", "KDXSIM_DROP_EVERY", "x", "KDXSIM_DROP_EVERY=x"},
        setting_case{"DecodeWord", "KDXSIM_DECODE", "yes", "KDXSIM_DECODE=yes is not 0 or 1"},
        setting_case{"EncodeOnce", "KDXSIM_ENCODE", "once", nullptr},
        setting_case{"EncodeWord", "KDXSIM_ENCODE", "twice", "KDXSIM_ENCODE=twice is not each or once"},
        setting_case{"DisplayNoHeight", "KDXSIM_DISPLAY", "720", "is not WIDTHxHEIGHT"},
        setting_case{"Unknown", "KDXSIM_COLOUR", "1", "unknown setting KDXSIM_COLOUR"}),
    named_case());

struct fault_case {
    const char* name;
    const char* rule;
    std::vector<uint32_t> results;  // of successive kdx_Decoder_Open / Close pairs
    friend void PrintTo(const fault_case& c, std::ostream* out) { *out << c.name; }
};

class FaultTest : public SettingsTest, public ::testing::WithParamInterface<fault_case> {};

TEST_P(FaultTest, FailsTheChosenCalls)
{
    const fault_case& c = GetParam();
    set("KDXSIM_FAIL", c.rule);
    std::vector<uint32_t> results;
    for (size_t i = 0; i < c.results.size(); ++i) {
        uint16_t h = kdx_Decoder_Open(0);
        results.push_back(h);
        if (h)
            kdx_Decoder_Close(h);
    }
    EXPECT_EQ(results, c.results);
    uint32_t failures = uint32_t(std::count(c.results.begin(), c.results.end(), 0u));
    EXPECT_EQ(counters().injected, failures);
    EXPECT_EQ(counters().refused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rules, FaultTest,
                         ::testing::Values(fault_case{"First", "kdx_Decoder_Open:1", {0, 1, 1}},
                                           fault_case{"Second", "kdx_Decoder_Open:2", {1, 0, 1}},
                                           fault_case{"SecondOn", "kdx_Decoder_Open:2+", {1, 0, 0, 0}},
                                           fault_case{"FirstAndThird", "kdx_Decoder_Open:1,kdx_Decoder_Open:3", {0, 1, 0}}),
                         named_case());

TEST_F(SettingsTest, AnInjectedFailureIsLoggedAndChangesNothing)
{
    set("KDXSIM_FAIL", "kdx_Decoder_Open:1");
    EXPECT_EQ(kdx_Decoder_Open(0), 0);
    EXPECT_EQ(last_call(), "kdx_Decoder_Open 0 -> 0 (injected failure)");
    EXPECT_EQ(kdx_Decoder_Open(0), 1) << "the failed call opened nothing";
    EXPECT_EQ(call_lines().back(), "kdx_Decoder_Open 0 -> 1");
}

TEST_F(SettingsTest, OverlayCallsFailToo)
{
    set("KDXSIM_FAIL", "ovlBegin:1");
    EXPECT_EQ(ovlBegin(2), 0);
    EXPECT_NE(ovlBegin(2), 0);
}

class EnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        plat::env_set("KDXSIM_FAIL", nullptr);
        plat::env_set("KDXSIM_SPEED", nullptr);
        kdxsim_reset();
    }
};

TEST_F(EnvironmentTest, SettingsComeFromTheEnvironmentAtTheFirstCall)
{
    ASSERT_TRUE(plat::env_set("KDXSIM_FAIL", "kdx_Initialize:1"));
    kdxsim_reset();
    EXPECT_EQ(kdx_Initialize(0), 0u);
    EXPECT_EQ(kdx_Initialize(0), 1u);
}

TEST_F(EnvironmentTest, ABadSettingFailsEveryCallAndSaysWhy)
{
    ASSERT_TRUE(plat::env_set("KDXSIM_SPEED", "fast"));
    kdxsim_reset();
    EXPECT_EQ(kdx_Initialize(0), 0u);
    EXPECT_NE(last_call().find("(KDXSIM_SPEED=fast is not realtime"), std::string::npos) << last_call();
}

} // namespace
} // namespace board_test
