// The export sequence fuzzer's host: a program as hosts are written, with
// vadiru.h and the shared library (the tests' build of it, with seams), and
// the simulated board's own header for what the board holds; nothing of the
// library's insides. It runs random sequences of every export from 1 to 4
// threads, with the files the test put in its folder, and checks after each
// call and each sequence:
//   - every call returned 1 or a report (0, and GetErrorEx names a location
//     and an error); a call from inside the progress function is refused;
//   - after the sequence's own ending, the board holds nothing, no file is
//     left open, and (every fourth) a plain play of a good clip works;
//   - no sequence takes longer than its bound (a hang).
// Each sequence's seed is written to SEED_FILE before it runs, so that a
// crash names it; a failed check prints it. Same seed, same calls.
//
//   sequence_host DIR FIRST_SEED SEQUENCES SECONDS [--skip=PATH]...
//
// runs SEQUENCES sequences (0: no limit) or until SECONDS have passed.
// Known faults of other parts are left out by name (--skip=...; see
// skip_names). Exit code 0 when all held, 1 on a failed check, 2 on bad
// arguments, 3 on a hang.
#include "board/sim/kdxsim.h"
#include "vadiru.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The test library's seam (tests/exports/hooked_seams.cpp).
extern "C" VADIRU_API void VADIRU_CALL vadiru_seam_capture_bounds(uint32_t ms);

namespace {

// ---- the run's setting ----------------------------------------------------------

// Paths of the run whose known faults are left out.
const char* const skip_names[] = {
    "capture",           // every capture export
    "pause",             // Pause
    "callback-calls-in", // event callbacks that call back into the library
    "still-playing",     // StillPlaying from the sequence's threads
    "cap-set-properties", // SetCapProperties
    "cap-capture-result", // GetCaptureResult
};

struct Run {
    std::string dir;
    std::set<std::string> skipped;
    bool skips(const char* name) const { return skipped.count(name) != 0; }
};
// Never destroyed: event deliveries may still ask it while the process ends.
Run& run = *new Run;

std::string in_dir(const char* name)
{
    return run.dir + "/" + name;
}

// ---- failures -----------------------------------------------------------------------

std::mutex failure_lock;
std::vector<std::string> failures; // of the running sequence

__attribute__((format(printf, 1, 2))) void fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> held(failure_lock);
    failures.push_back(text);
}

// ---- the files ------------------------------------------------------------------------

// Made by the test: good clips of one format, one of another size, a damaged
// one, WAV files good and bad, a name that does not exist.
const char* const avi_names[] = {"good_short.avi", "good_long.avi", "silent.avi", "other_size.avi",
                                 "damaged.avi",    "missing.avi"};
const char* const wav_names[] = {"sound.wav", "bad.wav", "missing.wav"};

// ---- what one thread of a sequence does -------------------------------------------

std::atomic<uint16_t> g_caller{1}; // the value Init returned last

// Callbacks: each does what the sequence's seed chose for it.
enum class reaction : uint32_t { nothing, block, call_in };
std::atomic<uint32_t> g_progress_reaction{0};
std::atomic<uint32_t> g_event_reaction{0};
std::atomic<uint32_t> g_capture_reaction{0};
std::atomic<uint32_t> g_progress_refusals{0};

// Blocks briefly when chosen to; true when the callback is to call back in.
bool react(const std::atomic<uint32_t>& chosen, bool may_call_in)
{
    const reaction r = static_cast<reaction>(chosen.load());
    if (r == reaction::block)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return r == reaction::call_in && may_call_in;
}

// Inside Prepare: every gated call is refused, the ungated ones answer.
void VADIRU_CALL on_progress(uint32_t, uint32_t)
{
    if (!react(g_progress_reaction, true))
        return;
    const uint16_t me = g_caller;
    PlayStatus status{};
    zkAVIPlay_GetStatus(me, &status);
    zkAVIPlay_StillPlaying();
    const std::string clip = in_dir("good_short.avi");
    const uint32_t results[] = {zkAVIPlay_Close(me), zkAVIPlay_GoodBye(me), zkAVIPlay_AddFile(me, clip.c_str(), 0),
                                zkAVIPlay_Unprepare(me), zkAVIPlay_Prepare(me), zkAVIPlay_Play(me)};
    for (uint32_t result : results) {
        if (result != 0)
            fail("a call from inside the progress function got in (result %u)", result);
    }
    g_progress_refusals += std::size(results);
}

// On the event thread: calls in as any host thread may.
void VADIRU_CALL on_event(uint32_t, uint32_t)
{
    if (!react(g_event_reaction, !run.skips("callback-calls-in")))
        return;
    PlayPos pos{0, POS_UNIT_FRAMES, 0};
    zkAVIPlay_GetPosition(g_caller, &pos);
    PlayStatus status{};
    zkAVIPlay_GetStatus(g_caller, &status);
}

void VADIRU_CALL on_capture(uint32_t, uint32_t)
{
    if (!react(g_capture_reaction, !run.skips("callback-calls-in")))
        return;
    CapStatus status{};
    status.cbSize = sizeof status;
    zkAVICap_GetStatus(g_caller, &status);
}

// One thread's calls, from its own generator.
class Caller {
public:
    Caller(uint32_t seed, int thread) : rng_(seed * 8u + static_cast<uint32_t>(thread)), thread_(thread) {}

    void run_calls(int count)
    {
        for (int i = 0; i < count; ++i)
            one_call();
    }

private:
    using op = void (Caller::*)();
    struct named_op {
        const char* name;
        op fn;
        bool capture;
    };

    uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    bool chance(uint32_t one_in) { return below(one_in) == 0; }
    uint16_t me() const { return g_caller; }

    // A result that is neither 1 nor a report is a failure.
    void expect(const char* name, uint32_t result)
    {
        if (result == 1)
            return;
        if (result != 0) {
            fail("thread %d: %s returned %u", thread_, name, result);
            return;
        }
        ErrorInfoEx e{};
        if (zkAVIPlay_GetErrorEx(me(), &e) != 1) {
            fail("thread %d: %s returned 0 and GetErrorEx did not answer", thread_, name);
            return;
        }
        if (e.dwLocation == 0 || e.dwError == 0)
            fail("thread %d: %s returned 0 with no report (Loc %u, Err %u)", thread_, name, e.dwLocation, e.dwError);
    }

    template <class T> T* maybe_null(T* p) { return chance(8) ? nullptr : p; }
    std::string avi() { return in_dir(avi_names[below(std::size(avi_names))]); }

    PlayPos position()
    {
        PlayPos pos{0, chance(6) ? 2u + below(3) : below(2), below(4) == 0 ? below(100000) : below(40)};
        return pos;
    }

    // ---- playback ----
    void init()
    {
        const uint16_t value = chance(2) ? zkAVIPlay_Init(0, 0) : zkAVICap_Init(0, 0);
        if (value == 0)
            fail("thread %d: Init failed", thread_);
        else if (value != 1)
            g_caller = value;
    }
    void goodbye() { expect("GoodBye", chance(2) ? zkAVIPlay_GoodBye(me()) : zkAVICap_GoodBye(me())); }
    void open() { expect("Open", zkAVIPlay_Open(me())); }
    void close() { expect("Close", zkAVIPlay_Close(me())); }
    void add_file()
    {
        const std::string path = avi();
        expect("AddFile", zkAVIPlay_AddFile(me(), maybe_null(path.c_str()), below(16)));
    }
    void add_file_ex()
    {
        const std::string path = avi();
        const std::string wav = in_dir(wav_names[below(std::size(wav_names))]);
        PlayPos start = position();
        PlayPos end = position();
        expect("AddFileEx", zkAVIPlay_AddFileEx(me(), maybe_null(path.c_str()), chance(2) ? wav.c_str() : nullptr,
                                                below(16), chance(2) ? &start : nullptr, chance(2) ? &end : nullptr));
    }
    void prepare() { expect("Prepare", zkAVIPlay_Prepare(me())); }
    void unprepare() { expect("Unprepare", zkAVIPlay_Unprepare(me())); }
    void play() { expect("Play", zkAVIPlay_Play(me())); }
    void pause()
    {
        if (!run.skips("pause"))
            expect("Pause", zkAVIPlay_Pause(me()));
    }
    void stop() { expect("Stop", zkAVIPlay_Stop(me())); }
    void set_position()
    {
        const PlayPos pos = position();
        expect("SetPosition", zkAVIPlay_SetPosition(me(), maybe_null(&pos), 0));
    }
    void get_position()
    {
        PlayPos pos = position();
        expect("GetPosition", zkAVIPlay_GetPosition(me(), maybe_null(&pos)));
    }
    void get_status()
    {
        PlayStatus status{};
        expect("GetStatus", zkAVIPlay_GetStatus(me(), maybe_null(&status)));
    }
    void still_playing()
    {
        if (run.skips("still-playing"))
            return;
        const uint32_t answer = zkAVIPlay_StillPlaying();
        if (answer > 1)
            fail("thread %d: StillPlaying answered %u", thread_, answer);
    }
    void get_play_properties()
    {
        PlayProperties props{};
        props.dwSize = chance(6) ? 27 : sizeof props;
        expect("GetPlayProperties", zkAVIPlay_GetPlayProperties(me(), maybe_null(&props)));
    }
    void set_play_properties()
    {
        static const uint32_t cache_sizes[] = {0, 4194304, 33554432, 50000000};
        static const uint32_t block_sizes[] = {0, 16384, 65536, 1048576, 7};
        g_progress_reaction = below(3);
        PlayProperties props{chance(6) ? 0u : static_cast<uint32_t>(sizeof(PlayProperties)),
                             below(3),
                             cache_sizes[below(std::size(cache_sizes))],
                             block_sizes[below(std::size(block_sizes))],
                             nullptr,
                             chance(3) ? nullptr : on_progress,
                             below(10)};
        expect("SetPlayProperties", zkAVIPlay_SetPlayProperties(me(), maybe_null(&props)));
    }
    void get_cache_info()
    {
        const CacheInfo* info = nullptr;
        expect("GetCacheInfo", zkAVIPlay_GetCacheInfo(me(), maybe_null(&info)));
        if (info != nullptr && info->dwKind != CACHE_INFO_KIND)
            fail("thread %d: GetCacheInfo gave a record of kind %u", thread_, info->dwKind);
    }
    void set_callback()
    {
        g_event_reaction = below(3);
        expect("SetCallback", zkAVIPlay_SetCallback(me(), chance(6) ? nullptr : on_event, below(100)));
    }
    void get_error()
    {
        uint32_t error = 0;
        const uint32_t result = chance(2) ? zkAVIPlay_GetError(me(), maybe_null(&error))
                                          : zkAVICap_GetError(me(), maybe_null(&error));
        if (result > 1)
            fail("thread %d: GetError returned %u", thread_, result);
    }
    void get_error_ex()
    {
        ErrorInfoEx e{};
        if (zkAVIPlay_GetErrorEx(me(), maybe_null(&e)) != 1)
            fail("thread %d: GetErrorEx did not answer", thread_);
    }
    void file_info()
    {
        const std::string path = avi();
        ClipInfo info{};
        info.dwSize = chance(6) ? 399 : sizeof info;
        expect("FileInfo", zkAVIPlay_FileInfo(maybe_null(path.c_str()), maybe_null(&info)));
    }

    // ---- capture ----
    void cap_open() { expect("Cap Open", zkAVICap_Open(me())); }
    void cap_close() { expect("Cap Close", zkAVICap_Close(me())); }
    void cap_add_path()
    {
        const std::string path = chance(4) ? in_dir("no_such_folder") : in_dir("capture");
        expect("Cap AddCapturePath", zkAVICap_AddCapturePath(me(), maybe_null(path.c_str()), below(4) * 5));
    }
    void cap_set_properties()
    {
        static const uint32_t modes[] = {CAP_AUDIO_NONE, CAP_AUDIO_44100, CAP_AUDIO_48000, CAP_AUDIO_22050, 3};
        CapProperties p{};
        p.cbSize = chance(6) ? 79 : sizeof p;
        p.dwMaxBytesPerFile = 16u << 20;
        p.dwMaxFramesPerFile = 5 + below(20);
        p.qwMaxBytesTotal = 64u << 20;
        p.dwMaxFramesTotal = 5 + below(40);
        p.dwAudioBlock = chance(5) ? 31 : 5 * (1 + below(3));
        p.bSingleFile = below(2);
        p.dwAudioMode = modes[below(std::size(modes))];
        p.wVideoStandard = static_cast<uint16_t>(chance(6) ? 3 : 1 + below(2));
        p.dwFrameBytes = chance(6) ? 100 : 8192 + below(4) * 4096;
        p.bHalfSize = below(2);
        p.bBothFields = below(2);
        if (!run.skips("cap-set-properties"))
            expect("Cap SetCapProperties", zkAVICap_SetCapProperties(me(), maybe_null(&p)));
    }
    void cap_prepare() { expect("Cap Prepare", zkAVICap_Prepare(me())); }
    void cap_unprepare() { expect("Cap Unprepare", zkAVICap_Unprepare(me())); }
    void cap_start() { expect("Cap StartCapture", zkAVICap_StartCapture(me())); }
    void cap_end() { expect("Cap EndCapture", zkAVICap_EndCapture(me())); }
    void cap_status()
    {
        CapStatus status{};
        status.cbSize = chance(6) ? 1 : sizeof status;
        expect("Cap GetStatus", zkAVICap_GetStatus(me(), maybe_null(&status)));
    }
    void cap_result()
    {
        if (run.skips("cap-capture-result"))
            return;
        CapResult* result = nullptr;
        expect("Cap GetCaptureResult", zkAVICap_GetCaptureResult(me(), maybe_null(&result)));
    }
    void cap_set_callback()
    {
        g_capture_reaction = below(3);
        expect("Cap SetCallback", zkAVICap_SetCallback(me(), chance(6) ? nullptr : on_capture, below(100)));
    }

    void one_call()
    {
        static const named_op ops[] = {
            {"Init", &Caller::init, false},
            {"GoodBye", &Caller::goodbye, false},
            {"Open", &Caller::open, false},
            {"Open", &Caller::open, false},
            {"Close", &Caller::close, false},
            {"AddFile", &Caller::add_file, false},
            {"AddFile", &Caller::add_file, false},
            {"AddFileEx", &Caller::add_file_ex, false},
            {"Prepare", &Caller::prepare, false},
            {"Prepare", &Caller::prepare, false},
            {"Unprepare", &Caller::unprepare, false},
            {"Play", &Caller::play, false},
            {"Play", &Caller::play, false},
            {"Pause", &Caller::pause, false},
            {"Stop", &Caller::stop, false},
            {"SetPosition", &Caller::set_position, false},
            {"GetPosition", &Caller::get_position, false},
            {"GetStatus", &Caller::get_status, false},
            {"StillPlaying", &Caller::still_playing, false},
            {"GetPlayProperties", &Caller::get_play_properties, false},
            {"SetPlayProperties", &Caller::set_play_properties, false},
            {"GetCacheInfo", &Caller::get_cache_info, false},
            {"SetCallback", &Caller::set_callback, false},
            {"GetError", &Caller::get_error, false},
            {"GetErrorEx", &Caller::get_error_ex, false},
            {"FileInfo", &Caller::file_info, false},
            {"Cap Open", &Caller::cap_open, true},
            {"Cap Close", &Caller::cap_close, true},
            {"Cap AddCapturePath", &Caller::cap_add_path, true},
            {"Cap SetCapProperties", &Caller::cap_set_properties, true},
            {"Cap Prepare", &Caller::cap_prepare, true},
            {"Cap Unprepare", &Caller::cap_unprepare, true},
            {"Cap StartCapture", &Caller::cap_start, true},
            {"Cap EndCapture", &Caller::cap_end, true},
            {"Cap GetStatus", &Caller::cap_status, true},
            {"Cap GetCaptureResult", &Caller::cap_result, true},
            {"Cap SetCallback", &Caller::cap_set_callback, true},
        };
        const named_op& chosen = ops[below(std::size(ops))];
        if (chosen.capture && run.skips("capture"))
            return;
        (this->*chosen.fn)();
        if (chance(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(below(5)));
    }

    std::mt19937 rng_;
    int thread_;
};

// ---- one sequence and its checks ------------------------------------------------------

// What the board holds with the library initialised and nothing else: the
// one-time registrations of AllocateOnce, if any.
kdxsim_held idle_board{};

kdxsim_held board_now()
{
    kdxsim_held held{};
    kdxsim_get_held(&held);
    return held;
}

void learn_idle_board()
{
    const uint16_t me = zkAVIPlay_Init(0, 0);
    idle_board = board_now();
    zkAVIPlay_GoodBye(me);
}

// Before GoodBye, whose shutdown of the board would hide what is held.
void check_board_idle(const char* when)
{
    const kdxsim_held held = board_now();
    if (held.decoder_open != idle_board.decoder_open ||
        held.decoder_registrations != idle_board.decoder_registrations ||
        held.audio_out_open != idle_board.audio_out_open ||
        held.audio_headers_prepared != idle_board.audio_headers_prepared)
        fail("held %s: decoder %u, registrations %u, audio out %u, audio headers %u", when, held.decoder_open,
             held.decoder_registrations, held.audio_out_open, held.audio_headers_prepared);
}

// The host's own ending, as a careful host writes it: every call in order,
// each allowed to refuse (nothing may be running or open any more).
void end_everything()
{
    if (zkAVIPlay_Init(0, 0) == 0)
        fail("ending: Init failed");
    const uint16_t me = g_caller;
    zkAVIPlay_Stop(me);
    zkAVIPlay_Unprepare(me);
    zkAVIPlay_Close(me);
    if (!run.skips("capture")) {
        zkAVICap_EndCapture(me);
        zkAVICap_Unprepare(me);
        zkAVICap_Close(me);
    }
    check_board_idle("after the ending");
    if (zkAVIPlay_GoodBye(me) != 1)
        fail("ending: GoodBye failed");
}

// The files the process has open, where the system shows them (Linux; on
// Windows, also under Wine, the board's count stands alone).
size_t open_descriptors()
{
    const fs::path fds = "/proc/self/fd";
    std::error_code ec;
    if constexpr (fs::path::preferred_separator != '/')
        return 0;
    if (!fs::exists(fds, ec))
        return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(fds, ec), fs::directory_iterator()));
}

void check_files_closed(size_t descriptors_before)
{
    const size_t descriptors = open_descriptors();
    if (descriptors > descriptors_before)
        fail("%u files left open after the ending", static_cast<unsigned>(descriptors - descriptors_before));
}

// The library is as good as new: a plain list prepares, plays and goes.
void check_plays_again()
{
    const uint16_t me = zkAVIPlay_Init(0, 0);
    const std::string clip = in_dir("good_short.avi");
    PlayProperties props{sizeof(PlayProperties), 0, 0, 0, nullptr, nullptr, 0};
    const bool played = me != 0 && zkAVIPlay_SetPlayProperties(me, &props) == 1 && zkAVIPlay_Open(me) == 1 &&
                        zkAVIPlay_AddFile(me, clip.c_str(), 0) == 1 && zkAVIPlay_Prepare(me) == 1 &&
                        zkAVIPlay_Play(me) == 1 && zkAVIPlay_Close(me) == 1;
    if (played)
        check_board_idle("after a plain play");
    if (!played) {
        ErrorInfoEx e{};
        zkAVIPlay_GetErrorEx(me, &e);
        fail("a plain play after the ending failed: Loc %u, Err %u", e.dwLocation, e.dwError);
    }
    zkAVIPlay_GoodBye(me);
}

void clear_capture_folder()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(in_dir("capture"), ec))
        fs::remove(entry.path(), ec);
}

// A start somewhere along the usual way, so that the random calls meet a
// list that plays and a capture that runs, not only refusals.
void set_out(std::mt19937& rng)
{
    const uint16_t me = zkAVIPlay_Init(0, 0);
    g_caller = me;
    const uint32_t depth = rng() % 5; // 0 initialised, 1 open, 2 files added, 3 prepared, 4 playing
    const std::string clips[] = {in_dir("good_short.avi"), in_dir("good_long.avi")};
    if (depth >= 1)
        zkAVIPlay_Open(me);
    for (uint32_t i = 0; depth >= 2 && i < 1 + rng() % 3; ++i)
        zkAVIPlay_AddFile(me, clips[rng() % 2].c_str(), 0);
    if (depth >= 3)
        zkAVIPlay_Prepare(me);
    if (depth >= 4)
        zkAVIPlay_Play(me);
    if (run.skips("capture") || rng() % 2 == 0)
        return;
    const std::string folder = in_dir("capture");
    CapProperties p{};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 16u << 20;
    p.dwMaxFramesPerFile = 10;
    p.qwMaxBytesTotal = 64u << 20;
    p.dwMaxFramesTotal = 10 + rng() % 30;
    p.dwAudioBlock = 5;
    p.dwAudioMode = CAP_AUDIO_48000;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = 8192;
    const bool started = zkAVICap_Open(me) == 1 && zkAVICap_AddCapturePath(me, folder.c_str(), 0) == 1 &&
                         zkAVICap_SetCapProperties(me, &p) == 1 && zkAVICap_Prepare(me) == 1;
    if (started && rng() % 2 == 0)
        zkAVICap_StartCapture(me);
}

void run_sequence(uint32_t seed)
{
    std::mt19937 rng(seed);
    set_out(rng);
    const int threads = 1 + static_cast<int>(rng() % 4);
    const size_t descriptors = open_descriptors();
    g_progress_reaction = g_event_reaction = g_capture_reaction = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        const int calls = 5 + static_cast<int>(rng() % 30);
        callers.emplace_back([seed, t, calls] { Caller(seed, t).run_calls(calls); });
    }
    for (std::thread& t : callers)
        t.join();
    end_everything();
    check_files_closed(descriptors);
    // Every Prepare waits for its cue to settle: the plain play comes after
    // every fourth sequence only.
    if (seed % 4 == 0) {
        check_plays_again();
        check_files_closed(descriptors);
    }
    clear_capture_folder();
}

// ---- the watch for a hang ----------------------------------------------------------------

constexpr auto sequence_bound = std::chrono::seconds(120);
constexpr uint32_t capture_bound_ms = 250;

class Watch {
public:
    explicit Watch(const std::string& seed_file) : seed_file_(seed_file), thread_([this] { watch(); }) {}
    ~Watch()
    {
        {
            std::lock_guard<std::mutex> held(m_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void begin(uint32_t seed)
    {
        std::ofstream(seed_file_) << seed << "\n";
        std::lock_guard<std::mutex> held(m_);
        seed_ = seed;
        started_ = std::chrono::steady_clock::now();
        ++generation_;
        changed_.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> held(m_);
        while (!done_) {
            const uint64_t generation = generation_;
            if (changed_.wait_until(held, started_ + sequence_bound, [&] { return done_ || generation_ != generation; }))
                continue;
            std::fprintf(stderr, "sequence_host: seed %u has not ended after %u s (a hang)\n", seed_,
                         static_cast<unsigned>(sequence_bound.count()));
            std::fflush(stderr);
            std::_Exit(3);
        }
    }

    std::string seed_file_;
    std::mutex m_;
    std::condition_variable changed_;
    bool done_ = false;
    uint32_t seed_ = 0;
    uint64_t generation_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now() + std::chrono::hours(24);
    std::thread thread_;
};

bool parse(int argc, char** argv, uint32_t* first, uint32_t* count, uint32_t* seconds)
{
    if (argc < 5)
        return false;
    run.dir = argv[1];
    *first = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    *count = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    *seconds = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string name = arg.rfind("--skip=", 0) == 0 ? arg.substr(7) : std::string();
        if (std::find(std::begin(skip_names), std::end(skip_names), name) == std::end(skip_names)) {
            std::fprintf(stderr, "sequence_host: unknown argument %s\n", argv[i]);
            return false;
        }
        run.skipped.insert(name);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t first = 0, count = 0, seconds = 0;
    if (!parse(argc, argv, &first, &count, &seconds)) {
        std::fprintf(stderr, "usage: sequence_host DIR FIRST_SEED SEQUENCES SECONDS [--skip=PATH]...\n");
        return 2;
    }
    // A sequence may shut the driver down under a running capture (GoodBye
    // does so): each capture call after it waits out the bounds for a stream
    // and frames that never come. Shortened, they run out all the same.
    vadiru_seam_capture_bounds(capture_bound_ms);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Watch watch(in_dir("seed"));
    learn_idle_board();
    uint32_t ran = 0;
    for (uint32_t seed = first; (count == 0 || ran < count) && std::chrono::steady_clock::now() < until; ++seed) {
        watch.begin(seed);
        run_sequence(seed);
        ++ran;
        if (!failures.empty()) {
            std::fprintf(stderr, "sequence_host: seed %u failed:\n", seed);
            for (const std::string& f : failures)
                std::fprintf(stderr, "  %s\n", f.c_str());
            return 1;
        }
    }
    std::printf("sequence_host: %u sequences from seed %u, %u refusals from inside the progress function\n", ran,
                first, g_progress_refusals.load());
    return 0;
}
