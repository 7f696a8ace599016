// Playback events: each is delivered to the host's callback on a thread of
// its own, so that a slow callback holds up neither playback nor the gate.
#pragma once

#include "vadiru.h"

#include <cstdint>

// Stores the callback and its user value (with the gate held).
void SetPlayCallback(PlayCallback callback, uint32_t user);
// Raises one event from any thread; dropped when no callback is registered.
void SendEvent(uint32_t code);

// Process attach and detach. The detach waits, at most timeout_ms, for
// delivery threads still running, so that no callback calls in while the
// library's state goes; true when none was left running.
bool EventsAttach();
bool EventsDetach(uint32_t timeout_ms);
// Delivery threads started and not yet returned (tests).
uint32_t EventDeliveriesPending();
