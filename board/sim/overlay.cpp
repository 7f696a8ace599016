// The overlay library: sessions that show the decoded video in a host
// window (overlay_view.h). Its calls run through the driver library, under
// the board's lock, with the driver's counting, fault injection and call log;
// the sessions are touched only there.
#include "board/ovl.h"
#include "board/sim/describe.h"
#include "board/sim/kdxsim.h"
#include "board/sim/outcome.h"
#include "board/sim/overlay_view.h"

#include <cstdio>
#include <map>

using kdxsim::outcome;
using kdxsim::refused;
using kdxsim::taken;

namespace {

struct session {
    bool has_rect = false;
    video_rect rect{};
    uint16_t standard = 0;
    uintptr_t window = 0;
    bool streaming = false;
};

struct overlay_state {
    uint32_t generation = 0;
    uint16_t last_handle = 0;
    std::map<uint16_t, session> sessions;
};

// Sessions of an earlier generation of the board are gone.
overlay_state& state(uint32_t generation)
{
    static overlay_state* const instance = new overlay_state;
    if (instance->generation != generation) {
        instance->sessions.clear();
        kdxsim::the_view().end(0);
        instance->generation = generation;
    }
    return *instance;
}

template <class Op>
uint32_t overlay_call(const char* name, const std::string& arguments, Op op)
{
    auto run = [](void* context, uint32_t generation, char* why, uint32_t why_size) -> uint32_t {
        outcome result = (*static_cast<Op*>(context))(state(generation));
        if (!result.why.empty())
            std::snprintf(why, why_size, "%s", result.why.c_str());
        return result.value;
    };
    uint32_t result = kdxsim_run_call(name, arguments.c_str(), run, &op);
    kdxsim::the_view().join_ended();
    return result;
}

// The open session ho, or null.
session* find(overlay_state& overlays, uint16_t ho)
{
    auto found = overlays.sessions.find(ho);
    return found == overlays.sessions.end() ? nullptr : &found->second;
}

outcome unknown(uint16_t ho) { return refused("no overlay session " + std::to_string(ho)); }

} // namespace

extern "C" {

uint16_t VADIRU_STDCALL ovlBegin(uint32_t mode)
{
    return uint16_t(overlay_call("ovlBegin", std::to_string(mode), [&](overlay_state& overlays) {
        if (mode != 2)
            return refused("mode " + std::to_string(mode) + " (2 wanted)");
        uint16_t ho = overlays.last_handle;
        do
            ++ho;
        while (ho == 0 || overlays.sessions.count(ho));
        overlays.last_handle = ho;
        overlays.sessions[ho] = session{};
        return taken(ho);
    }));
}

uint32_t VADIRU_STDCALL ovlVideoRect(uint16_t ho, const video_rect* rect)
{
    return overlay_call("ovlVideoRect", std::to_string(ho) + " " + kdxsim::describe_rect(rect),
                        [&](overlay_state& overlays) {
                            session* open = find(overlays, ho);
                            if (!open)
                                return unknown(ho);
                            if (!rect || rect->left >= rect->right || rect->top >= rect->bottom)
                                return refused("no rectangle");
                            open->has_rect = true;
                            open->rect = *rect;
                            return taken();
                        });
}

uint32_t VADIRU_STDCALL ovlVideoSystem(uint16_t ho, uint16_t standard)
{
    return overlay_call("ovlVideoSystem", std::to_string(ho) + " " + std::to_string(standard),
                        [&](overlay_state& overlays) {
                            session* open = find(overlays, ho);
                            if (!open)
                                return unknown(ho);
                            if (standard != kdx_standard_ntsc && standard != kdx_standard_pal)
                                return refused("standard " + std::to_string(standard) + " (1 or 2 wanted)");
                            open->standard = standard;
                            return taken();
                        });
}

uint32_t VADIRU_STDCALL ovlWindowUpdate(uint16_t ho, uintptr_t window, uint32_t reserved)
{
    return overlay_call("ovlWindowUpdate",
                        std::to_string(ho) + (window ? " window" : " 0") + " " + std::to_string(reserved),
                        [&](overlay_state& overlays) {
                            session* open = find(overlays, ho);
                            if (!open)
                                return unknown(ho);
                            if (!window)
                                return refused("no window");
                            if (reserved != 0)
                                return refused("the last argument must be 0");
                            open->window = window;
                            return taken();
                        });
}

uint32_t VADIRU_STDCALL ovlStreaming(uint16_t ho, uint32_t on)
{
    return overlay_call("ovlStreaming", std::to_string(ho) + " " + std::to_string(on), [&](overlay_state& overlays) {
        session* open = find(overlays, ho);
        if (!open)
            return unknown(ho);
        if (on > 1)
            return refused("the flag must be 0 or 1");
        if (on && (!open->has_rect || !open->standard || !open->window))
            return refused("the session has no rectangle, system and window yet");
        open->streaming = on == 1;
        if (open->streaming)
            kdxsim::the_view().show(ho, open->window, open->rect);
        return taken();
    });
}

uint32_t VADIRU_STDCALL ovlEnd(uint16_t ho)
{
    return overlay_call("ovlEnd", std::to_string(ho), [&](overlay_state& overlays) {
        session* open = find(overlays, ho);
        if (!open)
            return unknown(ho);
        if (open->streaming)
            return refused("the session is still streaming (ovlStreaming 0 first)");
        overlays.sessions.erase(ho);
        kdxsim::the_view().end(ho);
        return taken();
    });
}

} // extern "C"
