#include "capture/capture_encoder.h"

#include "board/kdx.h"
#include "frame/errors.h"

#include <cstring>

namespace {

// 51 characters, the encoder's to interpret.
constexpr char encoder_notice[] = "AVI1 vaDiru capture, Motion-JPEG fields, AVI1 form.";
static_assert(sizeof encoder_notice == 52);

template <typename D>
bool store(D* (&slots)[60], D* desc)
{
    for (D*& slot : slots) {
        if (slot == nullptr) {
            slot = desc;
            return true;
        }
    }
    return false;
}

template <typename D>
void clear(D* (&slots)[60], D* desc)
{
    for (D*& slot : slots) {
        if (slot == desc)
            slot = nullptr;
    }
}

} // namespace

bool AudioModeFormat(uint32_t mode, wave_format* out)
{
    uint32_t rate = 0;
    switch (mode) {
    case CAP_AUDIO_44100: rate = 44100; break;
    case CAP_AUDIO_48000: rate = 48000; break;
    case CAP_AUDIO_22050: rate = 22050; break;
    default: return false;
    }
    *out = wave_format{wave_format_pcm, 2, rate, rate * 4, 4, 16, 0};
    return true;
}

CaptureEncoder::~CaptureEncoder()
{
    UnregisterAllAudio();
    UnregisterAllVideo();
    if (bOpen)
        Close();
}

uint32_t CaptureEncoder::Open()
{
    if (bOpen)
        return 1;
    wHandle = kdx_Encoder_Open(0);
    if (wHandle == 0) {
        ReportError(244, VADIRU_ERR_DRIVER, nullptr);
        return 0;
    }
    bOpen = 1;
    return 1;
}

uint32_t CaptureEncoder::Close()
{
    if (!bOpen)
        return 0;
    if (kdx_Encoder_Close(wHandle) == 0) {
        ReportError(246, VADIRU_ERR_DRIVER, nullptr);
        return 0;
    }
    wHandle = 0;
    bOpen = 0;
    return 1;
}

uint32_t CaptureEncoder::Init(const CapProperties& p, uint32_t isPAL, uint32_t left, uint32_t top, uint32_t right,
                              uint32_t bottom)
{
    props = p;
    kdx_SetVideoStandard(wHandle, p.wVideoStandard);
    kdx_BlockRenderer(wHandle, 1);
    kdx_GetSetInput(wHandle, kdx_input_selector_2, p.wInput2);
    kdx_GetSetInput(wHandle, kdx_input_selector_1, p.wInput1);
    if (wave_format format{}; AudioModeFormat(p.dwAudioMode, &format)) {
        if (kdx_AudioCap_Begin(wHandle, &format, 0, 0) == 0) {
            ReportError(335, VADIRU_ERR_DRIVER, nullptr);
            return 0;
        }
        bAudioBegun = 1;
    }
    video_dimension dim{};
    kdx_GetVideoDimension(wHandle, &dim);
    encoder_init_params block{};
    block.dwLeft = left;
    block.dwTop = top;
    block.dwRight = right;
    block.dwBottom = bottom;
    block.dwSlot16 = 1;
    block.dwFieldBytes = p.bBothFields ? p.dwFrameBytes / 2 : p.dwFrameBytes;
    block.wSlot24 = 511;
    block.wSlot26 = 0xFFFF;
    block.wSlot28 = 1;
    block.pszNotice = encoder_notice;
    block.bHalfSize = p.bHalfSize;
    block.bBothFields = p.bBothFields;
    block.dwSlot52 = 1;
    block.dwStandardMicroSecPerFrame = isPAL ? 40000 : 33367;
    block.dwMicroSecPerFrame = kdx_GetMicroSecPerFrame(wHandle);
    if (int32_t(bottom) > int32_t(dim.dwHeight) / 2) {
        block.dwTop = uint32_t(int32_t(top) / 2);
        block.dwBottom = uint32_t(int32_t(bottom) / 2);
        if (p.bBothFields)
            block.dwFieldBytes /= 2;
        block.bHalfSize = 0;
    }
    if (kdx_Encoder_Init(wHandle, &block) == 0) {
        ReportError(316, VADIRU_ERR_DRIVER, nullptr);
        return 0;
    }
    bInitialised = 1;
    return 1;
}

uint32_t CaptureEncoder::RegisterVideo(capture_video_desc* desc)
{
    if (kdx_PrepareBuffer(wHandle, desc) == 0) {
        ReportError(248, VADIRU_ERR_DRIVER, nullptr);
        return 0;
    }
    store(videoSlots, desc);
    ++dwRegistered;
    dwRegisteredBytes += desc->dwCapacity;
    return 1;
}

uint32_t CaptureEncoder::RegisterAudio(capture_audio_desc* desc)
{
    if (kdx_AudioCap_Prepare(wHandle, desc) == 0) {
        ReportError(256, VADIRU_ERR_DRIVER, nullptr);
        return 0;
    }
    store(audioSlots, desc);
    ++dwRegistered;
    dwRegisteredBytes += desc->dwCapacity;
    return 1;
}

uint32_t CaptureEncoder::UnregisterVideo(capture_video_desc* desc)
{
    if (kdx_UnprepareBuffer(wHandle, desc) == 0)
        ReportError(250, VADIRU_ERR_DRIVER, nullptr);
    clear(videoSlots, desc);
    --dwRegistered;
    dwRegisteredBytes -= desc->dwCapacity;
    return 1;
}

uint32_t CaptureEncoder::UnregisterAudio(capture_audio_desc* desc)
{
    if (kdx_AudioCap_Unprepare(wHandle, desc) == 0)
        ReportError(257, VADIRU_ERR_DRIVER, nullptr);
    clear(audioSlots, desc);
    --dwRegistered;
    dwRegisteredBytes -= desc->dwCapacity;
    return 1;
}

void CaptureEncoder::UnregisterAllAudio()
{
    for (capture_audio_desc* desc : audioSlots) {
        if (desc != nullptr)
            UnregisterAudio(desc);
    }
}

void CaptureEncoder::UnregisterAllVideo()
{
    for (capture_video_desc* desc : videoSlots) {
        if (desc != nullptr)
            UnregisterVideo(desc);
    }
}

void CaptureEncoder::Fini()
{
    if (bAudioBegun) {
        if (kdx_AudioCap_End(wHandle) == 0)
            ReportError(260, VADIRU_ERR_DRIVER, nullptr);
        bAudioBegun = 0;
    }
    if (bInitialised) {
        kdx_BlockRenderer(wHandle, 0);
        if (kdx_Encoder_Fini(wHandle) == 0)
            ReportError(229, VADIRU_ERR_DRIVER, nullptr);
        bInitialised = 0;
    }
}

uint32_t CaptureEncoder::Start()
{
    if (props.dwAudioMode != CAP_AUDIO_NONE && !bAudioStarted) {
        if (kdx_AudioCap_Start(wHandle) == 0) {
            ReportError(263, VADIRU_ERR_DRIVER, nullptr);
            Stop();
            return 0;
        }
        bAudioStarted = 1;
    }
    if (!bVideoStarted) {
        if (kdx_Encoder_StreamStart(wHandle) == 0) {
            ReportError(262, VADIRU_ERR_DRIVER, nullptr);
            Stop();
            return 0;
        }
        bVideoStarted = 1;
    }
    return 1;
}

// A refused stop is remembered: the stream is not reset under itself, and
// its buffers are not to be freed until it has ended (RetryStop).
uint32_t CaptureEncoder::Stop()
{
    uint32_t result = 1;
    if (bAudioStarted) {
        result = kdx_AudioCap_Stop(wHandle);
        if (result == 0) {
            ReportError(266, VADIRU_ERR_DRIVER, nullptr);
            bAudioUnstopped = 1;
        } else if ((result = kdx_AudioCap_Reset(wHandle)) == 0) {
            ReportError(267, VADIRU_ERR_DRIVER, nullptr);
        }
        bAudioStarted = 0;
    }
    if (bVideoStarted) {
        bVideoStarted = 0;
        if (kdx_Encoder_StreamStop(wHandle) == 0) {
            ReportError(264, VADIRU_ERR_DRIVER, nullptr);
            bVideoUnstopped = 1;
            return 0;
        }
        result = kdx_Encoder_StreamReset(wHandle);
        if (result == 0)
            ReportError(265, VADIRU_ERR_DRIVER, nullptr);
    }
    return result ? 1 : 0;
}

bool CaptureEncoder::RetryStop()
{
    if (bAudioUnstopped && kdx_AudioCap_Stop(wHandle) != 0) {
        bAudioUnstopped = 0;
        if (kdx_AudioCap_Reset(wHandle) == 0)
            ReportError(267, VADIRU_ERR_DRIVER, nullptr);
    }
    if (bVideoUnstopped && kdx_Encoder_StreamStop(wHandle) != 0) {
        bVideoUnstopped = 0;
        if (kdx_Encoder_StreamReset(wHandle) == 0)
            ReportError(265, VADIRU_ERR_DRIVER, nullptr);
    }
    return !StreamMayRun();
}
