// The board's driver library KDXDRV32: the operations the library calls.
#pragma once

#include "platform/abi.h"

#include <cstdint>

extern "C" {
uint32_t VADIRU_STDCALL kdx_Initialize(uint32_t reserved);
uint32_t VADIRU_STDCALL kdx_GoodBye(uint32_t reserved);
}
