// vaDiru.dll's entry point.
//
// The library pins itself at attach, as the shared object does on POSIX: a
// playback thread that Stop gave up on, or an event callback, may still run
// its code after the host's FreeLibrary. Detach then comes only at the
// process's end, after the system has ended the other threads.
#include "platform/platform.h"

#include <windows.h>

namespace {

void pin_module()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pin_module), &self);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        pin_module();
        vadiru_process_attach(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        vadiru_process_detach();
    }
    // The library stays loaded even when attaching failed; Init reports it.
    return TRUE;
}
