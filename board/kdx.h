// The board's driver library KDXDRV32: the 52 operations the library calls.
//
// Results are 32-bit, nonzero = success and 0 = failure, unless a comment
// says otherwise. h is the 16-bit handle of the unit's Open (decoder, audio
// output, encoder; the audio input uses the encoder's); the buffer and video
// operations take the handle of the unit they act on. Pointer arguments point
// to caller-owned records (board/records.h).
#pragma once

#include "board/records.h"
#include "platform/abi.h"

#include <cstdint>

extern "C" {

// ---- general ----------------------------------------------------------------
uint32_t VADIRU_STDCALL kdx_Initialize(uint32_t reserved);
uint32_t VADIRU_STDCALL kdx_GoodBye(uint32_t reserved);

// ---- buffers ----------------------------------------------------------------
// With the decoder's handle these take a VideoBufferHeader; with the encoder's
// a capture_video_desc (kdx_UpdateAudioBuffer: an AudioBufferHeader with the
// audio output's handle, a capture_audio_desc with the encoder's).
uint32_t VADIRU_STDCALL kdx_PrepareBuffer(uint16_t h, void* descriptor);
uint32_t VADIRU_STDCALL kdx_UnprepareBuffer(uint16_t h, void* descriptor);
uint32_t VADIRU_STDCALL kdx_UpdateBuffer(uint16_t h, void* buffer);
uint32_t VADIRU_STDCALL kdx_UpdateAudioBuffer(uint16_t h, void* buffer);

// ---- video (decoder or encoder handle) -----------------------------------------
uint16_t VADIRU_STDCALL kdx_GetVideoStandard(uint16_t h);  // the standard, 0 on failure
uint32_t VADIRU_STDCALL kdx_SetVideoStandard(uint16_t h, uint16_t standard);
uint32_t VADIRU_STDCALL kdx_GetVideoDimension(uint16_t h, video_dimension* out);
uint32_t VADIRU_STDCALL kdx_GetVideoOutputRect(uint16_t h, video_rect* rect);
uint32_t VADIRU_STDCALL kdx_SetVideoOutputRect(uint16_t h, const video_rect* rect);
uint32_t VADIRU_STDCALL kdx_GetMicroSecPerFrame(uint16_t h);  // the frame time, 0 on failure
uint32_t VADIRU_STDCALL kdx_GetSetInput(uint16_t h, uint32_t selector, uint32_t value);
uint32_t VADIRU_STDCALL kdx_BlockRenderer(uint16_t h, uint32_t flag);

// ---- decoder ----------------------------------------------------------------
uint16_t VADIRU_STDCALL kdx_Decoder_Open(uint32_t reserved);  // the handle, 0 on failure
uint32_t VADIRU_STDCALL kdx_Decoder_Init(uint16_t h, const decoder_init_params* parameters);
uint32_t VADIRU_STDCALL kdx_Decoder_PrepareCache(uint16_t h, VideoBufferHeader* cache);
uint32_t VADIRU_STDCALL kdx_Decoder_UnprepareCache(uint16_t h, VideoBufferHeader* cache);
uint32_t VADIRU_STDCALL kdx_Decoder_AddBuffer(uint16_t h, VideoBufferHeader* buffer);
uint32_t VADIRU_STDCALL kdx_Decoder_StreamStart(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Decoder_StreamStop(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Decoder_StreamReset(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Decoder_StillPlaying(uint16_t h);      // nonzero while frames remain
uint32_t VADIRU_STDCALL kdx_Decoder_GetDroppedFrames(uint16_t h);  // a count
uint32_t VADIRU_STDCALL kdx_Decoder_Fini(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Decoder_Close(uint16_t h);

// ---- encoder ----------------------------------------------------------------
uint16_t VADIRU_STDCALL kdx_Encoder_Open(uint32_t reserved);  // the handle, 0 on failure
uint32_t VADIRU_STDCALL kdx_Encoder_Init(uint16_t h, const encoder_init_params* parameters);
uint32_t VADIRU_STDCALL kdx_Encoder_AddBuffer(uint16_t h, capture_video_desc* buffer);
uint32_t VADIRU_STDCALL kdx_Encoder_StreamStart(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Encoder_StreamStop(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Encoder_StreamReset(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Encoder_Fini(uint16_t h);
uint32_t VADIRU_STDCALL kdx_Encoder_Close(uint16_t h);

// ---- audio output ---------------------------------------------------------------
uint16_t VADIRU_STDCALL kdx_AudioPlay_Open(uint32_t reserved);  // the handle, 0 on failure
uint32_t VADIRU_STDCALL kdx_AudioPlay_Prepare(uint16_t h, AudioBufferHeader* buffer);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Unprepare(uint16_t h, AudioBufferHeader* buffer);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Begin(uint16_t h, const wave_format* format, uint32_t reserved1,
                                            uint32_t reserved2);
uint32_t VADIRU_STDCALL kdx_AudioPlay_AddBuffer(uint16_t h, AudioBufferHeader* buffer);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Start(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Stop(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Reset(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioPlay_End(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioPlay_Close(uint16_t h);

// ---- audio input (encoder handle) ---------------------------------------------------
uint32_t VADIRU_STDCALL kdx_AudioCap_Prepare(uint16_t h, capture_audio_desc* buffer);
uint32_t VADIRU_STDCALL kdx_AudioCap_Unprepare(uint16_t h, capture_audio_desc* buffer);
uint32_t VADIRU_STDCALL kdx_AudioCap_Begin(uint16_t h, const wave_format* format, uint32_t reserved1,
                                           uint32_t reserved2);
uint32_t VADIRU_STDCALL kdx_AudioCap_AddBuffer(uint16_t h, capture_audio_desc* buffer);
uint32_t VADIRU_STDCALL kdx_AudioCap_Start(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioCap_Stop(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioCap_Reset(uint16_t h);
uint32_t VADIRU_STDCALL kdx_AudioCap_End(uint16_t h);
}
