// libvaDiru.so's entry point: process attach when the shared object is
// loaded, detach when it is unloaded or the process ends.
#include "platform/platform.h"

#include <cstdlib>
#include <dlfcn.h>

namespace {

// The module handle is the shared object's load address, as an HINSTANCE is.
plat::module_handle own_module()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&own_module), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

void on_unload()
{
    vadiru_process_detach();
}

// Detach is registered as an exit handler rather than made a destructor
// function: exit handlers run before the destructor functions, so detach
// still finds alive the library's statics that attach brought to life. At
// dlclose the handler runs too, as the handlers of this object are run then.
__attribute__((constructor)) void on_load()
{
    vadiru_process_attach(own_module());
    std::atexit(on_unload);
}

} // namespace
