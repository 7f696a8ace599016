// The capture session: all capture state of a process, in one object made by
// zkAVICap_Open and deleted by zkAVICap_Close or process detach. Its member
// functions return 1 for success and 0 for failure, and report through
// ReportSessionError, which keeps the session's own last location and error.
//
// Threads: the host's (inside the API gate) and, while capturing, the capture
// thread, which owns everything but the values marked "shared" below; the
// host only sets bEndRequested, reads the shared counters and appends
// capture directories. The file list and the callback are changed and read
// under hFileLock.
#pragma once

#include "board/records.h"
#include "capture/capture_encoder.h"
#include "capture/file_writer.h"
#include "capture/page_buffer.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <atomic>
#include <cstdint>
#include <vector>

constexpr uint32_t cap_max_buffers = 60;
constexpr uint32_t cap_video_buf_size = 261120;
constexpr uint32_t cap_header_size = 4096;
constexpr uint32_t cap_file_budget_limit = 0x7F800000;
// The longest capture directory: the file name adds "/Cap_XXXXXXXX_NNNN.avi"
// (22 characters, more after file 9999) and must fit 252 bytes.
constexpr uint32_t cap_path_max = 228;

struct CapturePath {
    char szPath[252];
    uint32_t dwSectorSize;
    uint32_t dwReserveMB;
    CapturePath* pPrev;
    std::atomic<CapturePath*> pNext; // published last: the capture thread may walk the list
};

struct CaptureFileRecord {
    char szName[252];
    uint32_t dwFrames;
    uint32_t dwDropped;
    uint32_t dwVideoBytes;
    uint32_t dwAudioSamples;
    uint32_t dwAudioBytes;
    uint32_t dwFileSize;
    CaptureFileRecord* pPrev;
    CaptureFileRecord* pNext;
};

// Properties as SetCapProperties accepted them, completed, with the frame
// geometry they give. A preparation takes a copy, so that the host's next
// SetCapProperties changes only the preparation after.
struct CapSettings {
    CapProperties Props;
    uint32_t dwCropLeft, dwCropTop, dwCropRight, dwCropBottom;
    uint32_t dwWidth, dwHeight;
    uint32_t dwMicroSecPerFrame;
    uint32_t bPAL;
};

// Bytes free for the caller on the volume of root; 0 on failure.
using FreeSpaceQuery = uint64_t (*)(const char* root);

class CaptureSession {
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void ReportSessionError(uint32_t loc, uint32_t err, const char* text);
    void ReportSessionErrorF(uint32_t loc, uint32_t err, const char* format, ...) __attribute__((format(printf, 4, 5)));

    // Open and close (session.cpp).
    uint32_t MakeFixedResources();
    void FreeFixedResources();
    uint32_t OpenEncoder();
    void DestroyEncoder();
    // false when the session is to be kept: something still uses it.
    bool ShutDown();

    // Capture directories and file selection (paths.cpp, file_selection.cpp).
    uint32_t AddCapturePath(const char* path, uint32_t reserveMB);
    uint64_t FreeSpace(const char* root) const;
    uint32_t SelectCaptureFile(char* name, uint32_t size);
    bool VolumeAtReserve() const;
    void FreePathList();
    void FreeFileList();

    // Properties and preparation (properties.cpp, preparation.cpp).
    uint32_t SetCapProperties(const CapProperties* props);
    // Prepare: the accepted properties become this preparation's.
    void TakeSettings();
    uint32_t Prepare();
    uint32_t Unprepare();
    // Undoes whatever preparation made (release.cpp); false when a thread or
    // the encoder's stream did not end, and what they use was kept.
    bool Release();
    // false when the encoder's stream still holds buffers after the bound.
    bool AwaitStreamEnd();
    bool EncoderHoldsBuffers();
    // false when the thread did not end in time, or was ended from outside.
    bool EndCaptureThread();
    bool CaptureThreadCut() const;
    // false when the writer thread has not ended (release.cpp).
    bool EndWriter();
    // The capture thread or a writer thread has not ended yet, and may.
    bool ThreadsLinger() const;

    // The AVI writer (avi_headers.cpp, avi_chunks.cpp, avi_file.cpp).
    void BuildHeaderTemplates();
    uint32_t StartCaptureFile();
    uint32_t WriteVideoChunk(const capture_video_desc* desc);
    uint32_t WriteDroppedFrame();
    uint32_t WriteAudioChunk(uint8_t* data, uint32_t length);
    uint32_t FinishCaptureFile();
    bool CutToDisk();
    uint32_t ChunksEnd(uint32_t n) const;

    // The capture loop (capture_start.cpp, capture_loop.cpp, callbacks.cpp,
    // results.cpp).
    uint32_t StartCapture();
    uint32_t EndCapture();
    // Asks the running capture to end; false when it did not within the bound.
    bool AwaitCaptureEnd();
    uint32_t QueueFreeBuffers();
    void NotifyHost(uint32_t code);
    uint32_t SetCallback(VadiruCapCallback callback, uint32_t user);
    void WaitForCallbacks();
    void FillStatus(CapStatus* status) const;
    CapResult* BuildResult();
    void DeferWriterWake() { bWriterWakeDeferred = 1; }
    void WakeWriterNow();

    uint32_t bPropsValid = 0;
    CapSettings Accepted = {}; // host's thread only
    void* hKernelLib = nullptr;
    uint32_t dwSavedPriorityClass = 0;
    uint32_t dwCapPriorityClass = 0;
    int32_t nSavedThreadPriority = 0;
    int32_t nCapThreadPriority = 0;
    uint32_t dwLastErr = 0;
    uint32_t dwLastLoc = 0;
    CapturePath* pPathHead = nullptr;
    std::atomic<CapturePath*> pPathTail{nullptr};
    CapturePath* pPathCur = nullptr; // capture thread while capturing
    std::atomic<uint32_t> dwPathCount{0};
    CaptureFileRecord* pFileHead = nullptr;
    CaptureFileRecord* pFileTail = nullptr;
    uint32_t dwCropLeft = 0, dwCropTop = 0, dwCropRight = 0, dwCropBottom = 0;
    uint32_t dwWidth = 0, dwHeight = 0;
    uint32_t dwMicroSecPerFrame = 0;
    uint32_t dwVideoBufSize = 0;
    uint32_t dwVideoBufCount = 0;
    uint32_t dwAudioBufSize = 0;
    uint32_t dwFramesPerAudioBuf = 0;
    uint32_t dwAudioBufCount = 0;
    uint32_t dwIndexCapacity = 0;
    uint32_t dwAudioBlockFrames = 0;
    // Shared: read by the host's status and result queries.
    std::atomic<uint32_t> dwFileCount{0};
    uint32_t dwVideoBytesFile = 0;
    uint32_t dwAudioBytesFile = 0;
    uint32_t dwAudioSamplesFile = 0;
    std::atomic<uint32_t> dwFramesFile{0};
    std::atomic<uint32_t> dwDroppedFile{0};
    uint32_t dwIndexBytesFile = 0;
    std::atomic<uint32_t> dwFramesTotal{0}, dwDroppedTotal{0};
    uint32_t dwFileBudget = 0;
    uint32_t dwFramesSinceAudio = 0;
    uint64_t qwBytesFinished = 0;
    uint64_t qwVideoBytesTotal = 0, qwAudioBytesTotal = 0;
    uint32_t dwVideoAddIdx = 0, dwVideoCollectIdx = 0, dwVideoQueued = 0;
    uint32_t dwAudioAddIdx = 0, dwAudioCollectIdx = 0, dwAudioQueued = 0;
    plat::thread* hCaptureThread = nullptr; // host's thread only
    std::atomic<uint32_t> bCapturing{0};
    std::atomic<uint32_t> bThreadRunning{0};
    std::atomic<uint32_t> bAbort{0};
    uint32_t bPrepared = 0;
    uint32_t bStarted = 0; // StartCapture let the thread run in this preparation
    uint32_t bEncoderOpen = 0;
    std::atomic<uint32_t> bEndRequested{0};
    std::atomic<uint32_t> bCallbackBusy{0}; // callback threads still running
    std::atomic<uint32_t> dwBytesFile{0};
    std::atomic<uint64_t> qwBytesTotal{0};
    uint32_t dwIndexEntries = 0;
    uint32_t dwIdx1Pos = 0;
    uint32_t dwPrepareTick = 0;
    uint32_t dwFileSeq = 0;
    PageBuffer* pBlockBuf = nullptr;
    PageBuffer* pCacheBuf = nullptr;
    PageBuffer* VideoBuf[cap_max_buffers] = {};
    capture_video_desc VideoDesc[cap_max_buffers] = {};
    capture_video_desc* pVideoAdd = nullptr;
    capture_video_desc* pVideoCollect = nullptr;
    PageBuffer* AudioBuf[cap_max_buffers] = {};
    capture_audio_desc AudioDesc[cap_max_buffers] = {};
    capture_audio_desc* pAudioAdd = nullptr;
    capture_audio_desc* pAudioCollect = nullptr;
    PageBuffer* pAudioAsm = nullptr;
    wave_format* pAudioFormat = nullptr;
    PageBuffer* pIndexBuf = nullptr;
    uint8_t* pIndexStart = nullptr;
    uint8_t* pIndexWrite = nullptr;
    CaptureFileWriter* pWriter = nullptr;
    PageBuffer* pHdrVideo = nullptr;
    PageBuffer* pHdrAudioVideo = nullptr;
    CaptureEncoder* pEncoder = nullptr;
    // This preparation's copy of Accepted, with the geometry fields above.
    CapProperties Props = {};
    // Set by the host, read by the capture thread: under hFileLock.
    VadiruCapCallback pfnCallback = nullptr;
    uint32_t dwCallbackUser = 0;
    uint32_t dwCallbackCode = 0;
    uint32_t bPAL = 0;
    FreeSpaceQuery pfnGetDiskFreeSpaceEx = nullptr;
    CapResult Result = {};
    CapFileResult* pFileResults = nullptr;
    uint32_t dwFileResultCount = 0; // entries of pFileResults
    char szCurPath[252] = {}; // the capture thread writes it before it counts the file
    uint32_t dwAudioPattern[6] = {};
    uint32_t dwAudioAsmOffset = 0, dwAudioAsmBytes = 0;
    uint32_t bWriterWakeDeferred = 0;
    // The current file is started and not yet finished; a write into it
    // failed, so that what is on disk no longer follows its index.
    uint32_t bFileUnfinished = 0, bFileWriteFailed = 0;
    // The current file was cut back to what reached the disk.
    uint32_t bFileCut = 0;
    uint32_t dwMaxFrameSize = 0, dwMaxAudioChunk = 0;
    // The sector-aligned chunk head of dropped frames.
    PageBuffer* pDroppedBuf = nullptr;
    plat::mutex* hFileLock = nullptr;
    // Callback threads not yet waited for; under hFileLock.
    std::vector<plat::thread*> callbackThreads;

private:
    uint32_t WriteChunk(uint8_t* data, uint32_t length, uint32_t fourcc, uint32_t flags, uint32_t loc);
};

extern CaptureSession* g_pCapture;

// The free-space query of sessions made from now on: the system's by
// default; tests put their own in.
void SetFreeSpaceQuery(FreeSpaceQuery query);

// Frame byte target: what one frame is to hold for the index capacity, the
// encoder and the data rate.
uint32_t FrameByteTarget(const CapProperties& props);

uint32_t CaptureThread(void* session);

// The final fields of a header area (avi_headers.cpp).
void FillFinalHeader(CaptureSession& s, uint8_t* header, bool audio);

// Shuts the session in g_pCapture down (unpreparing it first) and deletes
// it; nothing when there is none. Process detach.
void CaptureDeleteSession();
// zkAVICap_Close: the same, but a session whose capture or writer thread has
// not ended stays open, and false is returned (the report is made).
bool CaptureCloseSession();
