// Records exchanged with the board's driver (KDXDRV32) and overlay (KDXOVL32)
// libraries. The caller owns every record; the board reads and writes it only
// inside the call it was passed to (and reads queued memory while it plays).
//
// Fields that hold an address are pointer-sized, the rest are 32-bit unless
// their prefix says otherwise; on i686 each record has the size the board's
// 32-bit libraries take.
#pragma once

#include <cstdint>

// Bit 0 of dwFlags in every buffer header and descriptor: the board is done
// with it (frame shown, audio played, capture data delivered).
inline constexpr uint32_t kdx_buffer_done = 0x1;

// A decoder buffer (40 bytes on i686): registers memory with
// kdx_Decoder_PrepareCache or kdx_PrepareBuffer, and queues one frame of that
// memory with kdx_Decoder_AddBuffer.
struct VideoBufferHeader {
    uint8_t* pData;       // start of the registered memory
    uint32_t dwSize;      // size of the registered memory
    uint32_t dwLength;    // bytes of the queued frame
    uint32_t dwReserved1;
    uint32_t dwUser;      // the caller's; the board never touches it
    uint32_t dwFlags;     // kdx_buffer_done, refreshed by kdx_UpdateBuffer
    uint32_t dwReserved2;
    uint32_t dwReserved3;
    uint32_t dwOffset;    // offset of the queued frame within pData; the
                          // frame continues at pData when it passes dwSize
    uint32_t dwReserved4;
};

// An audio output buffer (32 bytes on i686). A queued buffer plays
// min(dwBufferLength, dwBytesFilled) bytes.
struct AudioBufferHeader {
    uint8_t* pData;
    uint32_t dwBufferLength;
    uint32_t dwBytesFilled;
    uint32_t dwUser;      // the caller's
    uint32_t dwFlags;     // kdx_buffer_done, refreshed by kdx_UpdateAudioBuffer
    uint32_t dwLoops;
    void* pNext;
    uint32_t dwReserved;
};

// The encoder's video buffer descriptor (40 bytes on i686), registered with
// kdx_PrepareBuffer and queued with kdx_Encoder_AddBuffer.
struct capture_video_desc {
    uint8_t* pData;        // where the frame goes
    uint32_t dwCapacity;   // bytes available at pData
    uint32_t dwBytes;      // bytes of the delivered frame
    uint32_t dwTime;       // capture time in milliseconds from stream start
    uint32_t dwReserved1;
    uint32_t dwFlags;      // kdx_buffer_done: delivered; refreshed by kdx_UpdateBuffer
    uint32_t dwReserved2[4];
};

// The encoder's audio buffer descriptor (32 bytes on i686), registered with
// kdx_AudioCap_Prepare and queued with kdx_AudioCap_AddBuffer.
struct capture_audio_desc {
    uint8_t* pData;
    uint32_t dwCapacity;
    uint32_t dwBytes;      // bytes delivered
    uint32_t dwReserved1;
    uint32_t dwFlags;      // kdx_buffer_done: delivered; refreshed by kdx_UpdateAudioBuffer
    uint32_t dwReserved2[3];
};

// The Windows wave format layout (WAVEFORMATEX): 18 bytes of fields; the two
// bytes of tail padding match the records that embed one.
struct wave_format {
    uint16_t wFormatTag;      // 1: PCM
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;          // bytes of extra format data; 0 for PCM
};
inline constexpr uint16_t wave_format_pcm = 1;

// A rectangle as the Windows RECT lays it out.
struct video_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// kdx_GetVideoDimension: the display of the video standard in use.
struct video_dimension {
    uint32_t dwLeft;    // 0
    uint32_t dwTop;     // 0
    uint32_t dwWidth;   // display width in pixels
    uint32_t dwHeight;  // display height in frame lines
};

// kdx_Decoder_Init (48 bytes): where the picture goes, in field lines, and
// eight settings the library passes as constants (1, 1, 0, 0, 1, -, -, 0).
struct decoder_init_params {
    uint32_t dwLeft;
    uint32_t dwTop;
    uint32_t dwRight;
    uint32_t dwBottom;
    uint32_t dwSettings[8];
};

// kdx_Encoder_Init (68 bytes on i686). The capture window is in field lines;
// slots named by their offset hold constants whose meaning is the board's.
struct encoder_init_params {
    uint32_t dwLeft;
    uint32_t dwTop;
    uint32_t dwRight;
    uint32_t dwBottom;
    uint32_t dwSlot16;            // 1
    uint32_t dwFieldBytes;        // compressed bytes the encoder aims at per field
    uint16_t wSlot24;             // 511
    uint16_t wSlot26;             // 0xFFFF
    uint16_t wSlot28;             // 1
    uint16_t wSlot30;
    const char* pszNotice;        // the encoder notice text, "AVI1..."
    uint32_t bHalfSize;           // nonzero: frames of one field
    uint32_t dwSlot40;            // 0
    uint16_t wSlot44;             // 0
    uint16_t wSlot46;
    uint32_t bBothFields;         // dwFieldBytes covers both fields
    uint32_t dwSlot52;            // 1
    uint32_t dwStandardMicroSecPerFrame;
    uint32_t dwMicroSecPerFrame;  // as kdx_GetMicroSecPerFrame gave it
    uint32_t dwSlot64;            // 0
};

// The video standards of kdx_GetVideoStandard / kdx_SetVideoStandard.
inline constexpr uint16_t kdx_standard_ntsc = 1;
inline constexpr uint16_t kdx_standard_pal = 2;

// kdx_GetSetInput selectors.
inline constexpr uint32_t kdx_input_selector_2 = 0x8007;
inline constexpr uint32_t kdx_input_selector_1 = 0x8008;

// The sizes the board takes, where pointers are 4 bytes.
inline constexpr bool kdx_records_32_bit = sizeof(void*) == 4;
static_assert(!kdx_records_32_bit || sizeof(VideoBufferHeader) == 40);
static_assert(!kdx_records_32_bit || sizeof(AudioBufferHeader) == 32);
static_assert(!kdx_records_32_bit || sizeof(capture_video_desc) == 40);
static_assert(!kdx_records_32_bit || sizeof(capture_audio_desc) == 32);
static_assert(!kdx_records_32_bit || sizeof(decoder_init_params) == 48);
static_assert(!kdx_records_32_bit || sizeof(encoder_init_params) == 68);
static_assert(!kdx_records_32_bit || sizeof(wave_format) == 20);
static_assert(!kdx_records_32_bit || sizeof(video_rect) == 16);
static_assert(!kdx_records_32_bit || sizeof(video_dimension) == 16);
