// SetPosition's refusals, and the still that cannot be shown: SetPosition
// still takes the position, the last error says why, and Play plays from it.
#include "playback/position_harness.h"

#include "frame/errors.h"
#include "frame/state.h"
#include "frame/timeouts.h"
#include "platform/hooks.h"
#include "playback/engine_state.h"


namespace engine_test {
namespace {

class PositionRefusal : public PositionTest {
protected:
    void add_three()
    {
        ASSERT_TRUE(add({interleaved("a", 20, 0), interleaved("b", 25, 100), interleaved("c", 7, 200)}));
    }
    static void expect_refused(uint32_t result, uint32_t loc, uint32_t err)
    {
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(ErrorSnapshot().dwLocation, loc);
        EXPECT_EQ(ErrorSnapshot().dwError, err);
    }
};

TEST_F(PositionRefusal, BeforeInitOpenAndPrepare)
{
    add_three();
    expect_refused(set_position(POS_UNIT_FRAMES, 0), 178, VADIRU_ERR_NOT_PREPARED);
    ASSERT_EQ(zkAVIPlay_Close(1), 1u);
    expect_refused(set_position(POS_UNIT_FRAMES, 0), 177, VADIRU_ERR_NO_SESSION);
    ASSERT_EQ(zkAVIPlay_GoodBye(1), 1u);
    expect_refused(set_position(POS_UNIT_FRAMES, 0), 151, VADIRU_ERR_NOT_INITIALISED);
}

TEST_F(PositionRefusal, ARecordThatCannotBeRead)
{
    add_three();
    ASSERT_TRUE(prepare());
    expect_refused(zkAVIPlay_SetPosition(1, nullptr, 0), 304, VADIRU_ERR_BAD_POINTER);
    const auto* unmapped = reinterpret_cast<const PlayPos*>(uintptr_t{16});
    expect_refused(zkAVIPlay_SetPosition(1, unmapped, 0), 304, VADIRU_ERR_BAD_POINTER);
}

struct range_case {
    const char* name;
    uint32_t unit;
    uint32_t value;
};

// 52 frames of 40 ms: 2080 ms is the list's length.
const range_case range_cases[] = {
    {"FramesEqualToTheTotal", POS_UNIT_FRAMES, 52},
    {"FramesFarBeyond", POS_UNIT_FRAMES, 0xFFFFFFFF},
    {"MillisecondsOfTheTotal", POS_UNIT_MSEC, 2080},
    {"MillisecondsThatOverflowFrames", POS_UNIT_MSEC, 0xFFFFFFFF},
    {"UnknownUnit", 2, 0},
};

class PositionRange : public PositionRefusal, public ::testing::WithParamInterface<range_case> {};

TEST_P(PositionRange, IsRefusedAndThePositionStays)
{
    add_three();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 9), 1u);
    const size_t before = frame_mark();
    expect_refused(set_position(GetParam().unit, GetParam().value), 152, VADIRU_ERR_POSITION_RANGE);
    EXPECT_EQ(position(), 9u);
    EXPECT_EQ(frame_mark(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionRange, ::testing::ValuesIn(range_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PositionRefusal, TheLastFrameOfTheListIsTaken)
{
    add_three();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(set_position(POS_UNIT_MSEC, 2079), 1u);
    EXPECT_EQ(position(), 51u);
}

// The host's record is left as it was (milliseconds stay milliseconds).
TEST_F(PositionRefusal, TheHostsRecordIsNotChanged)
{
    add_three();
    ASSERT_TRUE(prepare());
    const PlayPos pos{0, POS_UNIT_MSEC, 1000};
    ASSERT_EQ(zkAVIPlay_SetPosition(1, &pos, 0), 1u);
    EXPECT_EQ(pos.dwUnit, POS_UNIT_MSEC);
    EXPECT_EQ(pos.dwValue, 1000u);
}

// ---- the still that fails ------------------------------------------------------

struct still_failure {
    const char* name;
    const char* board_fault;      // KDXSIM_FAIL, counted from the positioning
    plat::hooks::op file_op;      // or a file operation that fails
    uint32_t loc;
    uint32_t err;
};

constexpr auto no_file_fault = plat::hooks::op::count;

const still_failure still_failures[] = {
    {"AddBuffer", "kdx_Decoder_AddBuffer:1", no_file_fault, 165, VADIRU_ERR_DRIVER},
    {"StreamStart", "kdx_Decoder_StreamStart:1", no_file_fault, 166, VADIRU_ERR_DRIVER},
    {"StreamStop", "kdx_Decoder_StreamStop:1", no_file_fault, 169, VADIRU_ERR_DRIVER},
    {"DecoderInit", "kdx_Decoder_Init:1+", no_file_fault, 97, VADIRU_ERR_DRIVER},
    {"FileOpen", nullptr, plat::hooks::op::file_open, 154, VADIRU_ERR_FILE_OPEN},
    {"FileSeek", nullptr, plat::hooks::op::file_seek, 162, VADIRU_ERR_FILE_SEEK},
    {"FileRead", nullptr, plat::hooks::op::file_read, 163, VADIRU_ERR_FILE_READ},
    {"FileClose", nullptr, plat::hooks::op::file_close, 164, VADIRU_ERR_FILE_CLOSE},
};

void PrintTo(const still_failure& c, std::ostream* out)
{
    *out << c.name;
}

// With the scrubbing buffer; the AVI cache's slot 0 is the cue's too, so a
// still left queued there would refuse the next Play's cue.
class StillFailure : public PositionRefusal, public ::testing::WithParamInterface<std::tuple<still_failure, bool>> {
protected:
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini",
                                        std::get<1>(GetParam()) ? "[vaDiru]\nNoScrubbingBuffer=0\n" : "[vaDiru]\nNoScrubbingBuffer=1\n");
    }
    void TearDown() override
    {
        plat::hooks::clear_failures();
        PositionRefusal::TearDown();
    }
};

TEST_P(StillFailure, KeepsThePositionAndTellsInTheLastError)
{
    const still_failure& c = std::get<0>(GetParam());
    add_three();
    ASSERT_TRUE(prepare());
    // Positioned once: simply stopped, so the next positioning drains nothing.
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 2), 1u);
    if (c.board_fault != nullptr)
        sim("KDXSIM_FAIL", c.board_fault);
    if (c.file_op != no_file_fault)
        plat::hooks::inject_failure(c.file_op, 1, false, 5);
    // The decoder is made ready again for the still only after a playback.
    if (c.loc == 97) {
        ASSERT_EQ(zkAVIPlay_Play(1), 1u);
        ASSERT_TRUE(wait_event(PLAYEV_LISTEND));
        ASSERT_TRUE(wait_thread_gone());
    }
    EXPECT_EQ(set_position(POS_UNIT_FRAMES, 30), 1u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, c.loc);
    EXPECT_EQ(ErrorSnapshot().dwError, c.err);
    uint32_t last = 0;
    EXPECT_EQ(zkAVIPlay_GetError(1, &last), 1u);
    EXPECT_EQ(last, c.err);
    EXPECT_EQ(position(), 30u);
    plat::hooks::clear_failures();
    sim("KDXSIM_FAIL", nullptr);

    const size_t frames_at = frame_mark();
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND, c.loc == 97 ? 2 : 1));
    ASSERT_TRUE(wait_thread_gone());
    EXPECT_EQ(played_since(frames_at), frames_from(30));
}

INSTANTIATE_TEST_SUITE_P(Cases, StillFailure, ::testing::Combine(::testing::ValuesIn(still_failures), ::testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "_Scrub" : "_AviCache");
                         });

// The board never marks the still done: 149 polls of 10 ms, on a clock the
// test moves.
TEST_F(PositionRefusal, AStillNotShownInTimeIsReportedAfterThePolls)
{
    add_three();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(set_position(POS_UNIT_FRAMES, 2), 1u);
    sim("KDXSIM_STALL_AFTER", "0");
    uint32_t result = 0;
    {
        ClockPump pump;
        result = set_position(POS_UNIT_FRAMES, 40);
    }
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 168u);
    EXPECT_EQ(ErrorSnapshot().dwError, uint32_t(VADIRU_ERR_DRIVER));
    EXPECT_EQ(position(), 40u);
    sim("KDXSIM_STALL_AFTER", nullptr);
}

} // namespace
} // namespace engine_test
