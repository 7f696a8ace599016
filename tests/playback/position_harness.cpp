#include "playback/position_harness.h"

#include "clipmaker/audio_plan.h"
#include "media/index_window.h"
#include "media/play_list.h"
#include "platform/hooks.h"
#include "playback/engine_state.h"

#include <algorithm>
#include <chrono>

namespace engine_test {

clip at_rate(clip c, uint32_t micro_sec_per_frame, uint32_t audio_rate)
{
    c.recipe.micro_sec_per_frame = micro_sec_per_frame;
    c.recipe.audio_rate = audio_rate;
    return c;
}

// At most fifty times as fast as the real clock, measured: where a short
// sleep does not sleep (mingw under Wine), a bound of an hour would otherwise
// pass in a second while the engine's threads still need real time.
ClockPump::ClockPump()
{
    plat::hooks::install_clock(1000);
    mover_ = std::thread([this] {
        constexpr uint64_t speed = 50, step_ms = 5;
        const auto start = std::chrono::steady_clock::now();
        uint64_t moved_ms = 0;
        while (!done_) {
            const auto real = std::chrono::steady_clock::now() - start;
            const uint64_t allowed_ms =
                speed * static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(real).count());
            if (plat::hooks::clock_waiters() == 0 || moved_ms + step_ms > allowed_ms) {
                // Idle time earns no credit: the clock never leaps.
                moved_ms = std::max(moved_ms, allowed_ms > step_ms ? allowed_ms - step_ms : 0);
            } else {
                plat::hooks::advance_clock(step_ms);
                moved_ms += step_ms;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
}

ClockPump::~ClockPump()
{
    done_ = true;
    mover_.join();
    plat::hooks::remove_clock();
}

uint32_t PositionTest::set_position(uint32_t unit, uint32_t value)
{
    const PlayPos pos{0, unit, value};
    return zkAVIPlay_SetPosition(1, &pos, 0);
}

uint32_t PositionTest::position()
{
    PlayPos pos{0, POS_UNIT_FRAMES, 0xFFFFFFFF};
    EXPECT_EQ(zkAVIPlay_GetPosition(1, &pos), 1u);
    return pos.dwValue;
}

std::string PositionTest::still_since(size_t mark) const
{
    const auto lines = trace_lines("frames.txt");
    if (lines.size() <= mark || lines.back() != "STOP")
        return {};
    for (size_t i = lines.size(); i-- > mark;) {
        if (lines[i].starts_with("F "))
            return lines[i].substr(2);
        // A frame the board could not decode is still shown.
        if (lines[i] != "STOP" && !lines[i].starts_with("DECODE_ERROR"))
            return {};
    }
    return {};
}

std::vector<uint8_t> PositionTest::audio_since(size_t mark) const
{
    auto all = played_audio();
    all.erase(all.begin(), all.begin() + static_cast<ptrdiff_t>(std::min(mark, all.size())));
    return all;
}

std::vector<std::string> PositionTest::shown_since(size_t mark) const
{
    const auto lines = trace_lines("frames.txt");
    std::vector<std::string> shown;
    for (size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].starts_with("F "))
            shown.push_back(lines[i].substr(2));
    }
    return shown;
}

std::vector<std::string> PositionTest::frames_from(uint32_t f) const
{
    auto all = expected_frames();
    all.erase(all.begin(), all.begin() + std::min<ptrdiff_t>(f, static_cast<ptrdiff_t>(all.size())));
    return all;
}

std::vector<uint8_t> PositionTest::audio_from(uint32_t f) const
{
    std::vector<uint8_t> sound;
    uint32_t before = 0;
    for (size_t i = 0; i < clips_.size() && i < plan_.size(); ++i) {
        const planned& p = plan_[i];
        const uint32_t frames = p.last_frame - p.first_frame + 1;
        if (before + frames <= f) {
            before += frames;
            continue;
        }
        const uint32_t from = f > before ? p.first_frame + (f - before) : p.first_frame;
        before += frames;
        if (p.audio_bytes == 0)
            continue;
        const clip& c = clips_[i];
        const uint32_t usec = c.recipe.micro_sec_per_frame, rate = c.recipe.audio_rate;
        const uint64_t range_start = clipmaker::samples_before_frame(p.first_frame, usec, rate) * 4;
        const uint64_t skip = clipmaker::samples_before_frame(from, usec, rate) * 4 - range_start;
        const uint64_t start = (c.recipe.wav_path.empty() ? range_start : 0) + skip;
        const uint64_t n = (p.audio_bytes - skip) / 8 * 8;
        const auto all = clip_sound(c);
        const uint64_t end = std::min<uint64_t>(start + n, all.size());
        if (start < end)
            sound.insert(sound.end(), all.begin() + static_cast<ptrdiff_t>(start), all.begin() + static_cast<ptrdiff_t>(end));
    }
    return sound;
}

std::vector<std::pair<uint32_t, uint32_t>> PositionTest::audio_items()
{
    std::vector<std::pair<uint32_t, uint32_t>> items;
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        const auto& idx = playList[i].pb.audio.idx;
        if (idx.pBuf != nullptr && idx.dwA != INDEX_NONE)
            for (uint32_t k = 0; k <= idx.dwZ - idx.dwA; ++k)
                items.emplace_back(idx.pBuf[k].dwOffset, idx.pBuf[k].dwSize);
    }
    return items;
}

uint32_t PositionTest::count(uint32_t code)
{
    const auto seen = events();
    return static_cast<uint32_t>(std::count(seen.begin(), seen.end(), code));
}

} // namespace engine_test
