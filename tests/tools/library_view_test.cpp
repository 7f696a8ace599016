// The library's own functions the tool shows through: vadiru_GetPlayView
// over a real list on the simulated board, vadiru_GetConfig over a settings
// file with a key missing, one out of range and one kept.
#include "frame/errors.h"
#include "playback/playback_test.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using playback_test::PlaybackTest;

VadiruPlayView play_view()
{
    VadiruPlayView v{};
    v.dwSize = sizeof v;
    EXPECT_EQ(vadiru_GetPlayView(1, &v), 1u);
    return v;
}

uint32_t sound_rate_of(const std::string& path)
{
    ClipInfo info{};
    info.dwSize = sizeof info;
    EXPECT_EQ(zkAVIPlay_FileInfo(path.c_str(), &info), 1u);
    return info.wfx.nAvgBytesPerSec;
}

class PlayView : public PlaybackTest {};

TEST_F(PlayView, ShowsThePreparedListAndNothingOnceItIsReleased)
{
    fixtures::avi_plan plan;
    plan.usec = 33367;
    const std::string clip = add_clip(plan);
    add_clip(plan);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    const VadiruPlayView prepared = play_view();
    EXPECT_EQ(prepared.dwFrameTime, 33367u);
    EXPECT_EQ(prepared.dwSoundBytesPerSec, sound_rate_of(clip));
    EXPECT_NE(prepared.dwSoundBytesPerSec, 0u);
    EXPECT_GT(prepared.dwAviCacheSize, 0u);
    EXPECT_GT(prepared.dwAviCacheFill, 0u) << "Prepare fills the cache";
    EXPECT_LE(prepared.dwAviCacheFill, prepared.dwAviCacheSize);
    EXPECT_EQ(prepared.dwWavCacheSize, 0u) << "no clip has a WAV file";
    EXPECT_LE(prepared.dwReadingClip, 2u);
    EXPECT_EQ(prepared.bRunning, 0u);

    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    const VadiruPlayView released = play_view();
    EXPECT_EQ(released.dwFrameTime, 0u);
    EXPECT_EQ(released.dwAviCacheSize, 0u);
    EXPECT_EQ(released.dwSoundBytesPerSec, 0u);
}

TEST_F(PlayView, ListWithoutSoundHasNoSoundRate)
{
    fixtures::avi_plan plan;
    plan.audio = false;
    add_clip(plan);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(play_view().dwSoundBytesPerSec, 0u);
}

// Play and Pause change the flags before they return; the board's own pace
// keeps the list playing meanwhile.
TEST_F(PlayView, FollowsPlayPauseAndStop)
{
    fixtures::avi_plan plan;
    plan.frames = 250;
    add_clip(plan);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    ASSERT_EQ(kdxsim_set("KDXSIM_SPEED", "realtime"), 1u);
    ASSERT_EQ(zkAVIPlay_Play(1), 1u);
    EXPECT_EQ(play_view().bRunning, 1u);
    EXPECT_EQ(play_view().bPaused, 0u);
    ASSERT_EQ(zkAVIPlay_Pause(1), 1u);
    EXPECT_EQ(play_view().bRunning, 1u);
    EXPECT_EQ(play_view().bPaused, 1u);
    ASSERT_EQ(zkAVIPlay_Stop(1), 1u);
    EXPECT_EQ(play_view().bRunning, 0u);
}

TEST_F(PlayView, RefusesAWrongSizeAnUnwritableRecordAndAnUninitialisedLibrary)
{
    VadiruPlayView v{};
    v.dwSize = sizeof v - 4;
    EXPECT_EQ(vadiru_GetPlayView(1, &v), 0u);
    EXPECT_EQ(last_report().second, uint32_t{VADIRU_ERR_RECORD_SIZE});
    EXPECT_EQ(vadiru_GetPlayView(1, nullptr), 0u);
    EXPECT_EQ(last_report().second, uint32_t{VADIRU_ERR_BAD_POINTER});
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    v.dwSize = sizeof v;
    EXPECT_EQ(vadiru_GetPlayView(1, &v), 0u);
    EXPECT_EQ(last_report().second, uint32_t{VADIRU_ERR_NOT_INITIALISED});
}

class Config : public vadiru_test::AttachedTest {
protected:
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nCapWriteMode=7\nPlayPrio=20\nDebugLogFile=5\n");
    }

    static VadiruConfig& config()
    {
        static VadiruConfig c{};
        c = {};
        c.dwSize = sizeof c;
        EXPECT_EQ(vadiru_GetConfig(&c), 1u);
        return c;
    }

    static std::map<std::string, VadiruSetting> by_key(const VadiruConfig& c)
    {
        std::map<std::string, VadiruSetting> out;
        for (uint32_t i = 0; i < c.dwSettings; ++i)
            out[c.pSettings[i].pszKey] = c.pSettings[i];
        return out;
    }
};

TEST_F(Config, SaysWhatAttachFoundOfEachKeyAndWhatIsInForce)
{
    const VadiruConfig& c = config();
    EXPECT_EQ(c.dwAttachStatus, 0u);
    EXPECT_EQ(std::filesystem::path(c.szSettingsFile), std::filesystem::path(vadiru_test::profile_file("Kadex.ini")));
    EXPECT_EQ(std::filesystem::path(c.szSettingsFile).parent_path(), std::filesystem::path(c.szProfileDir));
    auto s = by_key(c);
    ASSERT_EQ(s.size(), 20u);
    EXPECT_EQ(s["CapWriteMode"].dwFound, VADIRU_SETTING_OUTSIDE);
    EXPECT_STREQ(s["CapWriteMode"].pszFound, "7");
    EXPECT_EQ(s["CapWriteMode"].dwValue, 2u);
    EXPECT_EQ(s["PlayPrio"].dwFound, VADIRU_SETTING_KEPT);
    EXPECT_EQ(s["PlayPrio"].dwValue, 20u);
    EXPECT_EQ(s["PlayPrio"].bSigned, 1u);
    EXPECT_EQ(s["DefaultAVICacheSize"].dwFound, VADIRU_SETTING_MISSING);
    EXPECT_STREQ(s["DefaultAVICacheSize"].pszFound, "");
    EXPECT_EQ(s["DefaultAVICacheSize"].dwShift, 20u);
    EXPECT_EQ(s["DefaultAVICacheSize"].dwValue, 4u << 20);
    // Replaced in force but never written back: the file keeps its value.
    EXPECT_EQ(s["DebugLogFile"].dwFound, VADIRU_SETTING_KEPT);
    EXPECT_EQ(s["DebugLogFile"].dwValue, 0u);
}

// A second attach finds what the first wrote: nothing is replaced again.
TEST_F(Config, AttachingAgainFindsEveryKeyKept)
{
    vadiru_process_detach();
    vadiru_process_attach(nullptr);
    for (const auto& [key, s] : by_key(config()))
        EXPECT_EQ(s.dwFound, VADIRU_SETTING_KEPT) << key;
}

TEST_F(Config, RefusesAWrongSizeAndAnUnwritableRecord)
{
    static VadiruConfig c{};
    c.dwSize = 8;
    EXPECT_EQ(vadiru_GetConfig(&c), 0u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t{VADIRU_ERR_RECORD_SIZE});
    EXPECT_EQ(vadiru_GetConfig(nullptr), 0u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t{VADIRU_ERR_BAD_POINTER});
}

} // namespace
