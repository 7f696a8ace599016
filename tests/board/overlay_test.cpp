// Overlay sessions in the order the library uses them, logged with the
// driver's calls.
#include "board_test.h"

namespace board_test {
namespace {

class OverlayTest : public BoardTest {};

TEST_F(OverlayTest, ASessionRunsThroughItsCalls)
{
    uint16_t ho = ovlBegin(2);
    ASSERT_NE(ho, 0);
    video_rect rect{8, 0, 712, 576};
    EXPECT_EQ(ovlVideoRect(ho, &rect), 1u);
    EXPECT_EQ(ovlVideoSystem(ho, kdx_standard_pal), 1u);
    EXPECT_EQ(ovlWindowUpdate(ho, 0x5000, 0), 1u);
    EXPECT_EQ(ovlStreaming(ho, 1), 1u);
    EXPECT_EQ(ovlStreaming(ho, 0), 1u);
    EXPECT_EQ(ovlEnd(ho), 1u);
    EXPECT_EQ(ovlEnd(ho), 0u) << "the session is gone";

    std::string h = std::to_string(ho);
    std::vector<std::string> lines = call_lines();
    std::vector<std::string> expected = {"kdx_Initialize 0 -> 1",
                                         "ovlBegin 2 -> " + h,
                                         "ovlVideoRect " + h + " rect=8,0,712,576 -> 1",
                                         "ovlVideoSystem " + h + " 2 -> 1",
                                         "ovlWindowUpdate " + h + " window 0 -> 1",
                                         "ovlStreaming " + h + " 1 -> 1",
                                         "ovlStreaming " + h + " 0 -> 1",
                                         "ovlEnd " + h + " -> 1"};
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
}

TEST_F(OverlayTest, AnotherBeginOpensAnotherSession)
{
    uint16_t first = ovlBegin(2);
    uint16_t second = ovlBegin(2);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(ovlEnd(first), 1u);
    EXPECT_EQ(ovlEnd(second), 1u);
}

TEST_F(OverlayTest, GoodByeEndsEverySession)
{
    uint16_t ho = ovlBegin(2);
    ASSERT_EQ(kdx_GoodBye(0), 1u);
    ASSERT_EQ(kdx_Initialize(0), 1u);
    EXPECT_EQ(ovlEnd(ho), 0u);
}

} // namespace
} // namespace board_test
