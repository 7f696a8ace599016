// vadiru.hpp: a small RAII wrapper of the vaDiru C interface, meant to be
// copied into a host. Each object owns one step of the lifecycle and undoes
// it when it goes: library (Init .. GoodBye), playback (Open .. Close),
// capture (Open .. Close). A failed call throws vadiru::error with the
// library's location and error code.
//
// Handlers: the library calls them on threads of its own, one per event, so
// they can run at the same time, out of order, and even after the session
// object is gone. Keep them short, let them capture by value or through
// shared state that outlives the session.
#pragma once

#include <vadiru.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vadiru {

class error : public std::runtime_error {
public:
    error(const std::string& what, uint32_t code, uint32_t location)
        : std::runtime_error(what), code_(code), location_(location)
    {
    }
    uint32_t code() const { return code_; }
    uint32_t location() const { return location_; }

private:
    uint32_t code_;
    uint32_t location_;
};

// Throws the library's last report for the call named by what.
[[noreturn]] inline void throw_last_error(uint16_t caller, const std::string& what)
{
    ErrorInfoEx e{};
    zkAVIPlay_GetErrorEx(caller, &e);
    const char* meaning = vadiru_error_meaning(e.dwError);
    throw error(what + ": error " + std::to_string(e.dwError) + " at location " + std::to_string(e.dwLocation) +
                    ": " + (meaning ? meaning : "unknown error"),
                e.dwError, e.dwLocation);
}

inline void check(uint16_t caller, uint32_t result, const std::string& what)
{
    if (result == 0)
        throw_last_error(caller, what);
}

// The user value of a callback is 32 bits wide, too narrow for a pointer on
// 64-bit hosts; and there is one session of each kind per process. So each
// kind keeps its handler here, and the trampoline copies it under the lock
// before calling it, so that a replaced handler is never freed while it runs.
template <typename Tag>
class handler_slot {
public:
    using handler = std::function<void(uint32_t)>;
    static void set(handler h)
    {
        auto next = h ? std::make_shared<handler>(std::move(h)) : nullptr;
        std::lock_guard<std::mutex> hold(lock());
        current() = std::move(next);
    }
    static void call(uint32_t code)
    {
        std::shared_ptr<handler> h;
        {
            std::lock_guard<std::mutex> hold(lock());
            h = current();
        }
        if (h)
            (*h)(code);
    }

private:
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<handler>& current()
    {
        static std::shared_ptr<handler> h;
        return h;
    }
};

// Init .. GoodBye. Make one per process, before the sessions.
class library {
public:
    library() : caller_(zkAVIPlay_Init(0, 0))
    {
        if (caller_ == 0)
            throw error("zkAVIPlay_Init: the board driver did not start", 0, 0);
    }
    ~library() { zkAVIPlay_GoodBye(caller_); }
    library(const library&) = delete;
    library& operator=(const library&) = delete;
    uint16_t caller() const { return caller_; }

private:
    uint16_t caller_;
};

// Open .. Close: a play list, prepared and played. The destructor closes,
// which stops and unprepares first.
class playback {
public:
    using handler = std::function<void(uint32_t event)>;

    explicit playback(const library& lib) : me_(lib.caller()) { check(me_, zkAVIPlay_Open(me_), "zkAVIPlay_Open"); }
    ~playback()
    {
        zkAVIPlay_Close(me_);
        slot::set(nullptr);
    }
    playback(const playback&) = delete;
    playback& operator=(const playback&) = delete;

    void add(const std::string& avi, uint32_t flags = 0)
    {
        check(me_, zkAVIPlay_AddFile(me_, avi.c_str(), flags), "zkAVIPlay_AddFile " + avi);
    }
    // The handler gets each PLAYEV_... code.
    void on_event(handler h)
    {
        slot::set(std::move(h));
        check(me_, zkAVIPlay_SetCallback(me_, trampoline, 0), "zkAVIPlay_SetCallback");
    }
    void prepare() { check(me_, zkAVIPlay_Prepare(me_), "zkAVIPlay_Prepare"); }
    void play() { check(me_, zkAVIPlay_Play(me_), "zkAVIPlay_Play"); }
    void pause() { check(me_, zkAVIPlay_Pause(me_), "zkAVIPlay_Pause"); }
    void stop() { check(me_, zkAVIPlay_Stop(me_), "zkAVIPlay_Stop"); }
    void unprepare() { check(me_, zkAVIPlay_Unprepare(me_), "zkAVIPlay_Unprepare"); }
    PlayStatus status() const
    {
        PlayStatus s{};
        zkAVIPlay_GetStatus(me_, &s);
        return s;
    }

private:
    struct tag;
    using slot = handler_slot<tag>;
    // The play callback's arguments are (event, user).
    static void VADIRU_CALL trampoline(uint32_t event, uint32_t) { slot::call(event); }
    uint16_t me_;
};

// Open .. Close: capture directories, properties, a prepared and running
// capture. The destructor closes, which ends and unprepares first.
class capture {
public:
    using handler = std::function<void(uint32_t code)>;

    explicit capture(const library& lib) : me_(lib.caller()) { check(me_, zkAVICap_Open(me_), "zkAVICap_Open"); }
    ~capture()
    {
        zkAVICap_Close(me_);
        slot::set(nullptr);
    }
    capture(const capture&) = delete;
    capture& operator=(const capture&) = delete;

    void add_path(const std::string& dir, uint32_t reserve_mb = 0)
    {
        check(me_, zkAVICap_AddCapturePath(me_, dir.c_str(), reserve_mb), "zkAVICap_AddCapturePath " + dir);
    }
    void properties(const CapProperties& p)
    {
        check(me_, zkAVICap_SetCapProperties(me_, &p), "zkAVICap_SetCapProperties");
    }
    // The handler gets each CAP_EVENT_... code. Unprepare forgets it: set it
    // again before the next prepare.
    void on_event(handler h)
    {
        slot::set(std::move(h));
        check(me_, zkAVICap_SetCallback(me_, trampoline, 0), "zkAVICap_SetCallback");
    }
    void prepare() { check(me_, zkAVICap_Prepare(me_), "zkAVICap_Prepare"); }
    void start() { check(me_, zkAVICap_StartCapture(me_), "zkAVICap_StartCapture"); }
    void end() { check(me_, zkAVICap_EndCapture(me_), "zkAVICap_EndCapture"); }
    void unprepare() { check(me_, zkAVICap_Unprepare(me_), "zkAVICap_Unprepare"); }
    CapStatus status() const
    {
        CapStatus s{};
        s.cbSize = sizeof s;
        check(me_, zkAVICap_GetStatus(me_, &s), "zkAVICap_GetStatus");
        return s;
    }
    // A copy of the per-file results: the library's own stay valid only
    // until unprepare.
    std::vector<CapFileResult> result() const
    {
        CapResult* r = nullptr;
        check(me_, zkAVICap_GetCaptureResult(me_, &r), "zkAVICap_GetCaptureResult");
        return std::vector<CapFileResult>(r->pFiles, r->pFiles + r->dwFiles);
    }

private:
    struct tag;
    using slot = handler_slot<tag>;
    // The capture callback's arguments are (user, code): the other way round.
    static void VADIRU_CALL trampoline(uint32_t, uint32_t code) { slot::call(code); }
    uint16_t me_;
};

} // namespace vadiru
