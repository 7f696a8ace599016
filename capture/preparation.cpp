// Preparing a capture: buffers, writer, encoder set-up, the waiting capture
// thread and the priorities; and undoing all of it.
#include "capture/capture_session.h"

#include "frame/errors.h"
#include "frame/settings.h"

#include <new>

namespace {

constexpr uint32_t normal_priority_class = 0x20;
constexpr uint32_t high_priority_class = 0x80;
constexpr int time_critical = 15;

struct priority_level {
    uint32_t process_class;
    int thread_priority;
};
constexpr priority_level priority_levels[] = {
    {normal_priority_class, 2}, {normal_priority_class, 1}, {high_priority_class, 1},
    {high_priority_class, 2},   {high_priority_class, 15},
};

// Audio bytes per video frame, zero-terminated: NTSC's five-frame cycle, PAL's one.
struct audio_mode {
    uint32_t mode;
    uint32_t ntsc[6];
    uint32_t pal[2];
};
constexpr audio_mode audio_modes[] = {
    {CAP_AUDIO_44100, {5888, 5888, 5888, 5888, 5876, 0}, {7056, 0}},
    {CAP_AUDIO_48000, {6408, 6408, 6408, 6408, 6400, 0}, {7680, 0}},
    {CAP_AUDIO_22050, {2940, 2940, 2940, 2940, 2952, 0}, {3528, 0}},
};

const audio_mode& mode_of(uint32_t mode)
{
    for (const audio_mode& m : audio_modes) {
        if (m.mode == mode)
            return m;
    }
    return audio_modes[0]; // the properties admit no other mode
}

bool make_buffer(CaptureSession& s, PageBuffer*& out, uint32_t size, uint32_t loc_create, uint32_t loc_alloc,
                 bool large = false)
{
    out = new (std::nothrow) PageBuffer;
    if (out == nullptr) {
        s.ReportSessionError(loc_create, VADIRU_ERR_NO_MEMORY, nullptr);
        return false;
    }
    if (!out->Allocate(size, large)) {
        DeletePageBuffer(out);
        s.ReportSessionErrorF(loc_alloc, VADIRU_ERR_NO_MEMORY, "%lu", static_cast<unsigned long>(size));
        return false;
    }
    return true;
}

// Step 3 of preparation: index capacity and the audio chunking.
void PrepareAudio(CaptureSession& s)
{
    const uint32_t q = 2147483648u / FrameByteTarget(s.Props);
    s.dwIndexCapacity = q + q * 30 / 100;
    if (s.dwIndexCapacity < 50000)
        s.dwIndexCapacity = 50000;
    s.dwAudioBufSize = 0;
    s.dwAudioBufCount = 0;
    for (uint32_t& v : s.dwAudioPattern)
        v = 0;
    if (s.Props.dwAudioMode == CAP_AUDIO_NONE) {
        s.dwAudioBlockFrames = 0xFFFFFFFF;
        s.dwFramesPerAudioBuf = 1;
        return;
    }
    AudioModeFormat(s.Props.dwAudioMode, s.pAudioFormat);
    const audio_mode& m = mode_of(s.Props.dwAudioMode);
    const uint32_t block = s.Props.dwAudioBlock;
    s.dwAudioBlockFrames = block;
    if (s.bPAL) {
        s.dwAudioPattern[0] = m.pal[0];
        s.dwAudioBufSize = block * m.pal[0];
        s.dwFramesPerAudioBuf = block;
        s.dwAudioBufCount = 50 / block;
    } else {
        uint32_t cycle = 0;
        for (int i = 0; i < 5; ++i)
            cycle += s.dwAudioPattern[i] = m.ntsc[i];
        s.dwAudioBufSize = block / 5 * cycle;
        s.dwFramesPerAudioBuf = block / 5 * 5;
        s.dwAudioBufCount = 60 / block;
    }
    if (s.dwAudioBufCount < 3)
        s.dwAudioBufCount = 3;
}

// Steps 4 to 6 and 10: every buffer of the capture.
bool MakeBuffers(CaptureSession& s)
{
    for (uint32_t i = 0; i < s.dwVideoBufCount; ++i) {
        if (!make_buffer(s, s.VideoBuf[i], cap_video_buf_size + 8, 217, 218))
            return false;
        s.VideoDesc[i] = {};
        s.VideoDesc[i].pData = s.VideoBuf[i]->Data() + 8;
        s.VideoDesc[i].dwCapacity = cap_video_buf_size;
    }
    if (s.Props.dwAudioMode != CAP_AUDIO_NONE) {
        for (uint32_t i = 0; i < s.dwAudioBufCount; ++i) {
            if (!make_buffer(s, s.AudioBuf[i], s.dwAudioBufSize, 254, 255))
                return false;
            s.AudioDesc[i] = {};
            s.AudioDesc[i].pData = s.AudioBuf[i]->Data();
            s.AudioDesc[i].dwCapacity = s.dwAudioBufSize;
        }
        const uint32_t gather = (s.dwAudioBlockFrames / s.dwFramesPerAudioBuf + 1) * s.dwAudioBufSize + 8200;
        if (!make_buffer(s, s.pAudioAsm, gather, 268, 269))
            return false;
    }
    if (!make_buffer(s, s.pIndexBuf, s.dwIndexCapacity * 16 + 8, 219, 220))
        return false;
    s.pIndexStart = s.pIndexBuf->Data() + 8;
    return true;
}

bool MakeWriteBuffers(CaptureSession& s)
{
    if (settings.CapWriteMode == 2 && !make_buffer(s, s.pBlockBuf, settings.CapBlockSize, 291, 292, true))
        return false;
    if (settings.CapWriteMode == 3 && !make_buffer(s, s.pCacheBuf, settings.CapCacheSize, 294, 295, true))
        return false;
    return true;
}

bool RegisterBuffers(CaptureSession& s)
{
    for (uint32_t i = 0; i < s.dwVideoBufCount; ++i) {
        if (!s.pEncoder->RegisterVideo(&s.VideoDesc[i])) {
            s.ReportSessionError(247, VADIRU_ERR_DRIVER, nullptr);
            return false;
        }
    }
    if (s.Props.dwAudioMode == CAP_AUDIO_NONE)
        return true;
    for (uint32_t i = 0; i < s.dwAudioBufCount; ++i) {
        if (!s.pEncoder->RegisterAudio(&s.AudioDesc[i])) {
            s.ReportSessionError(258, VADIRU_ERR_DRIVER, nullptr);
            return false;
        }
    }
    return true;
}

void ResetCounters(CaptureSession& s)
{
    s.dwVideoAddIdx = s.dwVideoCollectIdx = s.dwVideoQueued = 0;
    s.dwAudioAddIdx = s.dwAudioCollectIdx = s.dwAudioQueued = 0;
    s.pVideoAdd = s.pVideoCollect = &s.VideoDesc[0];
    s.pAudioAdd = s.pAudioCollect = &s.AudioDesc[0];
    s.dwIndexEntries = 0;
    s.pPathCur = s.pPathHead;
    s.BuildHeaderTemplates();
    s.dwFileCount = 0;
    s.dwFramesTotal = 0;
    s.dwDroppedTotal = 0;
    s.qwBytesFinished = s.qwVideoBytesTotal = s.qwAudioBytesTotal = 0;
    s.qwBytesTotal = 0;
    s.dwBytesFile = 0;
    s.dwAudioAsmOffset = s.dwAudioAsmBytes = 0;
    s.dwMaxFrameSize = s.dwMaxAudioChunk = 0;
    s.bAbort = 0;
    s.bEndRequested = 0;
    s.bStarted = 0; // a new preparation captures again
    s.szCurPath[0] = '\0';
    s.dwPrepareTick = plat::tick_count();
    s.dwFileSeq = 1;
}

bool StartThreadAndPriorities(CaptureSession& s)
{
    s.hCaptureThread = plat::thread_create(CaptureThread, &s, true);
    if (s.hCaptureThread == nullptr) {
        s.ReportSessionErrorF(221, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
        return false;
    }
    const priority_level& level = priority_levels[settings.CapPriority <= 4 ? settings.CapPriority : 0];
    s.dwSavedPriorityClass = plat::process_priority_class();
    s.nSavedThreadPriority = plat::current_thread_priority();
    s.dwCapPriorityClass = level.process_class;
    s.nCapThreadPriority = level.thread_priority;
    if (!plat::process_set_priority_class(s.dwCapPriorityClass)) {
        s.ReportSessionErrorF(288, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
        return false;
    }
    if (!plat::thread_set_priority(s.hCaptureThread, time_critical)) {
        s.ReportSessionErrorF(289, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
        return false;
    }
    return true;
}

} // namespace

uint32_t CaptureSession::Prepare()
{
    if (bPrepared) {
        ReportSessionError(290, VADIRU_ERR_CAP_PREPARED, nullptr);
        return 0;
    }
    if (!bPropsValid) {
        ReportSessionError(205, VADIRU_ERR_CAP_NO_PROPERTIES, nullptr);
        return 0;
    }
    // An open that failed left no encoder: the host closes and opens again.
    if (!bEncoderOpen) {
        ReportSessionError(345, VADIRU_ERR_DRIVER, "the encoder is not open");
        return 0;
    }
    TakeSettings();
    dwVideoBufSize = cap_video_buf_size;
    dwVideoBufCount = settings.CapCacheFrames;
    PrepareAudio(*this);
    bool ok = MakeBuffers(*this);
    if (ok) {
        pWriter = new (std::nothrow) CaptureFileWriter;
        ok = pWriter != nullptr && pWriter->Init();
        if (!ok)
            ReportSessionError(293, VADIRU_ERR_NO_MEMORY, nullptr);
    }
    ok = ok && pEncoder->Init(Props, bPAL, dwCropLeft, dwCropTop, dwCropRight, dwCropBottom);
    ok = ok && RegisterBuffers(*this) && MakeWriteBuffers(*this);
    if (ok) {
        pWriter->SetThreadedBlock(settings.CapBlockSize);
        ResetCounters(*this);
        ok = StartThreadAndPriorities(*this) && QueueFreeBuffers();
    }
    if (!ok) {
        Release();
        return 0;
    }
    bWriterWakeDeferred = 0;
    bPrepared = 1;
    return 1;
}
