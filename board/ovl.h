// The board's overlay library KDXOVL32: shows the decoded video in a host
// window. ho is the 16-bit session handle of ovlBegin. The library relies on
// no result but ovlBegin's; the others return nonzero when they were taken.
#pragma once

#include "board/records.h"
#include "platform/abi.h"

#include <cstdint>

extern "C" {
uint16_t VADIRU_STDCALL ovlBegin(uint32_t mode);  // mode 2; the session, 0 = no overlay
uint32_t VADIRU_STDCALL ovlVideoRect(uint16_t ho, const video_rect* rect);
uint32_t VADIRU_STDCALL ovlVideoSystem(uint16_t ho, uint16_t standard);
uint32_t VADIRU_STDCALL ovlWindowUpdate(uint16_t ho, uintptr_t window, uint32_t reserved);
uint32_t VADIRU_STDCALL ovlStreaming(uint16_t ho, uint32_t on);
uint32_t VADIRU_STDCALL ovlEnd(uint16_t ho);
}
