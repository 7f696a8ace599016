#include "frame/state.h"

plat::module_handle hInstance = nullptr;
std::atomic<uint32_t> dwAttachStatus = attach_no_mapping; // until attach has run
std::atomic<uint32_t> bInitialized = 0;
std::atomic<uint32_t> bOpen = 0;
std::atomic<uint32_t> bPrepared = 0;
std::atomic<void*> hPlayWindow = nullptr;
