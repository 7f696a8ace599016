#include "playback/engine_harness.h"

#include "board/sim/kdxsim.h"
#include "board/sim/md5.h"
#include "clipmaker/audio_plan.h"
#include "support/made_clips.h"
#include "support/riff_view.h"
#include "frame/errors.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/short_waits.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace engine_test {

namespace {

std::mutex events_lock;
std::vector<uint32_t> seen_events;

void VADIRU_CALL record_event(uint32_t code, uint32_t)
{
    std::lock_guard<std::mutex> hold(events_lock);
    seen_events.push_back(code);
}

bool wait_until(uint32_t limit_ms, const auto& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The data of the chunks with id inside the AVI's movi list, in file order.
std::vector<std::vector<uint8_t>> movi_chunks(const std::string& path, const char* id)
{
    const clip_test::riff_view avi(path);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& top : avi.chunks(12, static_cast<uint32_t>(avi.size()))) {
        if (top.id != "LIST" || avi.fourcc(top.data()) != "movi")
            continue;
        for (const auto& c : avi.chunks(top.data() + 4, top.end())) {
            if (c.id == id)
                out.emplace_back(avi.bytes(c.data()), avi.bytes(c.data()) + c.size);
        }
    }
    return out;
}

// The bytes of a WAV file's data chunk.
std::vector<uint8_t> wav_data(const std::string& path)
{
    const clip_test::riff_view wav(path);
    for (const auto& c : wav.chunks(12, static_cast<uint32_t>(wav.size()))) {
        if (c.id == "data") {
            const uint32_t size = std::min<uint32_t>(c.size, static_cast<uint32_t>(wav.size()) - c.data());
            return {wav.bytes(c.data()), wav.bytes(c.data()) + size};
        }
    }
    return {};
}

} // namespace

std::vector<uint8_t> clip_sound(const clip& c)
{
    if (!c.recipe.wav_path.empty())
        return wav_data(c.recipe.wav_path);
    std::vector<uint8_t> all;
    for (const auto& chunk : movi_chunks(c.recipe.path, "01wb"))
        all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

clipmaker::clip_spec small_clip(const std::string& name, uint32_t frames, uint32_t number)
{
    clipmaker::clip_spec recipe;
    recipe.path = vadiru_test::scratch_dir("clips") + "/" + name + ".avi";
    recipe.frames = frames;
    recipe.width = 64;
    recipe.height = 48;
    recipe.first_number = number;
    return recipe;
}

std::vector<uint32_t> events()
{
    std::lock_guard<std::mutex> hold(events_lock);
    return seen_events;
}

void clear_events()
{
    std::lock_guard<std::mutex> hold(events_lock);
    seen_events.clear();
}

bool wait_event(uint32_t code, uint32_t count, uint32_t limit_ms)
{
    return wait_until(limit_ms, [&] {
        const auto seen = events();
        return static_cast<uint32_t>(std::count(seen.begin(), seen.end(), code)) >= count;
    });
}

bool wait_thread_gone(uint32_t limit_ms)
{
    return wait_until(limit_ms, [] { return bThreadAlive.load() == 0; });
}

void EngineTest::before_attach()
{
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\n");
}

void EngineTest::SetUp()
{
    AttachedTest::SetUp();
    shorten_engine_pauses();
    kdxsim_reset();
    clear_events();
    trace_dir_ = vadiru_test::scratch_dir("trace");
    sim("KDXSIM_SPEED", "max");
    sim("KDXSIM_TRACE_DIR", trace_dir_.c_str());
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    ASSERT_EQ(zkAVIPlay_SetCallback(1, record_event, 7), 1u);
}

void EngineTest::TearDown()
{
    if (bPrepared)
        zkAVIPlay_Unprepare(1);
    zkAVIPlay_Close(1);
    zkAVIPlay_GoodBye(1);
    wait_thread_gone();
    // Late deliveries end before the library goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kdxsim_reset();
    for (const char* name : {"KDXSIM_SPEED", "KDXSIM_TRACE_DIR", "KDXSIM_FAIL", "KDXSIM_STALL_AFTER"})
        kdxsim_set(name, nullptr);
    AttachedTest::TearDown();
}

void EngineTest::sim(const char* name, const char* value)
{
    ASSERT_EQ(kdxsim_set(name, value), 1u) << name << ": " << kdxsim_last_problem();
}

clip interleaved(const char* name, uint32_t frames, uint32_t number)
{
    return {small_clip(name, frames, number), {}, {}, 0};
}

clip with_wav(const char* name, uint32_t frames, uint32_t number)
{
    clip c = interleaved(name, frames, number);
    c.recipe.wav_path = vadiru_test::scratch_dir("clips") + "/" + name + ".wav";
    return c;
}

clip ranged(const char* name, uint32_t frames, uint32_t number, uint32_t first, uint32_t last)
{
    clip c = interleaved(name, frames, number);
    c.first = first;
    c.last = last;
    return c;
}

bool EngineTest::add(std::vector<clip> clips)
{
    for (auto& c : clips) {
        std::string error;
        if (!vadiru_test::made_clip(c.recipe, &error)) {
            ADD_FAILURE() << c.recipe.path << ": " << error;
            return false;
        }
        if (c.wav_cut != 0)
            std::filesystem::resize_file(c.recipe.wav_path, c.wav_cut);
        PlayPos first{0, 1, c.first.value_or(0)};
        PlayPos last{0, 1, c.last.value_or(0)};
        const char* wav = c.recipe.wav_path.empty() ? nullptr : c.recipe.wav_path.c_str();
        if (zkAVIPlay_AddFileEx(1, c.recipe.path.c_str(), wav, c.flags, c.first ? &first : nullptr,
                                c.last ? &last : nullptr) != 1) {
            ADD_FAILURE() << "AddFileEx " << c.recipe.path << " error " << ErrorSnapshot().dwError << " at "
                          << ErrorSnapshot().dwLocation;
            return false;
        }
        clips_.push_back(c);
    }
    return true;
}

bool EngineTest::prepare()
{
    if (zkAVIPlay_Prepare(1) != 1) {
        ADD_FAILURE() << "Prepare: error " << ErrorSnapshot().dwError << " at " << ErrorSnapshot().dwLocation;
        return false;
    }
    plan_.clear();
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        const PlayListEntry& e = playList[i];
        uint32_t sound = 0;
        if (bAudio && e.file.audio.bValid)
            sound = e.file.bWAVFile ? e.pb.wav.dwPlayZ - e.pb.wav.dwPlayA + 1 : e.pb.audio.pos.dwAdjZ;
        plan_.push_back({e.pb.video.idx.dwReqA, e.pb.video.idx.dwAdjZ, sound});
    }
    return true;
}

void EngineTest::play_to_end(uint32_t limit_ms)
{
    ASSERT_TRUE(prepare());
    ASSERT_EQ(zkAVIPlay_Play(1), 1u) << ErrorSnapshot().dwLocation;
    ASSERT_TRUE(wait_event(PLAYEV_LISTEND, 1, limit_ms)) << "events so far: " << events().size();
    // Each event comes on a thread of its own: the start may come after the end.
    ASSERT_TRUE(wait_event(PLAYEV_STARTED));
    ASSERT_TRUE(wait_thread_gone());
}

std::vector<std::string> EngineTest::trace_lines(const char* name) const
{
    std::vector<std::string> lines;
    std::ifstream in(trace_dir_ + "/" + name);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> EngineTest::played_since(size_t mark) const
{
    const auto lines = trace_lines("frames.txt");
    auto stop = std::find(lines.begin() + static_cast<ptrdiff_t>(std::min(mark, lines.size())), lines.end(), "STOP");
    auto start = std::find(stop, lines.end(), "START");
    std::vector<std::string> frames;
    for (auto it = start; it != lines.end(); ++it) {
        if (it->starts_with("F "))
            frames.push_back(it->substr(2));
        else if (it->starts_with("UNDERRUN"))
            frames.push_back(*it);
    }
    return frames;
}

std::vector<std::string> EngineTest::expected_frames() const
{
    std::vector<std::string> frames;
    for (size_t i = 0; i < clips_.size() && i < plan_.size(); ++i) {
        const auto chunks = movi_chunks(clips_[i].recipe.path, "00dc");
        for (uint32_t f = plan_[i].first_frame; f <= plan_[i].last_frame && f < chunks.size(); ++f)
            frames.push_back(kdxsim::md5_hex(chunks[f].data(), chunks[f].size()) + " " +
                             std::to_string(chunks[f].size()));
    }
    return frames;
}

std::vector<uint8_t> EngineTest::played_audio() const
{
    return wav_data(trace_dir_ + "/audio.wav");
}

std::vector<uint8_t> EngineTest::expected_audio() const
{
    std::vector<uint8_t> sound;
    for (size_t i = 0; i < clips_.size() && i < plan_.size(); ++i) {
        if (plan_[i].audio_bytes == 0)
            continue;
        const auto all = clip_sound(clips_[i]);
        const clip& c = clips_[i];
        uint64_t start = 0;
        if (c.recipe.wav_path.empty())
            start = clipmaker::samples_before_frame(plan_[i].first_frame, c.recipe.micro_sec_per_frame, c.recipe.audio_rate) * 4;
        const uint64_t n = plan_[i].audio_bytes / 8 * 8;
        const uint64_t end = std::min<uint64_t>(start + n, all.size());
        if (start < end)
            sound.insert(sound.end(), all.begin() + static_cast<ptrdiff_t>(start), all.begin() + static_cast<ptrdiff_t>(end));
    }
    return sound;
}

} // namespace engine_test
