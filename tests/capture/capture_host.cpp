// A Linux host that captures as hosts do: it loads libvaDiru.so by name with
// dlopen and calls it through vadiru.h's declarations only. Usage:
//   capture_host DIR   starts a capture into DIR, keeps a thread asking for
//                      its status, and returns from main while both run.
// The exit code is the number of the first step that failed, 0 when all
// held; a crash shows as 128 + the signal.
#include "host_properties.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

namespace {

template <typename F>
bool find(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

struct Library {
    decltype(&zkAVICap_Init) Init = nullptr;
    decltype(&zkAVICap_Open) Open = nullptr;
    decltype(&zkAVICap_AddCapturePath) AddCapturePath = nullptr;
    decltype(&zkAVICap_SetCapProperties) SetCapProperties = nullptr;
    decltype(&zkAVICap_Prepare) Prepare = nullptr;
    decltype(&zkAVICap_SetCallback) SetCallback = nullptr;
    decltype(&zkAVICap_StartCapture) StartCapture = nullptr;
    decltype(&zkAVICap_GetStatus) GetStatus = nullptr;
};

Library vadiru;
std::atomic<uint32_t> files_started{0};

bool load()
{
    void* h = dlopen("libvaDiru.so", RTLD_NOW);
    if (h == nullptr) {
        std::fprintf(stderr, "capture_host: %s\n", dlerror());
        return false;
    }
    return find(h, "zkAVICap_Init", vadiru.Init) && find(h, "zkAVICap_Open", vadiru.Open) &&
           find(h, "zkAVICap_AddCapturePath", vadiru.AddCapturePath) &&
           find(h, "zkAVICap_SetCapProperties", vadiru.SetCapProperties) &&
           find(h, "zkAVICap_Prepare", vadiru.Prepare) && find(h, "zkAVICap_SetCallback", vadiru.SetCallback) &&
           find(h, "zkAVICap_StartCapture", vadiru.StartCapture) && find(h, "zkAVICap_GetStatus", vadiru.GetStatus);
}

void VADIRU_CALL on_event(uint32_t, uint32_t code)
{
    if (code == CAP_EVENT_FILE_STARTED)
        ++files_started;
}

void ask_for_status()
{
    for (;;) {
        CapStatus st{};
        st.cbSize = sizeof st;
        vadiru.GetStatus(1, &st);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !load())
        return 90;
    const uint16_t caller = vadiru.Init(0, 0);
    if (caller == 0)
        return 1;
    const CapProperties p = host_capture_properties();
    if (!vadiru.Open(caller) || !vadiru.AddCapturePath(caller, argv[1], 0))
        return 2;
    if (!vadiru.SetCapProperties(caller, &p) || !vadiru.Prepare(caller) || !vadiru.SetCallback(caller, on_event, 0))
        return 3;
    if (!vadiru.StartCapture(caller))
        return 4;
    std::thread(ask_for_status).detach();
    while (files_started.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0; // the capture still runs
}
