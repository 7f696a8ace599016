// CaptureThread: collects frames and audio from the encoder's buffers into
// the current file, fills in dropped frames, and finishes files and starts
// new ones at audio chunk boundaries when a limit, the disk budget or the
// index capacity says so.
#include "capture/capture_session.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/timeouts.h"

#include <cstring>

namespace {

constexpr uint32_t lifted = 0xFFFFFFFF;
constexpr uint32_t index_reserve = 30;
constexpr uint32_t audio_wait_ms = 5;

class CaptureLoop {
public:
    explicit CaptureLoop(CaptureSession& s) : s_(s) {}
    void Run();

private:
    bool audio() const { return s_.Props.dwAudioMode != CAP_AUDIO_NONE; }
    bool delivered(capture_video_desc* d) const { return (d->dwFlags & kdx_buffer_done) != 0; }
    void LoadLimits();
    bool TimedOut();
    void EndByTimeOut();
    void CollectVideo();
    void AwaitNextFrame();
    void TrackEncoderClock(uint32_t frame_time);
    bool TakeFrame();
    bool CheckLimits();
    bool OnBoundary();
    void MoveFileTarget();
    bool CollectAudio();
    bool GatherAndWriteChunk();
    void SwitchFile();
    void Finish();
    uint32_t EndCode() const;

    CaptureSession& s_;
    uint32_t file_frames_ = 0, total_frames_ = 0, file_bytes_ = 0;
    uint64_t total_bytes_ = 0;
    bool boundary_ = false;
    bool watch_volume_ = true; // lifted with the budget
    bool finish_file_ = false, open_next_ = false, stop_after_ = false, end_seen_ = false;
    bool timed_out_ = false, no_room_ = false;
    uint32_t chunk_bytes_ = 0;
    uint32_t audio_frames_ = 0; // frames covered by audio in the current file
    uint32_t reference_ms_ = 0;
    uint32_t drop_threshold_ = 0;
    uint32_t last_frame_ = 0;
    // Our tick at the encoder's time 0, as early as its frames have shown
    // it, and the time of its last frame taken; whether a frame was taken,
    // and whether the last one came half a frame time or more before its
    // time said (an encoder that runs above real time).
    uint32_t encoder_start_ = 0;
    uint32_t encoder_last_ = 0;
    bool encoder_seen_ = false;
    bool encoder_ahead_ = false;
};

void CaptureLoop::LoadLimits()
{
    file_frames_ = s_.Props.dwMaxFramesPerFile;
    total_frames_ = s_.Props.dwMaxFramesTotal;
    file_bytes_ = s_.Props.dwMaxBytesPerFile;
    total_bytes_ = s_.Props.qwMaxBytesTotal;
    boundary_ = !audio() || s_.dwAudioBlockFrames == 1;
    watch_volume_ = true;
}

// Before ending, the encoder is asked once more: time spent elsewhere (a
// file change, a slow write) is no frame missing. A frame waiting behind
// audio that does not come is no frame taken.
bool CaptureLoop::TimedOut()
{
    if (plat::tick_count() - last_frame_ <= timeout_ms(timeout::capture_frame_gap))
        return false;
    if (s_.dwVideoQueued > 0 && s_.dwFramesSinceAudio < s_.dwAudioBlockFrames) {
        kdx_UpdateBuffer(s_.pEncoder->Handle(), s_.pVideoCollect);
        if (delivered(s_.pVideoCollect)) {
            last_frame_ = plat::tick_count();
            return false;
        }
    }
    return true;
}

void CaptureLoop::EndByTimeOut()
{
    s_.bCapturing = 0;
    s_.bAbort = 1;
    timed_out_ = true;
}

void CaptureLoop::Run()
{
    if (audio()) {
        for (uint32_t i = 0; i < s_.dwAudioBlockFrames; ++i)
            chunk_bytes_ += s_.dwAudioPattern[i % (s_.bPAL ? 1 : 5)];
    }
    drop_threshold_ = s_.dwMicroSecPerFrame / 1000 + 5;
    LoadLimits();
    plat::thread_set_priority(s_.hCaptureThread, s_.nCapThreadPriority);
    last_frame_ = plat::tick_count();
    while (s_.bCapturing.load()) {
        if (TimedOut()) {
            EndByTimeOut();
            break;
        }
        if (!end_seen_ && s_.bEndRequested.load()) {
            end_seen_ = true;
            total_frames_ = s_.dwFramesTotal.load();
            file_frames_ = file_bytes_ = lifted;
            total_bytes_ = ~uint64_t(0);
            boundary_ = false;
        }
        if (!s_.QueueFreeBuffers())
            continue;
        if (s_.dwVideoQueued > 0 && s_.dwFramesSinceAudio < s_.dwAudioBlockFrames)
            CollectVideo();
        // The audio of the frames taken is late: wait for it a little rather
        // than spin.
        if (s_.dwFramesSinceAudio >= s_.dwAudioBlockFrames && !CollectAudio() && s_.bCapturing.load())
            plat::sleep_ms(audio_wait_ms);
        SwitchFile();
    }
    Finish();
}

void CaptureLoop::CollectVideo()
{
    const uint16_t h = s_.pEncoder->Handle();
    kdx_UpdateBuffer(h, s_.pVideoCollect);
    if (!delivered(s_.pVideoCollect)) {
        s_.WakeWriterNow();
        AwaitNextFrame();
        kdx_UpdateBuffer(h, s_.pVideoCollect);
    }
    while (s_.dwVideoQueued > 0 && delivered(s_.pVideoCollect)) {
        if (!TakeFrame())
            return;
        if (!s_.QueueFreeBuffers() || s_.dwVideoQueued == 0)
            return;
        kdx_UpdateBuffer(h, s_.pVideoCollect);
        if (delivered(s_.pVideoCollect))
            s_.DeferWriterWake();
    }
}

// The board signals no delivered buffer: the wait lasts until the encoder's
// next frame is due by its own clock (the times of its frames), at most a
// frame time, and a millisecond while that frame is late. An encoder whose
// pace is not known yet, or that runs ahead of its times, delivers as soon
// as it has a buffer: a millisecond.
void CaptureLoop::AwaitNextFrame()
{
    const uint32_t period = s_.dwMicroSecPerFrame / 1000;
    if (!encoder_seen_ || encoder_ahead_) {
        plat::sleep_ms(1);
        return;
    }
    const int32_t ahead = int32_t(encoder_start_ + encoder_last_ + period - plat::tick_count());
    plat::sleep_ms(ahead < 1 ? 1 : ahead > int32_t(period) ? period : uint32_t(ahead));
}

// A frame is at hand no sooner than its time allows: the earliest tick less
// the frame's time is when the encoder's frame of time 0 was.
void CaptureLoop::TrackEncoderClock(uint32_t frame_time)
{
    const uint32_t start = plat::tick_count() - frame_time;
    const int32_t earlier = int32_t(encoder_start_ - start);
    encoder_ahead_ = encoder_seen_ && earlier >= int32_t(s_.dwMicroSecPerFrame / 2000);
    if (!encoder_seen_ || earlier > 0)
        encoder_start_ = start;
    encoder_seen_ = true;
    encoder_last_ = frame_time;
}

// One frame from the collect descriptor, or an empty one in front of it
// when its time says frames were dropped. false: the inner loop stops.
bool CaptureLoop::TakeFrame()
{
    capture_video_desc* d = s_.pVideoCollect;
    if (d->dwBytes != 0)
        last_frame_ = plat::tick_count();
    const bool dropped = d->dwTime - reference_ms_ > drop_threshold_;
    uint32_t written = 0;
    if (dropped) {
        reference_ms_ += s_.dwMicroSecPerFrame / 1000;
        written = s_.WriteDroppedFrame();
        if (written) {
            ++s_.dwDroppedFile;
            ++s_.dwDroppedTotal;
        }
    } else {
        reference_ms_ = d->dwTime;
        TrackEncoderClock(d->dwTime);
        written = s_.WriteVideoChunk(d);
    }
    if (!written) {
        s_.bCapturing = 0;
        s_.bAbort = 1;
        return false;
    }
    if (!dropped) {
        d->dwFlags = 0;
        s_.dwVideoCollectIdx = (s_.dwVideoCollectIdx + 1) % s_.dwVideoBufCount;
        --s_.dwVideoQueued;
        s_.pVideoCollect = &s_.VideoDesc[s_.dwVideoCollectIdx];
    }
    ++s_.dwFramesFile;
    ++s_.dwFramesTotal;
    ++s_.dwFramesSinceAudio;
    bool go_on = s_.dwFramesSinceAudio < s_.dwAudioBlockFrames && !(s_.bEndRequested.load() && !end_seen_);
    if (!CheckLimits())
        go_on = false;
    return go_on;
}

bool CaptureLoop::OnBoundary()
{
    if (!boundary_)
        boundary_ = s_.dwFramesFile.load() % s_.dwAudioBlockFrames == 0;
    return boundary_;
}

// The file ends at the end of the current audio chunk instead; the other
// limits wait for it.
void CaptureLoop::MoveFileTarget()
{
    const uint32_t frames = s_.dwFramesFile.load();
    file_frames_ = audio() ? frames + (s_.dwAudioBlockFrames - frames % s_.dwAudioBlockFrames) : frames;
    file_bytes_ = total_frames_ = lifted;
    total_bytes_ = ~uint64_t(0);
    s_.dwFileBudget = lifted;
    watch_volume_ = false;
    boundary_ = true;
}

// After every frame. false: the inner loop stops (the file is to finish).
bool CaptureLoop::CheckLimits()
{
    const uint32_t frames = s_.dwFramesFile.load();
    const uint32_t total = s_.dwFramesTotal.load();
    const uint64_t bytes = uint64_t(s_.pWriter->Position()) + s_.dwIndexBytesFile;
    if (total >= total_frames_ || s_.qwBytesFinished + bytes >= total_bytes_) {
        if (!OnBoundary()) {
            total_frames_ = audio() ? total + (s_.dwAudioBlockFrames - total % s_.dwAudioBlockFrames) : total;
            file_frames_ = file_bytes_ = lifted;
            total_bytes_ = ~uint64_t(0);
            s_.dwFileBudget = lifted;
            watch_volume_ = false;
            boundary_ = true;
            return true;
        }
        stop_after_ = finish_file_ = true;
        return false;
    }
    const bool index_full = s_.dwIndexEntries + index_reserve > s_.dwIndexCapacity;
    if (frames >= file_frames_ || bytes >= file_bytes_ || index_full) {
        const bool on_boundary = OnBoundary();
        if (index_full)
            DebugOut("Stopped because of index overflow: (%lu, %lu)\n", static_cast<unsigned long>(s_.dwIndexEntries),
                     static_cast<unsigned long>(s_.dwIndexCapacity));
        if (!on_boundary) {
            MoveFileTarget();
            return true;
        }
        finish_file_ = open_next_ = true;
        if (s_.bEndRequested.load()) {
            open_next_ = false;
            stop_after_ = true;
        }
        return false;
    }
    if (bytes >= s_.dwFileBudget || (watch_volume_ && s_.VolumeAtReserve())) {
        if (!OnBoundary()) {
            MoveFileTarget();
            return true;
        }
        finish_file_ = open_next_ = true;
        return false;
    }
    return true;
}

// true when a chunk was written.
bool CaptureLoop::CollectAudio()
{
    bool wrote = false;
    for (;;) {
        wrote = GatherAndWriteChunk() || wrote;
        if (!finish_file_ || s_.dwFramesFile.load() <= audio_frames_ || !s_.bCapturing.load())
            return wrote;
        // The file's last audio is due; when it does not come the capture
        // has timed out.
        if (plat::tick_count() - last_frame_ > timeout_ms(timeout::capture_frame_gap)) {
            EndByTimeOut();
            return wrote;
        }
        plat::sleep_ms(audio_wait_ms);
    }
}

bool CaptureLoop::GatherAndWriteChunk()
{
    uint8_t* start = s_.pAudioAsm->Data() + 8;
    std::memmove(start, start + s_.dwAudioAsmOffset, s_.dwAudioAsmBytes);
    s_.dwAudioAsmOffset = 0;
    const uint16_t h = s_.pEncoder->Handle();
    while (s_.dwAudioAsmBytes < chunk_bytes_ && s_.dwAudioQueued > 0) {
        capture_audio_desc* d = s_.pAudioCollect;
        kdx_UpdateAudioBuffer(h, d);
        if ((d->dwFlags & kdx_buffer_done) == 0)
            break;
        std::memcpy(start + s_.dwAudioAsmBytes, d->pData, d->dwBytes);
        s_.dwAudioAsmBytes += d->dwBytes;
        d->dwFlags = 0;
        s_.dwAudioCollectIdx = (s_.dwAudioCollectIdx + 1) % s_.dwAudioBufCount;
        --s_.dwAudioQueued;
        s_.pAudioCollect = &s_.AudioDesc[s_.dwAudioCollectIdx];
    }
    if (s_.dwAudioAsmBytes < chunk_bytes_)
        return false;
    if (!s_.WriteAudioChunk(start, chunk_bytes_)) {
        s_.bCapturing = 0;
        s_.bAbort = 1;
        return false;
    }
    s_.dwAudioAsmBytes -= chunk_bytes_;
    s_.dwAudioAsmOffset = s_.dwAudioAsmBytes != 0 ? chunk_bytes_ : 0;
    audio_frames_ += s_.dwAudioBlockFrames;
    s_.dwAudioBytesFile += chunk_bytes_;
    s_.dwAudioSamplesFile += chunk_bytes_ / s_.pAudioFormat->nBlockAlign;
    return true;
}

void CaptureLoop::SwitchFile()
{
    if (!s_.QueueFreeBuffers() || !finish_file_)
        return;
    if (s_.Props.bSingleFile) {
        open_next_ = false;
        stop_after_ = true;
    }
    // A file limit met together with the totals ends the capture.
    if (open_next_ && (s_.dwFramesTotal.load() >= s_.Props.dwMaxFramesTotal ||
                       s_.qwBytesFinished + s_.pWriter->Position() + s_.dwIndexBytesFile >= s_.Props.qwMaxBytesTotal)) {
        open_next_ = false;
        stop_after_ = true;
    }
    if (!stop_after_ && !s_.QueueFreeBuffers())
        return;
    if (!s_.FinishCaptureFile()) {
        s_.ReportSessionErrorF(338, VADIRU_ERR_CAP_FILE_WRITE, "%lu", static_cast<unsigned long>(s_.pWriter->SysError()));
        s_.bAbort = 1;
        s_.bCapturing = 0;
        return;
    }
    if (open_next_) {
        if (!s_.StartCaptureFile()) {
            s_.bCapturing = 0;
            no_room_ = !s_.bAbort.load();
        } else {
            LoadLimits();
            finish_file_ = open_next_ = false;
            audio_frames_ = 0;
            last_frame_ = plat::tick_count();
        }
    }
    if (stop_after_)
        s_.bCapturing = 0;
}

uint32_t CaptureLoop::EndCode() const
{
    if (timed_out_)
        return CAP_EVENT_NO_FRAMES;
    if (s_.bAbort.load())
        return CAP_EVENT_ERROR;
    if (s_.bEndRequested.load())
        return CAP_EVENT_ENDED;
    if (no_room_)
        return CAP_EVENT_NO_ROOM;
    if (stop_after_)
        return CAP_EVENT_LIMIT;
    return 0;
}

// A file the capture leaves unfinished (an error, the time-out) is finished
// with what it holds; when a write into it failed, with the chunks that
// reached the disk, if its index still fits (else it is closed as it is,
// its first report kept).
void CaptureLoop::Finish()
{
    s_.bCapturing = 0;
    if (!s_.pEncoder->Stop())
        ReportError(238, VADIRU_ERR_DRIVER, nullptr);
    // A refused stop: the buffers are left as they are until the stream has
    // given them back; unpreparation decides what to free.
    if (s_.pEncoder->StreamMayRun())
        s_.AwaitStreamEnd();
    if (s_.bFileUnfinished) {
        const bool failed = s_.bFileWriteFailed != 0;
        if ((!failed || s_.CutToDisk()) && !s_.FinishCaptureFile() && !failed)
            s_.ReportSessionErrorF(338, VADIRU_ERR_CAP_FILE_WRITE, "%lu",
                                   static_cast<unsigned long>(s_.pWriter->SysError()));
    }
    s_.pWriter->Close();
    if (const uint32_t code = EndCode(); code != 0)
        s_.NotifyHost(code);
    if (s_.dwSavedPriorityClass != 0 || s_.nSavedThreadPriority != 0) {
        plat::process_set_priority_class(s_.dwSavedPriorityClass);
        plat::thread_set_priority(s_.hCaptureThread, s_.nSavedThreadPriority);
        s_.dwSavedPriorityClass = 0;
        s_.nSavedThreadPriority = 0;
    }
}

} // namespace

uint32_t CaptureThread(void* session)
{
    auto& s = *static_cast<CaptureSession*>(session);
    s.bThreadRunning = 1;
    s.dwFramesSinceAudio = 0;
    if (s.bAbort.load()) {
        s.bThreadRunning = 0;
        return 0;
    }
    CaptureLoop(s).Run();
    s.bThreadRunning = 0;
    return 0;
}
