#include "board/kdx.h"

extern "C" {
uint32_t VADIRU_STDCALL kdx_Initialize(uint32_t) { return 1; }
uint32_t VADIRU_STDCALL kdx_GoodBye(uint32_t) { return 1; }
}
