// libvaDiru.so's entry point: process attach when the shared object is
// loaded, the process's leaving when it ends.
//
// The library stays loaded until then (dlclose leaves it in place): the
// host's exit handlers, global destructors and threads may still call in
// while the process ends, and its leaving must run after them. A destructor
// function does: the loader runs destructor functions after every exit
// handler, also after those the host registered before it loaded the
// library. The host's other threads still run by then, so leaving frees
// nothing (vadiru_process_exit).
#include "platform/platform.h"

#include <dlfcn.h>

namespace {

// The module handle is the shared object's load address, as an HINSTANCE is.
plat::module_handle own_module(Dl_info& info)
{
    if (dladdr(reinterpret_cast<void*>(&own_module), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

__attribute__((constructor)) void on_load()
{
    Dl_info info{};
    plat::module_handle module = own_module(info);
    if (module != nullptr)
        dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    vadiru_process_attach(module);
}

__attribute__((destructor)) void on_process_end()
{
    vadiru_process_exit();
}

} // namespace
