// The consumer's side of CaptureFileWriter: WriterThread drains the ring
// cache to the file in whole blocks, and everything on a flush request,
// writing without the queue lock.
#include "capture/file_writer.h"

#include "capture/capture_waits.h"
#include "frame/timeouts.h"


uint32_t CaptureFileWriter::Init()
{
    hQueueLock = plat::mutex_create();
    hWake = plat::event_create(false, false);
    hRoom = plat::event_create(false, false);
    if (hQueueLock != nullptr && hWake != nullptr && hRoom != nullptr)
        hWriterThread = plat::thread_create(WriterThread, this, false);
    if (hWriterThread == nullptr) {
        if (hQueueLock != nullptr)
            plat::mutex_close(hQueueLock);
        for (plat::event* e : {hWake, hRoom})
            if (e != nullptr)
                plat::event_close(e);
        hQueueLock = nullptr;
        hWake = hRoom = nullptr;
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

// With the lock held: the bytes of the next write, at most one block and
// never across the cache's end; 0 while no more than a block is queued and
// no flush is asked for, so that writes stay whole blocks until the file's end.
uint32_t CaptureFileWriter::NextWrite() const
{
    if (dwQueued <= dwThreadBlock && !bFlushRequest.load(std::memory_order_relaxed))
        return 0;
    uint32_t n = dwCacheSize - dwReadPos;
    if (n > dwThreadBlock)
        n = dwThreadBlock;
    return n < dwQueued ? n : dwQueued;
}

// Called with the lock held; returns with it held. Writes until nothing
// more is due. A failed write drops the queue (nothing more can reach the
// file in order) and is kept for the producer.
void CaptureFileWriter::Drain()
{
    while (const uint32_t n = NextWrite()) {
        const uint8_t* data = pCache + dwReadPos;
        Unlock();
        const uint32_t ok = WriteFile(data, n);
        while (plat::mutex_lock(hQueueLock, timeout_ms(timeout::capture_lock_wait)) != plat::wait_result::acquired) {
        }
        if (!ok) {
            bWriteFailed = 1;
            dwQueued = 0;
            dwReadPos = dwWritePos;
        } else {
            dwQueued -= n;
            dwReadPos = (dwReadPos + n) % dwCacheSize;
        }
        if (dwQueued == 0)
            bFlushRequest.store(0, std::memory_order_release);
        if (bRoomWanted) {
            bRoomWanted = 0;
            plat::event_set(hRoom);
        }
    }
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
        self->Drain();
        self->Unlock();
        plat::event_wait(self->hWake, plat::wait_forever);
    }
}
