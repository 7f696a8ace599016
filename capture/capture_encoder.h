// CaptureEncoder: the board's encoder and audio input as capture uses them.
// Board failures are reported through the global ReportError.
#pragma once

#include "board/records.h"
#include "capture/page_buffer.h"
#include "vadiru.h"

#include <cstdint>

class CaptureEncoder {
public:
    CaptureEncoder() = default;
    // Releases every registered buffer, audio first, then closes.
    ~CaptureEncoder();
    CaptureEncoder(const CaptureEncoder&) = delete;
    CaptureEncoder& operator=(const CaptureEncoder&) = delete;

    uint32_t Open();
    uint32_t Close();
    uint32_t Init(const CapProperties& props, uint32_t isPAL, uint32_t left, uint32_t top, uint32_t right,
                  uint32_t bottom);
    uint32_t RegisterVideo(capture_video_desc* desc);
    uint32_t RegisterAudio(capture_audio_desc* desc);
    uint32_t UnregisterVideo(capture_video_desc* desc);
    uint32_t UnregisterAudio(capture_audio_desc* desc);
    void UnregisterAllAudio();
    void UnregisterAllVideo();
    void Fini();
    uint32_t Start();
    uint32_t Stop();
    // After a stop the board refused: a stream may still fill the buffers it
    // holds.
    bool StreamMayRun() const { return bVideoUnstopped || bAudioUnstopped; }
    // Asks the board again to stop (and then reset) what did not stop; true
    // once nothing runs.
    bool RetryStop();
    uint16_t Handle() const { return wHandle; }

private:
    uint16_t wHandle = 0;
    uint32_t bOpen = 0;
    uint32_t bInitialised = 0;
    uint32_t bVideoStarted = 0;
    uint32_t bAudioBegun = 0;
    uint32_t bAudioStarted = 0;
    uint32_t bVideoUnstopped = 0;
    uint32_t bAudioUnstopped = 0;
    capture_video_desc* videoSlots[60] = {};
    capture_audio_desc* audioSlots[60] = {};
    uint32_t dwRegistered = 0;
    uint32_t dwRegisteredBytes = 0;
    CapProperties props = {};
};

// The wave format of an audio mode (1, 2, 7); false for another mode.
bool AudioModeFormat(uint32_t mode, wave_format* out);
