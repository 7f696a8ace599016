// The fixture of tests that run the library with windows: a screen of the
// test's own (Screen: x_server or video_screen) or no display at all, the
// library attached with Init and Open done; TearDown unprepares and says
// goodbye. Inline, so that the test's own object file refers to the library.
#pragma once

#include "support/vadiru_test.h"
#include "vadiru.h"

#include <chrono>
#include <functional>
#include <thread>

namespace pictures_test {

// Waits, within a generous bound for the windows' threads, until done() holds.
inline bool eventually(const std::function<bool()>& done, int seconds = 20)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

template <class Screen>
class LibraryWindowTest : public vadiru_test::AttachedTest {
protected:
    void SetUp() override
    {
        if (with_display) {
            std::string why;
            ASSERT_TRUE(server.start(&why)) << why;
        } else {
            Screen::forget_display();
        }
        AttachedTest::SetUp();
        ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
        ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    }
    void TearDown() override
    {
        zkAVIPlay_Unprepare(1);
        zkAVIPlay_GoodBye(1);
        AttachedTest::TearDown();
    }

    bool with_display = true;
    Screen server;
};

} // namespace pictures_test
