// The information window: while a play list is prepared, a small window on
// top shows the fill of the caches, the disk read rates, the files being
// read ahead and the dropped frames. Prepare opens it when the setting
// InfoBox is 1, Unprepare and its Close button close it. It runs in two
// threads of its own (the dialog's and the updates') and only reads the
// engine's values, except bInfoWindowUp, which makes the cache reader
// measure read rates.
#pragma once

#include <cstdint>

// Called by Prepare after a successful preparation; nothing unless InfoBox is 1.
void InfoWindowStart();
// Called by Unprepare right after its initialisation check, and by the Close
// button; nothing unless the window was started. From the host's thread it
// also waits (bounded) for both threads to end, so that nothing reads the
// engine's values once Unprepare releases them.
void InfoWindowClose();

// For `vadiru play --info`: shows the window for this process whatever
// InfoBox says, without touching the settings file.
void InfoWindowForce(bool on);
