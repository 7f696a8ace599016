// The consumer's side of CaptureFileWriter: WriterThread drains the ring
// cache to the file in whole blocks, and everything on a flush request.
#include "capture/file_writer.h"

#include "capture/capture_waits.h"
#include "frame/timeouts.h"


uint32_t CaptureFileWriter::Init()
{
    hQueueLock = plat::mutex_create();
    hWake = plat::event_create(false, false);
    if (hQueueLock != nullptr && hWake != nullptr)
        hWriterThread = plat::thread_create(WriterThread, this, false);
    if (hWriterThread == nullptr) {
        if (hQueueLock != nullptr)
            plat::mutex_close(hQueueLock);
        if (hWake != nullptr)
            plat::event_close(hWake);
        hQueueLock = nullptr;
        hWake = nullptr;
        return 0;
    }
    plat::thread_set_priority(hWriterThread, 2);
    return 1;
}

// Signals the thread directly, in every mode, and waits for it a bounded
// time.
void CaptureFileWriter::EndThread()
{
    if (hWriterThread == nullptr)
        return;
    if (plat::mutex_lock(hQueueLock, timeout_ms(timeout::capture_lock_wait)) == plat::wait_result::acquired) {
        bQuit = 1;
        Unlock();
    }
    plat::event_set(hWake);
    if (plat::thread_wait(hWriterThread, cap_thread_end_ms) != plat::wait_result::acquired)
        plat::thread_terminate(hWriterThread, 0);
    plat::thread_close(hWriterThread);
    hWriterThread = nullptr;
}

// One step with the lock held: writes at most one block. A failed write
// drops the queue (nothing more can reach the file in order) and is kept
// for the producer.
bool CaptureFileWriter::DrainStep(bool* more)
{
    uint32_t n = 0;
    if (dwQueued > dwThreadBlock || bFlushRequest.load(std::memory_order_relaxed)) {
        n = dwCacheSize - dwReadPos;
        if (n > dwThreadBlock)
            n = dwThreadBlock;
        if (n > dwQueued)
            n = dwQueued;
    }
    *more = false;
    if (n == 0)
        return true;
    if (!WriteFile(pCache + dwReadPos, n)) {
        bWriteFailed = 1;
        dwQueued = 0;
        dwReadPos = dwWritePos;
        bFlushRequest.store(0, std::memory_order_release);
        return true;
    }
    dwQueued -= n;
    dwReadPos = (dwReadPos + n) % dwCacheSize;
    if (dwQueued > 0) {
        *more = true;
        return true;
    }
    bFlushRequest.store(0, std::memory_order_release);
    return true;
}

uint32_t CaptureFileWriter::WriterThread(void* arg)
{
    auto* self = static_cast<CaptureFileWriter*>(arg);
    plat::event_wait(self->hWake, plat::wait_forever);
    for (;;) {
        plat::thread_safe_point();
        if (plat::mutex_lock(self->hQueueLock, timeout_ms(timeout::capture_lock_wait)) != plat::wait_result::acquired)
            continue;
        if (self->bQuit) {
            self->bQuit = 0;
            self->Unlock();
            return 0;
        }
        bool more = false;
        self->DrainStep(&more);
        self->Unlock();
        if (more)
            plat::sleep_ms(0);
        else
            plat::event_wait(self->hWake, plat::wait_forever);
    }
}
