// Test seam of the pointer probes: with a nonzero errno value, the probes
// find process_vm_readv / process_vm_writev refused with it, as under a
// seccomp filter, and take their other way.
#pragma once

#include <atomic>

namespace plat::posix {
extern std::atomic<int> vm_probe_refusal;
}
