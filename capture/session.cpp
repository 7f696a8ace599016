// The session object: its making, its fixed resources and its end.
#include "capture/capture_session.h"

#include "frame/errors.h"

#include <cstdarg>
#include <cstdio>
#include <new>

CaptureSession* g_pCapture = nullptr;

namespace {

uint64_t system_free_space(const char* root)
{
    uint64_t free_bytes = 0;
    return plat::query_free_space(root, &free_bytes) ? free_bytes : 0;
}

FreeSpaceQuery free_space_query = system_free_space;

} // namespace

void SetFreeSpaceQuery(FreeSpaceQuery query)
{
    free_space_query = query != nullptr ? query : system_free_space;
}

// Every system this runs on has the extended free-space query; the platform
// layer answers it, so nothing is loaded.
CaptureSession::CaptureSession()
{
    plat::os_version version;
    if (plat::query_os_version(version))
        pfnGetDiskFreeSpaceEx = free_space_query;
    hFileLock = plat::mutex_create();
}

CaptureSession::~CaptureSession()
{
    if (hFileLock != nullptr)
        plat::mutex_close(hFileLock);
}

void CaptureSession::ReportSessionError(uint32_t loc, uint32_t err, const char* text)
{
    dwLastLoc = loc;
    dwLastErr = err;
    ReportError(loc, err, text);
}

void CaptureSession::ReportSessionErrorF(uint32_t loc, uint32_t err, const char* format, ...)
{
    char text[252];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ReportSessionError(loc, err, text);
}

uint32_t CaptureSession::MakeFixedResources()
{
    if (pHdrVideo == nullptr && (pHdrVideo = NewPageBuffer(cap_header_size)) == nullptr) {
        ReportSessionError(214, VADIRU_ERR_NO_MEMORY, nullptr);
    } else if (pHdrAudioVideo == nullptr && (pHdrAudioVideo = NewPageBuffer(cap_header_size)) == nullptr) {
        ReportSessionError(215, VADIRU_ERR_NO_MEMORY, nullptr);
    } else if (pAudioFormat == nullptr &&
               (pAudioFormat = static_cast<wave_format*>(::operator new(8192, std::nothrow))) == nullptr) {
        ReportSessionError(313, VADIRU_ERR_NO_MEMORY, nullptr);
    } else if (pDroppedBuf == nullptr && (pDroppedBuf = NewPageBuffer(cap_header_size)) == nullptr) {
        ReportSessionError(313, VADIRU_ERR_NO_MEMORY, nullptr);
    } else {
        *pAudioFormat = {};
        return 1;
    }
    FreeFixedResources();
    return 0;
}

void CaptureSession::FreeFixedResources()
{
    DeletePageBuffer(pHdrVideo);
    DeletePageBuffer(pHdrAudioVideo);
    DeletePageBuffer(pDroppedBuf);
    ::operator delete(pAudioFormat);
    pAudioFormat = nullptr;
}

uint32_t CaptureSession::OpenEncoder()
{
    if (pEncoder == nullptr && (pEncoder = new (std::nothrow) CaptureEncoder) == nullptr) {
        ReportSessionError(245, VADIRU_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    if (!pEncoder->Open()) {
        dwLastLoc = 244;
        dwLastErr = VADIRU_ERR_DRIVER;
        return 0;
    }
    bEncoderOpen = 1;
    return 1;
}

void CaptureSession::DestroyEncoder()
{
    delete pEncoder;
    pEncoder = nullptr;
    FreeFixedResources();
    bEncoderOpen = 0;
}

// What zkAVICap_Close and process detach do before the session is deleted.
bool CaptureSession::ShutDown()
{
    if (bPrepared && !Unprepare())
        return false;
    WaitForCallbacks();
    if (bEncoderOpen || pEncoder != nullptr)
        DestroyEncoder();
    FreeFixedResources();
    FreePathList();
    FreeFileList();
    delete[] pFileResults;
    pFileResults = nullptr;
    hKernelLib = nullptr;
    return true;
}

namespace {

// Sessions that a thread or the board may still write into, kept for the
// life of the process rather than freed under them.
std::vector<CaptureSession*> kept_sessions;

// The shut-down session is deleted; one that a thread or the board may
// still write into is kept.
void dispose_session(bool shut_down)
{
    if (shut_down) {
        delete g_pCapture;
    } else {
        if (!g_pCapture->CaptureThreadCut()) // not at the process's exit (see EndCapture)
            ReportError(346, VADIRU_ERR_SYSTEM, "the capture session is kept: its thread or its encoder did not stop");
        kept_sessions.push_back(g_pCapture);
    }
    g_pCapture = nullptr;
}

} // namespace

void CaptureDeleteSession()
{
    if (g_pCapture != nullptr)
        dispose_session(g_pCapture->ShutDown());
}

bool CaptureCloseSession()
{
    const bool shut_down = g_pCapture->ShutDown();
    if (!shut_down && g_pCapture->ThreadsLinger())
        return false;
    dispose_session(shut_down);
    return true;
}
