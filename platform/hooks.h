// Test seam over the OS calls that can fail, in the manner of SQLite's
// system-call table: a test makes the N-th call of an operation fail (once or
// from then on) with a chosen OS error, shortens writes or fills the disk,
// stands in a device driver, or drives the clock. Both backends consult it;
// with nothing installed it costs one atomic load.
#pragma once

#include <cstdint>

namespace plat::hooks {

enum class op {
    file_open,
    file_seek,
    file_read,
    file_write,
    file_close,
    vm_alloc,
    device_open,
    device_control,
    thread_create,
    count
};

// The nth call (counting from 1 after this call) of o fails with error;
// with from_then_on every later call fails too.
void inject_failure(op o, uint32_t nth, bool from_then_on, uint32_t error);
void clear_failures();
// Backends: true when this call of o must fail; the error is then set.
bool should_fail(op o);

// ---- writes ------------------------------------------------------------------
// A write the hooks cut short writes the leading bytes for real, so the file
// holds what a real short write leaves; for a file opened unbuffered the
// test picks whole sectors. clear_failures ends both.

// The nth file_write (counting from 1 after this call) writes at most bytes
// and reports them as done.
void inject_short_write(uint32_t nth, uint32_t bytes);
// The disk fills after bytes more bytes: the file_write that crosses the
// limit writes what fits and fails with error_disk_full(), and so does every
// later one that needs room. A write over a file's own bytes needs none.
void inject_disk_full(uint64_t bytes);
// Backends: true while a disk limit is set (they then tell write_allowance
// how many bytes of a write land within the file's length).
bool disk_limited();
// Backends, before a write of count bytes of which in_place land within the
// file's length: how many of them to write. When *error is then nonzero the
// write fails with it after writing them.
uint32_t write_allowance(uint32_t count, uint32_t in_place, uint32_t* error);

// ---- stalled reads -------------------------------------------------------------
// A disk that does not answer: the nth file_read (counting from 1 after this
// call) blocks before it reads until release_reads (or clear_failures).

void stall_read(uint32_t nth);
void release_reads();
// file_read calls blocked now.
uint32_t stalled_reads();

// ---- stalled writes ------------------------------------------------------------
// The same for file_write: the nth call blocks before it writes.

void stall_write(uint32_t nth);
void release_writes();
uint32_t stalled_writes();

// ---- the clock ---------------------------------------------------------------
// A clock that only the test moves: tick_count reads it, and every timed wait
// and sleep measures its timeout on it (looking at it each millisecond), so a
// wait ends once the test has moved the clock past its deadline and never
// before. Install it before starting what waits.

void install_clock(uint32_t start_ms);
void advance_clock(uint32_t ms);
void remove_clock();
// Timed waits and sleeps now measuring their timeout on the test's clock; a
// test advances the clock once the waits it means have begun.
uint32_t clock_waiters();
// Backends: true, and the test's reading in *now, while a test clock is installed.
bool clock_reading(uint32_t* now);

// A stand-in for a kernel driver: device_open(path) succeeds and every
// device_control on it goes to handler.
using device_handler = bool (*)(uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size,
                                uint32_t* returned);
void install_device(const char* path, device_handler handler);
void remove_devices();
// Backends: the handler for path, or null.
device_handler device_for(const char* path);

} // namespace plat::hooks
