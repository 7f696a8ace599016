// The consumer's side of CaptureFileWriter: WriterThread drains the ring
// cache to the file in whole blocks, and everything on a flush request;
// and the writer's end.
#include "capture/file_writer.h"

#include "frame/timeouts.h"

#include <atomic>

// What was made before a failure goes with the writer (End).
uint32_t CaptureFileWriter::Init()
{
    hQueueLock = plat::mutex_create();
    hWake = plat::event_create(false, false);
    hRoom = plat::event_create(false, false);
    if (hQueueLock != nullptr && hWake != nullptr && hRoom != nullptr)
        hWriterThread = plat::thread_create(WriterThread, this, false);
    if (hWriterThread == nullptr)
        return 0;
    plat::thread_set_priority(hWriterThread, 2);
    return 1;
}

namespace {

enum : uint32_t { fate_handed = 1, fate_returned = 2 };

std::atomic<uint32_t> lingering{0};

} // namespace

bool CaptureFileWriter::End(CaptureFileWriter*& writer, PageBuffer*& cache, PageBuffer*& block)
{
    if (writer == nullptr)
        return true;
    if (writer->bFileOpen)
        writer->Close();
    if (!writer->EndThread(timeout_ms(timeout::capture_thread_end))) {
        writer->HandOver(cache, block);
        writer = nullptr;
        cache = block = nullptr;
        return false;
    }
    delete writer;
    writer = nullptr;
    return true;
}

uint32_t CaptureFileWriter::Lingering()
{
    return lingering.load();
}

// Signals the thread directly, in every mode, and waits for it a bounded
// time.
bool CaptureFileWriter::EndThread(uint32_t timeout)
{
    if (hWriterThread == nullptr)
        return true;
    bQuit = 1;
    plat::event_set(hWake);
    if (plat::thread_wait(hWriterThread, timeout) != plat::wait_result::acquired)
        return false;
    plat::thread_close(hWriterThread);
    hWriterThread = nullptr;
    return true;
}

// The handle goes first: once handed, the writer may be gone at any moment.
void CaptureFileWriter::HandOver(PageBuffer* cache, PageBuffer* block)
{
    pOwnedCache = cache;
    pOwnedBlock = block;
    plat::thread_close(hWriterThread);
    hWriterThread = nullptr;
    lingering.fetch_add(1);
    if ((dwFate.fetch_or(fate_handed) & fate_returned) != 0) {
        delete this; // it returned meanwhile, touching nothing more
        lingering.fetch_sub(1);
    }
}

// The thread's last touch of the writer.
void CaptureFileWriter::ThreadReturns()
{
    if ((dwFate.fetch_or(fate_returned) & fate_handed) == 0)
        return;
    delete this;
    lingering.fetch_sub(1);
}

// The bytes of the next write, at most one block and never across the
// cache's end; 0 while no more than a block is queued and no flush is asked
// for, so that writes stay whole blocks until the file's end.
uint32_t CaptureFileWriter::NextWrite() const
{
    if (bWriteFailed.load())
        return 0;
    const uint32_t queued = dwQueued.load();
    if (queued == 0 || (queued <= dwThreadBlock && !bFlushRequest.load()))
        return 0;
    uint32_t n = dwCacheSize - dwReadPos.load(std::memory_order_relaxed);
    if (n > dwThreadBlock)
        n = dwThreadBlock;
    return n < queued ? n : queued;
}

// Called with the lock held. Writes until nothing more is due, giving the
// producer its room as soon as it is free. A failed write stops the writes
// (nothing more can reach the file in order) and is kept for the producer.
void CaptureFileWriter::Drain()
{
    while (const uint32_t n = NextWrite()) {
        const uint32_t at = dwReadPos.load(std::memory_order_relaxed);
        if (!WriteFile(pCache + at, n)) {
            bWriteFailed = 1;
            GiveRoom();
            return;
        }
        dwReadPos.store((at + n) % dwCacheSize, std::memory_order_relaxed);
        if (dwQueued.fetch_sub(n) == n)
            bFlushRequest = 0;
        const uint32_t wanted = dwRoomWanted.load();
        if (wanted != 0 && dwCacheSize - dwQueued.load() >= wanted)
            GiveRoom();
    }
    // Nothing more is due: a producer still short of room asks again (for a
    // flush, say).
    GiveRoom();
}

void CaptureFileWriter::GiveRoom()
{
    if (dwRoomWanted.exchange(0) != 0)
        plat::event_set(hRoom);
}

// Asked to end, it writes first whatever is still queued: every byte the
// producer handed in reaches the file, also when the host has stopped
// waiting for it.
uint32_t CaptureFileWriter::WriterThread(void* arg)
{
    auto* self = static_cast<CaptureFileWriter*>(arg);
    plat::event_wait(self->hWake, plat::wait_forever);
    for (;;) {
        // The producer holds the lock only while it sets up or resets the
        // cache.
        if (plat::mutex_lock(self->hQueueLock, timeout_ms(timeout::capture_lock_wait)) != plat::wait_result::acquired)
            continue;
        const bool quit = self->bQuit.load() != 0;
        if (quit)
            self->bFlushRequest = 1;
        self->Drain();
        self->Unlock();
        if (quit) {
            self->ThreadReturns();
            return 0;
        }
        plat::event_wait(self->hWake, plat::wait_forever);
    }
}
