// The state checks every export makes before its work, written one way: a
// list of (what must hold, location), tested in order; the first that fails
// is reported with its location and the error that names it.
#pragma once

#include <cstdint>
#include <initializer_list>

enum class need {
    initialised,  // bInitialized (300)
    open,         // bOpen (302)
    closed,       // !bOpen (301)
    prepared,     // bPrepared (304)
    unprepared,   // !bPrepared (303)
};

struct StateCheck {
    need what;
    uint32_t loc;
};

// True when every check holds.
bool StateAllows(std::initializer_list<StateCheck> checks);
// The record at p can be read (or written) for size bytes; else reports
// error 404 at loc.
bool ReadableRecord(const void* p, uint32_t size, uint32_t loc);
bool WritableRecord(void* p, uint32_t size, uint32_t loc);
