// The consumer's side of CaptureFileWriter: WriterThread drains the ring
// cache to the file in whole blocks, and everything on a flush request.
#include "capture/file_writer.h"

#include "capture/capture_waits.h"


uint32_t CaptureFileWriter::Init()
{
    hQueueLock = plat::mutex_create();
    if (hQueueLock != nullptr)
        hWriterThread = plat::thread_create(WriterThread, this, false);
    if (hWriterThread == nullptr) {
        if (hQueueLock != nullptr)
            plat::mutex_close(hQueueLock);
        hQueueLock = nullptr;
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
    if (plat::mutex_lock(hQueueLock, cap_lock_wait_ms) == plat::wait_result::acquired) {
        bQuit = 1;
        Unlock();
    }
    wake.Give();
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
    self->wake.Wait(plat::wait_forever);
    for (;;) {
        plat::thread_safe_point();
        if (plat::mutex_lock(self->hQueueLock, cap_lock_wait_ms) != plat::wait_result::acquired)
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
            self->wake.Wait(plat::wait_forever);
    }
}
