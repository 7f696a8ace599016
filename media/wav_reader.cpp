#include "media/wav_reader.h"

#include "media/avi_reader.h"
#include "media/file_report.h"
#include "media/riff.h"

#include <algorithm>

namespace {

constexpr uint32_t FORMAT_SIZE = 16;
constexpr uint32_t RIFF_HEADER_SIZE = 12;
constexpr uint32_t CHUNK_HEADER_SIZE = 8;
// Seeking to the end for the file's size failed (Err 101); the one code
// free among the reader's own (60 to 70).
constexpr uint32_t LOC_WAV_SIZE = 62;

uint32_t read_format(MediaFile& f, AudioFormat& wfx, uint32_t* fmt_size)
{
    uint8_t chunk[CHUNK_HEADER_SIZE];
    if (const uint32_t err = ReadExact(f, chunk, sizeof chunk, 64))
        return err;
    if (U32At(chunk, 0) != FourCC("fmt "))
        return ReportRefusal(65, VADIRU_ERR_WAVE_FORMAT_CHUNK);
    *fmt_size = U32At(chunk, 4);
    if (*fmt_size < FORMAT_SIZE)
        return ReportRefusal(66, VADIRU_ERR_WAVE_FORMAT_CHUNK);
    wfx = AudioFormat{};
    if (const uint32_t err = ReadExact(f, &wfx, FORMAT_SIZE, 67))
        return err;
    wfx.cbSize = 0;
    return IsPlayableAudioFormat(wfx) ? 0 : ReportRefusal(68, VADIRU_ERR_AUDIO_FORMAT);
}

// The data range runs from the first byte after the data header. An
// interrupted recording declares more data than it holds: its range ends
// at the file's end, so that the lengths are reconciled with the audio
// there is.
uint32_t record_data(MediaFile& f, PlayListEntry& entry, const AudioFormat& wfx, uint32_t size)
{
    const uint32_t first = f.dwPos;
    if (FileSeek(f, 0, 2) != 0)
        return ReportSeekFailure(LOC_WAV_SIZE, f);
    const uint64_t last = std::min(uint64_t{first} + size, uint64_t{f.dwPos}) - 1;
    auto& wav = entry.pb.wav;
    wav.dwDataA = wav.dwPlayA = first;
    wav.dwDataZ = wav.dwPlayZ = static_cast<uint32_t>(last);
    entry.file.wfx = wfx;
    entry.file.audio.bValid = entry.file.audio.bIncluded = 1;
    return 0;
}

} // namespace

uint32_t ParseWAVFile(MediaFile& file, PlayListEntry& entry)
{
    uint8_t riff[RIFF_HEADER_SIZE];
    if (const uint32_t err = SeekTo(file, 0, 60))
        return err;
    if (const uint32_t err = ReadExact(file, riff, sizeof riff, 61))
        return err;
    if (U32At(riff, 0) != FourCC("RIFF") || U32At(riff, 8) != FourCC("WAVE"))
        return ReportRefusal(63, VADIRU_ERR_NOT_WAVE);

    AudioFormat wfx;
    uint32_t fmt_size = 0;
    if (const uint32_t err = read_format(file, wfx, &fmt_size))
        return err;
    // Chunk positions in 64 bits: a size near 4 GiB must not wrap the search
    // back onto a chunk already seen. Every chunk lies past the one before,
    // so a file without a data chunk ends with a failed read.
    uint64_t chunk_pos = uint64_t{RIFF_HEADER_SIZE} + CHUNK_HEADER_SIZE + fmt_size;
    for (;;) {
        uint8_t chunk[CHUNK_HEADER_SIZE];
        if (const uint32_t err = SeekTo(file, chunk_pos, 69))
            return err;
        if (const uint32_t err = ReadExact(file, chunk, sizeof chunk, 70))
            return err;
        if (U32At(chunk, 0) == FourCC("data"))
            return record_data(file, entry, wfx, U32At(chunk, 4));
        chunk_pos += uint64_t{U32At(chunk, 4)} + CHUNK_HEADER_SIZE;
    }
}
