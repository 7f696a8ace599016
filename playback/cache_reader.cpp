#include "playback/cache_reader.h"

#include "frame/errors.h"
#include "frame/settings.h"
#include "media/file_report.h"
#include "media/index_window.h"
#include "media/log_format.h"
#include "playback/audio_feed.h"
#include "playback/engine_state.h"
#include "playback/playback_thread.h"
#include "playback/read_queue.h"
#include "playback/ring.h"

#include <algorithm>
#include <cstring>

ReadRate readRate = {};

namespace {

constexpr uint32_t first_wav_read = 65536;
constexpr uint32_t entry_lead = 1024;     // buffered first read: this far past the needed byte
constexpr uint32_t window_tail = 16;      // ... but no closer than this to the window's end
constexpr uint32_t invalid_parameter = 87; // the system's answer to a misaligned unbuffered read
constexpr uint32_t rate_window_ms = 5000;
constexpr uint32_t merged_read_limit = 1 << 20; // one read in flight at most this large

constexpr uint32_t loc_open_unbuffered = 285;
constexpr uint32_t loc_open_buffered = 91;
constexpr uint32_t loc_first_seek = 92;
constexpr uint32_t loc_first_read = 93;
constexpr uint32_t loc_first_short = 94;
constexpr uint32_t loc_fill_wav = 95;
constexpr uint32_t loc_fill_avi = 96;
constexpr uint32_t loc_read_failed = 315;
constexpr uint32_t loc_short_refused = 336;

// The AVI block outside the fill (the fill reads in blocks of the whole cache).
uint32_t dwAviBlockNormal = 0;
// Inside FillCaches: the WAV reader takes what fits, so that the cache is full.
bool bFilling = false;
// The read entry as the reads issued leave it, ahead of its ring fields,
// which count the reads booked: where the next read lands in the ring, the
// last file byte asked for, and whether nothing was asked yet since the
// entry was reached (dwPosZ then equals dwPosA until the first read; kept
// apart from the positions, which can also meet when playback has taken
// every byte held).
struct IssuedBooks {
    uint32_t dwReadOffs;
    uint32_t dwPosZ;
    bool bEmpty;
};
IssuedBooks issue = {};
// Blocks a read in flight may span (merged_block); 1 at every fill.
uint32_t dwReadGrowth = 1;

void fail_playback()
{
    bRunning = 0;
    bPlayError = 1;
}

uint32_t avi_mode()
{
    return settings.UnbufferedRead ? FILE_MODE_UNBUFFERED : FILE_MODE_BUFFERED;
}

uint32_t read_align(const PlayListEntry& e)
{
    return settings.UnbufferedRead && e.pb.video.dwReadAlign != 0 ? e.pb.video.dwReadAlign : 1;
}

uint32_t next_wav_entry(uint32_t from)
{
    for (uint32_t i = from; i < dwFileCount; ++i) {
        if (playList[i].pb.run.read.bWAV)
            return i;
    }
    return INDEX_NONE;
}

bool timing_reads()
{
    return bInfoWindowUp.load(std::memory_order_relaxed) != 0;
}

// Times a read while the information window shows the speed.
bool timed_read(MediaFile& file, void* buffer, uint32_t n, uint32_t* got)
{
    const bool measure = timing_reads();
    const uint32_t start = measure ? plat::tick_count() : 0;
    const bool ok = FileRead(file, buffer, n, got) == 0;
    if (measure && ok)
        CountRead(readRate, *got, plat::tick_count() - start);
    return ok;
}

// ---- AVI step -------------------------------------------------------------------

void report_avi_read(PlayListEntry& e, uint32_t n, uint32_t got)
{
    const auto& ring = e.pb.ring;
    DebugOut("AVI: Read Error !!!\n");
    ReportErrorF(loc_read_failed, VADIRU_ERR_FILE_READ, "%lu, %lu, %lu, %lu, %lu, %lu, %lu", lu(n), lu(got),
                 lu(n - got), lu(ring.dwMaxFilePos), lu(ring.dwMaxFilePosReal),
                 lu(ring.dwMaxFilePos - ring.dwMaxFilePosReal), lu(FileOSError(e.aviFile)));
}

// The reader moves on to the entry after old: its data starts on the next
// 4096 boundary behind old's.
void advance_reader(const PlayListEntry& old)
{
    bReadAhead = 1;
    ++dwEntriesInCache;
    ++dwReadEntry;
    PlayListEntry& next = playList[dwReadEntry];
    auto& ring = next.pb.ring;
    const uint32_t start = RingNextEntryStart(old.pb.ring.dwLastOffs, dwAviCacheSize);
    ring.dwInitialOffs = ring.dwReadOffs = ring.dwPlayOffs = start;
    ring.dwLastOffs = RingLastOffs(start, ring.dwMinFilePos, ring.dwMaxFilePos, dwAviCacheSize);
    ring.dwPosA = ring.dwPosZ = ring.dwMinFilePos;
    issue = {start, ring.dwMinFilePos, true};
    if (FileOpen(next.aviFile, avi_mode(), next.file.szName) != 0 ||
        FileSeek(next.aviFile, static_cast<int32_t>(ring.dwMinFilePos), 0) != 0)
        fail_playback();
}

// With reads in flight, blocks that follow each other in the file and in
// the ring may go to the disk as one read of several blocks (still aligned
// and unbuffered). Reads start a run at one block and grow while the board
// drains the ring faster than the disk fills it: a few large reads then
// cost fewer wakes than many small ones. A read takes no more than a share
// of the ring, so that the reads in flight leave the board bytes to play.
uint32_t merged_block()
{
    return ReadsRunAhead() ? dwAviBlockSize * dwReadGrowth : dwAviBlockSize;
}

// At a step's start, after booking: the play entry holds less than a block
// the board has not taken while reads are still out.
void follow_drain()
{
    const auto& ring = PlayEntry().pb.ring;
    if (dwEntriesInCache != 1 || ReadsInFlight() == 0 || ring.dwPosZ - ring.dwPosA >= dwAviBlockSize)
        return;
    const uint32_t share = std::min(merged_read_limit, dwAviCacheSize / (2 * reads_in_flight));
    if (dwReadGrowth * 2 <= share / dwAviBlockSize)
        dwReadGrowth *= 2;
}

// How much of the ring the step may fill; false when the ring is full.
bool free_run(PlayListEntry& e, RingFree* free, uint32_t* n)
{
    const auto& ring = e.pb.ring;
    const uint32_t play = PlayEntry().pb.ring.dwPlayOffs;
    const uint32_t write = issue.dwReadOffs;
    bool full = false;
    if (play == write) {
        // Between two entries a meeting means full; on one entry the held bytes tell.
        if (dwReadEntry != dwPlayEntry.load())
            full = true;
        else if (!issue.bEmpty && issue.dwPosZ - ring.dwPosA + 1 >= dwAviCacheSize)
            return false;
    }
    *free = RingFreeRun(play, write, dwAviCacheSize, full);
    // The bytes in flight are not held yet.
    dwAviCacheFill.store(free->dwFill - BytesPending(), std::memory_order_relaxed);
    const uint32_t bytes = std::min(free->dwBytes, merged_block());
    // A read of several blocks takes whole blocks, so that the next one
    // lands on a 4096 boundary too.
    const uint32_t whole = bytes > dwAviBlockSize ? bytes - bytes % dwAviBlockSize : bytes;
    *n = whole - whole % read_align(e);
    return true;
}

// The end of the entry's window is within reach. Returns the bytes to read
// (0: nothing now); *last when this read ends the entry.
uint32_t window_end(PlayListEntry& e, uint32_t n, bool* last)
{
    auto& ring = e.pb.ring;
    const uint32_t align = read_align(e);
    if (e.pb.run.read.bWAV) {
        // The entry's last block waits for its WAV file; what lies before it
        // may be read (the first fill reads the whole cache at once).
        const uint32_t rest = ring.dwMaxFilePos - issue.dwPosZ;
        const uint32_t before = rest > dwAviBlockNormal ? rest - dwAviBlockNormal : 0;
        const uint32_t m = std::min(n, before);
        return m - m % align;
    }
    const uint32_t play = PlayEntry().pb.ring.dwPlayOffs;
    if (play > issue.dwReadOffs && ring.dwLastOffs + ring_align > play)
        return 0;
    if (n != 0)
        n = ring.dwMaxFilePos - issue.dwPosZ - (issue.dwPosZ % align != 0 ? 1 : 0);
    e.pb.run.read.bRun = 0;
    *last = true;
    if (++dwFilesRead < dwFileCount)
        advance_reader(e);
    return n;
}

// Asks for n bytes at the issued end of entry e (books: its issued books);
// an n of 0 only marks the entry's end, so that its file closes after its
// last read.
void issue_avi(PlayListEntry& e, IssuedBooks& books, uint32_t n, bool last)
{
    AviRead read{};
    read.dwEntry = static_cast<uint32_t>(&e - playList);
    read.dwFilePos = books.bEmpty ? books.dwPosZ : books.dwPosZ + 1;
    read.dwOffs = books.dwReadOffs;
    read.dwBytes = n;
    read.bFirst = books.bEmpty;
    read.bLast = last;
    read.bTimed = timing_reads();
    if (n != 0) {
        books.dwReadOffs = RingAdvance(books.dwReadOffs, n, dwAviCacheSize);
        books.dwPosZ += n - (books.bEmpty ? 1 : 0);
        books.bEmpty = false;
    }
    IssueRead(read);
}

// A read that failed or came short ends playback. The reads after it are
// waited for, so that nothing reads the file any more when it closes.
bool book_avi_failure(PlayListEntry& e, const AviRead& read)
{
    const uint32_t got = read.result.dwObtained;
    if (settings.UnbufferedRead && CheckUnbufferedShortRead(read.dwBytes, got, e) != 0)
        return true;
    report_avi_read(e, read.dwBytes, got);
    fail_playback();
    e.pb.run.read.bRun = 0;
    DropReads();
    FileClose(e.aviFile);
    return false;
}

// The read's bytes join the ring's: the bytes and their order are those
// of the reads issued, whatever order they came in.
bool book_avi(const AviRead& read)
{
    PlayListEntry& e = playList[read.dwEntry];
    auto& ring = e.pb.ring;
    if (read.dwBytes != 0) {
        const uint32_t got = read.result.dwObtained;
        const bool failed = FileReadDone(e.aviFile, read.dwFilePos, read.dwBytes, read.result) != 0;
        if (read.bTimed && !failed)
            CountRead(readRate, got, read.dwMs);
        if ((failed || got < read.dwBytes) && !book_avi_failure(e, read))
            return false;
        ring.dwReadOffs = RingAdvance(read.dwOffs, got, dwAviCacheSize);
        if (read.bFirst)
            --ring.dwPosZ;
        ring.dwPosZ += got;
    }
    if (read.bLast)
        FileClose(e.aviFile);
    return true;
}

// Books the reads done, oldest first, up to the first still in flight;
// false after a failed one.
bool book_done_reads()
{
    while (const AviRead* done = OldestDoneRead()) {
        const AviRead read = *done;
        RetireOldestRead();
        if (!book_avi(read))
            return false;
    }
    return true;
}

// One read of the step as the reader always chose it; 0 when none.
uint32_t issue_step()
{
    PlayListEntry& e = ReadEntry();
    if (e.pb.run.read.bRun == 0)
        return 0;
    RingFree free{};
    uint32_t n = 0;
    if (!free_run(e, &free, &n))
        return 0;
    bool last = false;
    // The entry's books: at its window's end the reader moves on before
    // the entry's last read.
    IssuedBooks books = issue;
    if (n + issue.dwPosZ >= e.pb.ring.dwMaxFilePos) {
        n = window_end(e, n, &last);
    } else if (n < dwAviBlockSize && !free.bWraps) {
        return 0;
    }
    if (n != 0 || last)
        issue_avi(e, books, n, last);
    if (&ReadEntry() == &e)
        issue = books;
    return n;
}

// ---- WAV step -------------------------------------------------------------------

// A failed WAV access: the details for the report or the error event that follows.
void wav_failed(const PlayListEntry& e, uint32_t requested, uint32_t obtained)
{
    std::strncpy(szErrorFile, e.wavFile.szName, sizeof szErrorFile - 1);
    szErrorFile[sizeof szErrorFile - 1] = '\0';
    errorInfo.dwDetail = FileOSError(e.wavFile);
    errorInfo.dwInfo1 = reinterpret_cast<uintptr_t>(szErrorFile);
    errorInfo.dwInfo2 = requested;
    errorInfo.dwInfo3 = obtained;
    fail_playback();
}

bool start_wav_file(PlayListEntry& e)
{
    bWavNextFile = 0;
    auto& wav = e.pb.wav;
    wav.dwPlayLen = wav.dwPlayZ - wav.dwPlayA + 1;
    const uint32_t skip = std::min(dwWavFirstSkip, wav.dwPlayLen);
    dwWavFirstSkip = 0;
    dwWavRemaining = wav.dwPlayLen - skip;
    if (FileOpen(e.wavFile, FILE_MODE_BUFFERED, e.file.wav.szName) != 0 ||
        FileSeek(e.wavFile, static_cast<int32_t>(wav.dwPlayA + skip), 0) != 0) {
        wav_failed(e, 0, 0);
        return false;
    }
    return true;
}

bool read_wav_part(PlayListEntry& e, uint32_t n)
{
    uint32_t got = 0;
    if (!timed_read(e.wavFile, pWavCache + dwWavWriteOffs, n, &got) || got != n) {
        wav_failed(e, n, got);
        return false;
    }
    dwWavWriteOffs = RingAdvance(dwWavWriteOffs, n, dwWavCacheSize);
    return true;
}

// A read that passes the ring's end is two reads.
bool read_wav(PlayListEntry& e, uint32_t n)
{
    const uint32_t first = std::min(n, dwWavCacheSize - dwWavWriteOffs);
    if (!read_wav_part(e, first) || (n > first && !read_wav_part(e, n - first)))
        return false;
    dwWavCacheFill.fetch_add(n, std::memory_order_relaxed);
    dwWavRemaining -= n;
    return true;
}

void finish_wav_file(PlayListEntry& e, uint32_t index)
{
    FileClose(e.wavFile);
    e.pb.run.read.bWAV = 0;
    bWavNextFile = 1;
    dwWavEntry = next_wav_entry(index + 1);
}

// The AVI and WAV fill of FillCaches, after the first read.
uint32_t fill_rest()
{
    if (dwWavEntry.load() != INDEX_NONE) {
        bWavNextFile = 1;
        while (ReadWavStep() != 0) {
        }
        if (bPlayError) {
            ReportError(loc_fill_wav, VADIRU_ERR_FILE_READ, nullptr);
            return VADIRU_ERR_FILE_READ;
        }
    }
    const uint32_t first_bytes = PlayEntry().pb.ring.dwReadOffs;
    dwAviBlockSize = dwAviCacheSize;
    bFilling = true;
    while (ReadAviStep() != 0 && ReadEntry().pb.ring.dwReadOffs > first_bytes) {
    }
    bFilling = false;
    dwAviBlockSize = dwAviBlockNormal;
    if (bPlayError) {
        ReportError(loc_fill_avi, VADIRU_ERR_FILE_READ, nullptr);
        return VADIRU_ERR_FILE_READ;
    }
    return 0;
}

// The WAV entries the reader reads: from the play entry on, with sound.
void mark_entries()
{
    const uint32_t play = dwPlayEntry.load();
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        PlayListEntry& e = playList[i];
        e.pb.run.read.bRun = 1;
        e.pb.run.read.bWAV = i >= play && e.file.bWAVFile == 1 && EntryPlaysAudio(e) ? 1 : 0;
        e.pb.run.play.bAddAudBuffer = i >= play && EntryPlaysAudio(e) ? 1 : 0;
        e.pb.run.play.bAddBuffer = i >= play ? 1 : 0;
    }
}

// Bytes of the play entry's WAV range before the frame playback resumes at.
uint32_t wav_skip(const PlayListEntry& e)
{
    const uint32_t first = e.pb.video.idx.dwReqA;
    if (dwEntryFrame <= first)
        return 0;
    return AudioRangeBytes(e, dwEntryFrame, dwEntryFrame).first - AudioRangeBytes(e, first, first).first;
}

void start_wav_reading()
{
    dwWavWriteOffs = dwWavReadOffs = 0;
    dwWavCacheFill = 0;
    dwWavRemaining = 0;
    const uint32_t play = dwPlayEntry.load();
    dwWavEntry = next_wav_entry(play);
    dwWavFirstSkip = dwWavEntry.load() == play ? wav_skip(playList[play]) : 0;
    StartWavFeed(play, dwWavFirstSkip);
}

// Where the fill starts reading the play entry (the needed byte x).
uint32_t needed_start(uint32_t play)
{
    if (play == 0 && dwListPos.load() == 0)
        return playList[0].pb.ring.dwMinFilePos;
    uint32_t start = 0, end = 0;
    GetFrameRangeFilePos(play, dwEntryFrame, dwEntryFrame, &start, &end);
    return start;
}

uint32_t first_read()
{
    const uint32_t play = dwPlayEntry.load();
    PlayListEntry& e = playList[play];
    auto& ring = e.pb.ring;
    if (FileOpen(e.aviFile, avi_mode(), e.file.szName) != 0)
        return ReportOpenFailure(settings.UnbufferedRead ? loc_open_unbuffered : loc_open_buffered, e.aviFile);
    const uint32_t x = needed_start(play);
    const uint32_t s = RingReadStart(x);
    uint32_t end = x + entry_lead;
    if (settings.UnbufferedRead)
        end = s + read_align(e);
    else if (end >= ring.dwMaxFilePos)
        end = ring.dwMaxFilePos - window_tail;
    if (FileSeek(e.aviFile, static_cast<int32_t>(s), 0) != 0)
        return ReportSeekFailure(loc_first_seek, e.aviFile);
    const uint32_t n = end > s ? end - s : 0;
    uint32_t got = 0;
    if (FileRead(e.aviFile, pAviCache, n, &got) != 0)
        return ReportReadFailure(loc_first_read, e.aviFile, n, got);
    if (got < n && !(settings.UnbufferedRead && got > 0)) {
        ReportError(loc_first_short, VADIRU_ERR_FILE_READ, nullptr);
        return VADIRU_ERR_FILE_READ;
    }
    ring.dwPosA = s;
    ring.dwPosZ = s + got - 1;
    ring.dwPlayOffs = ring.dwInitialOffs = 0;
    ring.dwReadOffs = got;
    ring.dwLastOffs = (ring.dwMaxFilePos - s) % dwAviCacheSize;
    issue = {ring.dwReadOffs, ring.dwPosZ, false};
    return 0;
}

} // namespace

void CountRead(ReadRate& rate, uint64_t bytes, uint32_t ms)
{
    if (ms < 2 || ms >= 1000)
        return;
    dwLastReadRate.store(static_cast<uint32_t>(bytes * 1000 / ms / 1024), std::memory_order_relaxed);
    if (rate.qwMs - rate.qwCutMs > rate_window_ms) {
        rate.qwBytes -= rate.qwCutBytes;
        rate.qwMs -= rate.qwCutMs;
        rate.qwCutBytes = rate.qwBytes;
        rate.qwCutMs = rate.qwMs;
    }
    rate.qwBytes += bytes;
    rate.qwMs += ms;
    dwAvgReadRate.store(static_cast<uint32_t>(rate.qwBytes / 1024 * 1000 / rate.qwMs), std::memory_order_relaxed);
}

void ResetReadRate()
{
    readRate = {};
}

PlayListEntry& ReadEntry()
{
    return dwEntriesInCache == 1 ? PlayEntry() : playList[dwReadEntry];
}

bool EntryPlaysAudio(const PlayListEntry& e)
{
    return bAudio != 0 && e.file.audio.bValid != 0;
}

void CloseListFiles()
{
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        if (playList[i].aviFile.hFile != nullptr)
            FileClose(playList[i].aviFile);
        if (playList[i].wavFile.hFile != nullptr)
            FileClose(playList[i].wavFile);
    }
}

uint32_t FillCaches()
{
    CloseListFiles();
    dwAviBlockNormal = dwAviBlockSize;
    mark_entries();
    start_wav_reading();
    DropReads();
    dwReadEntry = dwPlayEntry.load();
    issue = {};
    dwReadGrowth = 1;
    dwEntriesInCache = 1;
    dwFramesQueued = dwAudioQueued = 0;
    bPlayError = 0;
    if (const uint32_t err = first_read())
        return err;
    return fill_rest();
}

uint32_t ReadAviStep()
{
    if (!book_done_reads())
        return 0;
    follow_drain();
    if (dwFramesQueued > 15 || dwAudioQueued < 5)
        ReadWavStep();
    // With workers the step keeps as many reads in flight as they take.
    uint32_t asked = 0;
    while (ReadsRoom()) {
        const uint32_t n = issue_step();
        asked += n;
        if (n == 0 || !ReadsRunAhead())
            break;
    }
    return book_done_reads() ? asked : 0;
}

void SettleReads()
{
    WaitForReads();
    book_done_reads();
}

uint32_t ReadWavStep()
{
    const uint32_t index = dwWavEntry.load();
    if (index == INDEX_NONE)
        return 0;
    PlayListEntry& e = playList[index];
    if (e.pb.run.read.bWAV == 0)
        return 0;
    uint32_t block = dwWavBlockSize;
    if (bWavNextFile) {
        if (!start_wav_file(e))
            return 0;
        block = std::min(block, first_wav_read);
    }
    const uint32_t room = dwWavCacheSize - dwWavCacheFill.load(std::memory_order_relaxed);
    uint32_t n = block;
    bool last = block >= dwWavRemaining;
    if (room < block) {
        last = room >= dwWavRemaining;
        // The first fill takes what fits, so that the cache is full before playback.
        if (!last && (!bFilling || room == 0))
            return 0;
        n = room;
    }
    if (last)
        n = dwWavRemaining;
    if (!read_wav(e, n))
        return 0;
    if (last)
        finish_wav_file(e, index);
    return 1;
}

uint32_t CheckUnbufferedShortRead(uint32_t requested, uint32_t obtained, PlayListEntry& e)
{
    const auto& ring = e.pb.ring;
    const uint32_t missing = requested - obtained;
    const uint32_t padding = ring.dwMaxFilePos - ring.dwMaxFilePosReal;
    const uint32_t os_error = FileOSError(e.aviFile);
    if (os_error == 0 && (missing == padding || missing + ring_align == padding))
        return 1;
    if (os_error == invalid_parameter && missing == padding && ring.dwMaxFilePosReal <= e.aviFile.dwPos)
        return 1;
    ReportErrorF(loc_short_refused, VADIRU_ERR_FILE_READ, "%lu, %lu, %lu, %lu, %lu, %lu, %lu, %lu", lu(requested),
                 lu(obtained), lu(missing), lu(ring.dwMaxFilePos), lu(ring.dwMaxFilePosReal), lu(padding),
                 lu(os_error), lu(e.aviFile.dwPos));
    return 0;
}
