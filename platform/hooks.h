// Test seam over the OS calls that can fail, in the manner of SQLite's
// system-call table: a test makes the N-th call of an operation fail (once or
// from then on) with a chosen OS error, or stands in a device driver. Both
// backends consult it; with nothing installed it costs one atomic load.
#pragma once

#include <cstdint>

namespace plat::hooks {

enum class op { file_open, file_seek, file_read, file_write, file_close, vm_alloc, device_open, device_control, count };

// The nth call (counting from 1 after this call) of o fails with error;
// with from_then_on every later call fails too.
void inject_failure(op o, uint32_t nth, bool from_then_on, uint32_t error);
void clear_failures();
// Backends: true when this call of o must fail; the error is then set.
bool should_fail(op o);

// A stand-in for a kernel driver: device_open(path) succeeds and every
// device_control on it goes to handler.
using device_handler = bool (*)(uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size,
                                uint32_t* returned);
void install_device(const char* path, device_handler handler);
void remove_devices();
// Backends: the handler for path, or null.
device_handler device_for(const char* path);

} // namespace plat::hooks
