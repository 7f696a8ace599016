// Chunks of the movi list: each padded to whole sectors and entered in the
// file's index.
#include "capture/avi_layout.h"
#include "capture/capture_session.h"

#include "frame/errors.h"

#include <cstring>

namespace {

constexpr uint32_t video_key_frame = 0x10;
// Behind the data: a pad byte and the padding chunk's head.
constexpr uint32_t tail_bytes = 9;

} // namespace

// data has 8 writable bytes in front and sector size + 11 behind. The bytes
// behind the chunk that its pad byte and padding head take are put back
// afterwards: they may be the next chunk's gathered audio.
uint32_t CaptureSession::WriteChunk(uint8_t* data, uint32_t n, uint32_t fourcc, uint32_t flags, uint32_t loc)
{
    const ChunkSpan span = ChunkPadding(n, pPathCur->dwSectorSize);
    uint8_t kept[tail_bytes];
    std::memcpy(kept, data + n, tail_bytes);
    if (span.padded_data != n)
        data[n] = 0;
    if (span.padding != 0) {
        PutU32(data + span.padded_data, FourCC("JUNK"));
        PutU32(data + span.padded_data + 4, span.padding - 8);
    }
    PutU32(data - 8, fourcc);
    PutU32(data - 4, n);
    const uint32_t pos = pWriter->Position();
    const uint32_t written = pWriter->Write(data - 8, span.total, bWriterWakeDeferred);
    std::memcpy(data + n, kept, tail_bytes);
    if (!written) {
        bFileWriteFailed = 1;
        ReportSessionErrorF(loc, VADIRU_ERR_CAP_FILE_WRITE, "%lu, %lu, %lu", static_cast<unsigned long>(pWriter->SysError()),
                            static_cast<unsigned long>(pos + 8), static_cast<unsigned long>(span.total));
        return 0;
    }
    dwBytesFile.fetch_add(span.total, std::memory_order_relaxed);
    qwBytesTotal.fetch_add(span.total, std::memory_order_relaxed);
    PutU32(pIndexWrite, fourcc);
    PutU32(pIndexWrite + 4, flags);
    PutU32(pIndexWrite + 8, pos);
    PutU32(pIndexWrite + 12, n);
    pIndexWrite += 16;
    ++dwIndexEntries;
    dwIndexBytesFile += 16;
    return 1;
}

uint32_t CaptureSession::WriteVideoChunk(const capture_video_desc* desc)
{
    const uint32_t n = desc->dwBytes;
    if (!WriteChunk(desc->pData, n, FourCC("00db"), video_key_frame, 233))
        return 0;
    dwVideoBytesFile += n;
    if (n > dwMaxFrameSize)
        dwMaxFrameSize = n;
    return 1;
}

// An empty video chunk from a buffer of its own whose head starts on a
// sector boundary.
uint32_t CaptureSession::WriteDroppedFrame()
{
    return WriteChunk(pDroppedBuf->Data() + 8, 0, FourCC("00db"), video_key_frame, 233);
}

uint32_t CaptureSession::WriteAudioChunk(uint8_t* data, uint32_t length)
{
    if (!WriteChunk(data, length, FourCC("01wb"), 0, 270))
        return 0;
    dwFramesSinceAudio = 0;
    if (length > dwMaxAudioChunk)
        dwMaxAudioChunk = length;
    return 1;
}
