// vaDiru.dll's entry point.
#include "platform/platform.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        vadiru_process_attach(instance);
    else if (reason == DLL_PROCESS_DETACH)
        vadiru_process_detach();
    // The library stays loaded even when attaching failed; Init reports it.
    return TRUE;
}
