// The producer's side of CaptureFileWriter: modes, file, writes, flushes.
#include "capture/file_writer.h"

#include "frame/errors.h"
#include "frame/timeouts.h"

#include <algorithm>
#include <functional>

namespace {

std::atomic<CaptureFileWriter::WriteObserver> write_observer{nullptr};

} // namespace

void CaptureFileWriter::SetWriteObserver(WriteObserver observer)
{
    write_observer = observer;
}

// Once no writer thread runs, or on the thread itself as it returns. A file
// whose flush failed is closed as it stands.
CaptureFileWriter::~CaptureFileWriter()
{
    if (hFile != nullptr)
        plat::file_close(hFile);
    if (hQueueLock != nullptr)
        plat::mutex_close(hQueueLock);
    for (plat::event* e : {hWake, hRoom})
        if (e != nullptr)
            plat::event_close(e);
    DeletePageBuffer(pOwnedCache);
    DeletePageBuffer(pOwnedBlock);
}

uint32_t CaptureFileWriter::SetDirect()
{
    if (bFileOpen)
        return 0;
    dwMode = mode_direct;
    return 1;
}

uint32_t CaptureFileWriter::SetBlocked(uint8_t* block, uint32_t size)
{
    if (bFileOpen)
        return 0;
    pBlock = block;
    dwBlockSize = size;
    dwBlockFill = 0;
    dwMode = mode_blocked;
    return 1;
}

uint32_t CaptureFileWriter::SetThreaded(uint8_t* cache, uint32_t size, int priority)
{
    if (bFileOpen || !plat::thread_set_priority(hWriterThread, priority))
        return 0;
    if (!Lock())
        return 0;
    pCache = cache;
    dwCacheSize = size;
    ResetQueue();
    Unlock();
    bThreadStuck = 0;
    dwMode = mode_threaded;
    return 1;
}

uint32_t CaptureFileWriter::Open(const char* name)
{
    if (bFileOpen)
        return 0;
    hFile = plat::file_open(name, plat::file_access::write_unbuffered);
    if (hFile == nullptr) {
        dwSysError = plat::last_error();
        return 0;
    }
    if (plat::file_unbuffered_refused(hFile))
        DebugLog("Capture file written buffered (unbuffered access refused): %s", name);
    dwPosition = 0;
    dwSysPosition = dwFileEnd = 0;
    bFileOpen = 1;
    return 1;
}

uint32_t CaptureFileWriter::WriteFile(const uint8_t* data, uint32_t length)
{
    if (WriteObserver observer = write_observer.load(std::memory_order_relaxed))
        observer(length, data == pBlock);
    uint32_t written = 0;
    const bool ok = plat::file_write(hFile, data, length, &written);
    const uint32_t at = dwSysPosition.load() + written;
    dwSysPosition = at;
    if (at > dwFileEnd.load())
        dwFileEnd = at;
    if (!ok) {
        dwSysError = plat::last_error();
        return 0;
    }
    return written == length ? 1 : 0;
}

uint32_t CaptureFileWriter::Write(const uint8_t* piece, uint32_t length, uint32_t deferWake)
{
    if (!bFileOpen)
        return 0;
    uint32_t ok = 0;
    switch (dwMode) {
    case mode_direct: ok = WriteFile(piece, length); break;
    case mode_blocked: ok = WriteBlocked(piece, length); break;
    default: ok = WriteThreaded(piece, length); break;
    }
    if (!ok)
        return 0;
    dwPosition += length;
    if (dwMode == mode_threaded && !deferWake) {
        Wake();
        plat::sleep_ms(0);
    }
    return 1;
}

// A whole block that the piece covers exactly goes straight from the piece.
uint32_t CaptureFileWriter::WriteBlocked(const uint8_t* piece, uint32_t length)
{
    while (length > 0) {
        const uint32_t room = dwBlockSize - dwBlockFill;
        const uint32_t take = room < length ? room : length;
        if (dwBlockFill == 0 && take == dwBlockSize) {
            if (!WriteFile(piece, take))
                return 0;
        } else {
            std::copy(piece, piece + take, pBlock + dwBlockFill);
            dwBlockFill += take;
            if (dwBlockFill == dwBlockSize) {
                dwBlockFill = 0;
                if (!WriteFile(pBlock, dwBlockSize))
                    return 0;
            }
        }
        piece += take;
        length -= take;
    }
    return 1;
}

// A piece the cache cannot hold whole (a long file's index) is queued in
// parts of whole blocks.
uint32_t CaptureFileWriter::WriteThreaded(const uint8_t* piece, uint32_t length)
{
    uint32_t part = length;
    if (length >= dwCacheSize) {
        part = dwCacheSize / 2 / 4096 * 4096;
        if (part > dwThreadBlock)
            part = dwThreadBlock;
    }
    while (length > 0) {
        const uint32_t n = part < length ? part : length;
        if (!QueuePart(piece, n))
            return 0;
        piece += n;
        length -= n;
    }
    return 1;
}

// The free part of the cache is the producer's alone until it publishes
// the copy by adding to the count.
uint32_t CaptureFileWriter::QueuePart(const uint8_t* piece, uint32_t length)
{
    for (;;) {
        if (bThreadStuck || bWriteFailed.load())
            return 0;
        if (dwCacheSize - dwQueued.load() > length) {
            const uint32_t at = dwWritePos.load(std::memory_order_relaxed);
            const uint32_t first = dwCacheSize - at < length ? dwCacheSize - at : length;
            std::copy(piece, piece + first, pCache + at);
            std::copy(piece + first, piece + length, pCache);
            dwWritePos.store((at + length) % dwCacheSize, std::memory_order_relaxed);
            dwQueued.fetch_add(length);
            return 1;
        }
        if (!AskForRoom(length + 1))
            return 0;
    }
}

// Waits until at least need bytes may be free. While the writer thread can
// make the room without a flush, it waits for half the cache, so that one
// wake covers several writes; at most a block queued stays in the cache
// unless flushed, so a piece that needs that room too asks for the flush.
bool CaptureFileWriter::AskForRoom(uint32_t need)
{
    const uint32_t reach = dwCacheSize > dwThreadBlock ? dwCacheSize - dwThreadBlock : 0;
    uint32_t want = need;
    if (need <= reach)
        want = std::max(need, std::min(dwCacheSize / 2, reach));
    else if (dwQueued.load() <= dwThreadBlock)
        bFlushRequest = 1;
    dwRoomWanted = want;
    // The writer thread may have freed the room before it could see the want.
    if (dwCacheSize - dwQueued.load() >= want || bWriteFailed.load()) {
        dwRoomWanted = 0;
        return true;
    }
    plat::event_set(hWake);
    return WaitForRoom();
}

// Until the consumer has made the room asked for (or failed). A thread that
// did not write within the bound is not waited for again: its write has not
// returned.
bool CaptureFileWriter::WaitForRoom()
{
    if (WaitedFor([this](uint32_t limit) { return plat::event_wait(hRoom, limit); },
                  "wait for the writer thread's next write expired"))
        return true;
    bThreadStuck = 1;
    return false;
}

uint32_t CaptureFileWriter::FlushAndWait()
{
    for (;;) {
        if (bThreadStuck || bWriteFailed.load())
            return 0;
        if (dwQueued.load() == 0)
            return 1;
        bFlushRequest = 1;
        dwRoomWanted = dwCacheSize;
        if (dwQueued.load() == 0) {
            dwRoomWanted = 0;
            continue;
        }
        plat::event_set(hWake);
        if (!WaitForRoom())
            return 0;
    }
}

// The staging block is emptied, so that a header written after a rewind
// lands at offset 0 alone.
uint32_t CaptureFileWriter::Flush()
{
    switch (dwMode) {
    case mode_direct: return 1;
    case mode_blocked: {
        const uint32_t fill = dwBlockFill;
        dwBlockFill = 0;
        return fill == 0 || WriteFile(pBlock, fill) ? 1 : 0;
    }
    default: return FlushAndWait();
    }
}

uint32_t CaptureFileWriter::Rewind()
{
    if (!Flush())
        return 0;
    if (plat::file_seek(hFile, 0, plat::seek_origin::begin) == plat::invalid_position) {
        dwSysError = plat::last_error();
        return 0;
    }
    dwPosition = 0;
    dwSysPosition = 0;
    return 1;
}

// The writer thread is idle: after a failed write it writes nothing more
// until the queue is reset here.
uint32_t CaptureFileWriter::Resume(uint32_t position)
{
    if (!bFileOpen || bThreadStuck)
        return 0;
    if (dwMode == mode_threaded) {
        if (!Lock())
            return 0;
        ResetQueue();
        Unlock();
    }
    dwBlockFill = 0;
    if (plat::file_seek(hFile, int32_t(position), plat::seek_origin::begin) == plat::invalid_position) {
        dwSysError = plat::last_error();
        return 0;
    }
    dwPosition = dwSysPosition = position;
    return 1;
}

uint32_t CaptureFileWriter::SetEnd()
{
    if (!bFileOpen || !Flush())
        return 0;
    if (!plat::file_set_end(hFile)) {
        dwSysError = plat::last_error();
        return 0;
    }
    dwFileEnd = dwSysPosition.load();
    return 1;
}

uint32_t CaptureFileWriter::Close()
{
    if (!bFileOpen || !Flush())
        return 0;
    const bool closed = plat::file_close(hFile);
    hFile = nullptr;
    bFileOpen = 0;
    return closed ? 1 : 0;
}

void CaptureFileWriter::Wake()
{
    if (dwMode == mode_threaded)
        plat::event_set(hWake);
}

void CaptureFileWriter::ResetQueue()
{
    dwQueued = dwWritePos = dwReadPos = 0;
    bFlushRequest = 0;
    dwRoomWanted = 0;
    bWriteFailed = 0;
}

bool CaptureFileWriter::Lock()
{
    return WaitedFor([this](uint32_t limit) { return plat::mutex_lock(hQueueLock, limit); }, "queue lock wait expired");
}

// A wait of the producer's not ended within its limit fails the write that
// wanted it, with a report.
bool CaptureFileWriter::WaitedFor(const std::function<plat::wait_result(uint32_t)>& wait, const char* what)
{
    const uint32_t limit = timeout_ms(timeout::capture_lock_wait);
    if (wait(limit) == plat::wait_result::acquired)
        return true;
    DebugLog("Capture writer: %s (%lu ms)", what, static_cast<unsigned long>(limit));
    ReportError(339, VADIRU_ERR_CAP_FILE_WRITE, what);
    return false;
}
