// CaptureFileWriter: writes one capture file at a time, unbuffered, in one of
// three modes: direct (each piece at once), blocked (pieces gathered in a
// staging block written when full) or threaded (pieces copied into a ring
// cache that WriterThread drains in blocks). Every length handed in is a
// multiple of the volume's sector size and every piece starts on a sector
// boundary; the writer cuts only at multiples of the block size or at the
// end of the cache, so that stays true of every system write.
//
// The producer is the capture thread (the host's thread for the first
// file's header); WriterThread is the only consumer. The ring's count
// (dwQueued) is atomic and each side keeps its own position: the producer
// copies only into the free part of the cache and publishes the copy by
// adding to the count, the consumer writes only the queued part and frees
// it by subtracting, so neither takes a lock per piece or per write. A
// producer short of room names the room it waits for (dwRoomWanted) and
// waits for the room signal, which the consumer gives once that room is
// free (or its write failed), instead of spinning. hQueueLock is held by the
// consumer while it drains and by the producer while it sets up or resets
// the cache, so a new cache is never put in while a drain reads the old.
//
// The writer is ended with End, never deleted directly: a writer thread that
// does not end in time (a write that does not return) is handed the writer,
// its file and its buffers, and frees them itself when it returns.
#pragma once

#include "capture/page_buffer.h"
#include "platform/platform.h"

#include <atomic>
#include <functional>
#include <cstdint>

class CaptureFileWriter {
public:
    enum : uint32_t { mode_direct = 0, mode_blocked = 1, mode_threaded = 2 };

    CaptureFileWriter() = default;
    CaptureFileWriter(const CaptureFileWriter&) = delete;
    CaptureFileWriter& operator=(const CaptureFileWriter&) = delete;

    // The lock, the wake signal and the waiting WriterThread. 0 on failure;
    // End releases what was made.
    uint32_t Init();
    // Closes the file (flushing it) and ends the writer thread within the
    // capture thread's end bound, then deletes the writer; the buffers stay
    // the caller's. When the thread has not ended, the writer, its file and
    // both buffers become the thread's, all three pointers are cleared and
    // false is returned. A null writer is ended already.
    static bool End(CaptureFileWriter*& writer, PageBuffer*& cache, PageBuffer*& block);
    // Writer threads handed their writer that have not returned yet.
    static uint32_t Lingering();
    uint32_t SetDirect();
    uint32_t SetBlocked(uint8_t* block, uint32_t size);
    uint32_t SetThreaded(uint8_t* cache, uint32_t size, int priority);
    uint32_t Open(const char* name);
    uint32_t Write(const uint8_t* piece, uint32_t length, uint32_t deferWake);
    uint32_t Flush();
    uint32_t Rewind();
    uint32_t Close();
    // After a failed write: what is queued or staged is dropped, and writing
    // goes on at position (whole sectors), over what the file holds there.
    uint32_t Resume(uint32_t position);
    // The file ends at the position written to (after a flush).
    uint32_t SetEnd();
    // The bytes that reached the file: its length as written.
    uint32_t FileEnd() const { return dwFileEnd.load(); }
    uint32_t Position() const { return dwPosition; }
    uint32_t SysError() const { return dwSysError; }
    void Wake();

    // Test seam: sees every system write (its length, and whether it comes
    // from the staging block) before it is made. Null: none.
    using WriteObserver = void (*)(uint32_t length, bool from_block);
    static void SetWriteObserver(WriteObserver observer);

    // The largest piece of the threaded mode's system writes.
    void SetThreadedBlock(uint32_t size) { dwThreadBlock = size; }

private:
    ~CaptureFileWriter();
    static uint32_t WriterThread(void* arg);
    void ThreadReturns();
    uint32_t WriteFile(const uint8_t* data, uint32_t length);
    uint32_t WriteBlocked(const uint8_t* piece, uint32_t length);
    uint32_t WriteThreaded(const uint8_t* piece, uint32_t length);
    uint32_t QueuePart(const uint8_t* piece, uint32_t length);
    uint32_t FlushAndWait();
    bool WaitForRoom();
    bool AskForRoom(uint32_t need);
    bool Lock();
    bool WaitedFor(const std::function<plat::wait_result(uint32_t)>& wait, const char* what);
    void Unlock() { plat::mutex_unlock(hQueueLock); }
    // Empties the queue; with the lock held.
    void ResetQueue();
    uint32_t NextWrite() const;
    void Drain();
    void GiveRoom();
    bool EndThread(uint32_t timeout);
    void HandOver(PageBuffer* cache, PageBuffer* block);

    uint32_t dwMode = mode_direct;
    uint32_t bFileOpen = 0;
    plat::file* hFile = nullptr;
    uint32_t dwPosition = 0;
    // Where the system's writes stand and the furthest they reached; written
    // by whichever thread makes the system writes.
    std::atomic<uint32_t> dwSysPosition{0}, dwFileEnd{0};
    uint32_t dwSysError = 0;
    uint8_t* pBlock = nullptr;
    uint32_t dwBlockSize = 0;
    uint32_t dwBlockFill = 0;
    uint8_t* pCache = nullptr;
    uint32_t dwCacheSize = 0;
    std::atomic<uint32_t> dwQueued{0};
    std::atomic<uint32_t> dwWritePos{0}; // the producer's
    std::atomic<uint32_t> dwReadPos{0};  // the consumer's
    uint32_t dwThreadBlock = 65536;
    plat::mutex* hQueueLock = nullptr;
    plat::thread* hWriterThread = nullptr;
    plat::event* hWake = nullptr; // auto-reset: a wake given while busy is kept
    plat::event* hRoom = nullptr; // auto-reset: the room wanted is free (or a write failed)
    std::atomic<uint32_t> bQuit{0};
    std::atomic<uint32_t> bFlushRequest{0};
    // Free bytes the producer waits for (0: none); the consumer signals the
    // room event once they are free, or its write failed.
    std::atomic<uint32_t> dwRoomWanted{0};
    // A system write of WriterThread failed; the producer fails its next
    // Write, Flush or Close with it, and nothing more is written until
    // Resume.
    std::atomic<uint32_t> bWriteFailed{0};
    // A wait for the writer thread ran out: it is stuck in a write, and the
    // producer waits for it no more (producer only).
    uint32_t bThreadStuck = 0;
    // Bits: fate_handed by the host, fate_returned by the thread; whoever
    // comes second learns what the other did. The buffers are the thread's
    // once handed.
    std::atomic<uint32_t> dwFate{0};
    PageBuffer* pOwnedCache = nullptr;
    PageBuffer* pOwnedBlock = nullptr;
};
