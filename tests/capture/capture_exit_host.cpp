// A host built against the shared library alone that returns from main while
// its capture runs, as a host that forgets to end it does. Usage:
//   capture_exit_host DIR
// The exit code is the number of the first step that failed, 0 when all
// held. How long the process takes to end is the caller's to measure.
#include "host_properties.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<uint32_t> files_started{0};

void VADIRU_CALL on_event(uint32_t, uint32_t code)
{
    if (code == CAP_EVENT_FILE_STARTED)
        ++files_started;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 90;
    const uint16_t caller = zkAVICap_Init(0, 0);
    if (caller == 0)
        return 1;
    const CapProperties p = host_capture_properties();
    if (!zkAVICap_Open(caller) || !zkAVICap_AddCapturePath(caller, argv[1], 0))
        return 2;
    if (!zkAVICap_SetCapProperties(caller, &p) || !zkAVICap_Prepare(caller) ||
        !zkAVICap_SetCallback(caller, on_event, 0))
        return 3;
    if (!zkAVICap_StartCapture(caller))
        return 4;
    for (int i = 0; i < 6000 && files_started.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return files_started.load() < 2 ? 5 : 0; // the capture still runs
}
