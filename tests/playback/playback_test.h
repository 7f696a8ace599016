// What the playback tests share: a library attached with chosen settings and
// a fresh simulated board, Init and Open done, clips written to the scratch
// folder, and the checks that nothing is held.
#pragma once

#include "board/sim/kdxsim.h"
#include "fixtures/avi_fixture.h"
#include "support/vadiru_test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace playback_test {

class PlaybackTest : public vadiru_test::AttachedTest {
protected:
    void before_attach() override;
    void SetUp() override;
    void TearDown() override;
    // Kadex.ini section lines beyond the defaults of these tests
    // (AllocateOnce=0, NoScrubbingBuffer=0, UnbufferedRead=0, CloseFiles=0,
    // DebugLogFile=1); these come first and win.
    virtual std::string extra_settings() const { return {}; }

    // Writes a clip into the scratch folder and adds it; returns its path.
    std::string add_clip(const fixtures::avi_plan& plan = {});
    // Resource word, counters, board and memory: nothing held beyond what
    // the process held after attach.
    void expect_nothing_held() const;
    // The lines of the simulator's call log.
    std::vector<std::string> calls() const;
    // The last report's location and error.
    static std::pair<uint32_t, uint32_t> last_report();

    uint32_t blocks_at_attach_ = 0;
    uint32_t clips_ = 0;
};

kdxsim_held board_held();
std::string case_name(const char* name);

} // namespace playback_test
