// ParseWAVFile on one input: an accepted file gives a playable format and a
// data range inside what was read; a refusal changes nothing of the entry.
#include "fuzz/check_support.h"
#include "fuzz/reader_checks.h"

#include "media/avi_reader.h"
#include "media/wav_reader.h"

#include <cstring>

namespace fuzz {
namespace {

bool is_wav_location(uint32_t loc)
{
    return loc >= 60 && loc <= 70;
}
// RIFF header, fmt header and 16 format bytes, data header.
constexpr uint32_t first_data_pos = 12 + 8 + 16 + 8;

std::vector<region> wav_fields(const PlayListEntry& e)
{
    const auto& wav = e.pb.wav;
    return {region_of(e, e.file.wfx),    region_of(e, e.file.audio.bValid), region_of(e, e.file.audio.bIncluded),
            region_of(e, wav.dwDataA),   region_of(e, wav.dwDataZ),         region_of(e, wav.dwPlayA),
            region_of(e, wav.dwPlayZ)};
}

void check_accepted(const PlayListEntry& e, const input& in, const parse_run& r, checker& c)
{
    const auto& wav = e.pb.wav;
    const size_t size = in.size;
    c.expect(r.last_error == 0, "accepted after a report", r.last_error, r.location);
    c.expect(e.file.audio.bValid == 1 && e.file.audio.bIncluded == 1, "accepted without valid audio");
    c.expect(IsPlayableAudioFormat(e.file.wfx) == 1, "accepted a format the board cannot play");
    c.expect(e.file.wfx.cbSize == 0, "extra format size kept", e.file.wfx.cbSize);
    c.expect(wav.dwPlayA == wav.dwDataA && wav.dwPlayZ == wav.dwDataZ, "play range is not the data range");
    c.expect(wav.dwDataA >= first_data_pos && wav.dwDataA <= size, "data starts outside what was read", wav.dwDataA,
             size);
    c.expect(uint64_t{wav.dwDataZ} + 1 >= wav.dwDataA, "data range ends before it starts", wav.dwDataA, wav.dwDataZ);
    c.expect(wav.dwDataZ < size, "data range ends beyond the file", wav.dwDataZ, size);
    c.expect(fourcc_at(in, uint64_t{wav.dwDataA} - 8, "data"), "data range not behind a data header", wav.dwDataA);
}

outcome accepted_values(const PlayListEntry& e)
{
    const auto& wav = e.pb.wav;
    return {{"wfx", digest(&e.file.wfx, 18)}, // the format's bytes, not its padding
            {"dwDataA", wav.dwDataA},
            {"dwDataZ", wav.dwDataZ}};
}

slot_run parse_on_slot(const input& in, source from, uint8_t fill, checker& c)
{
    PlayListEntry before;
    std::memset(&before, fill, sizeof before);
    std::strcpy(before.file.wav.szName, "fuzz.wav");
    PlayListEntry e = before;
    slot_run r;
    r.parse = run_parse(in, from, "fuzz.wav", [&](MediaFile& f) { return ParseWAVFile(f, e); }, c);
    if (r.parse.returned != 0) {
        check_refusal(r.parse, is_wav_location, c);
        check_no_stray_write(before, e, {}, c);
        return r;
    }
    check_no_stray_write(before, e, wav_fields(e), c);
    check_accepted(e, in, r.parse, c);
    r.values = accepted_values(e);
    return r;
}

} // namespace

verdict check_wav_input(const uint8_t* data, size_t size, const char* disk_path)
{
    const input in{data, size, disk_path};
    checker c;
    const slot_run a = parse_on_slot(in, source::memory, slot_fills[0], c);
    const slot_run b = parse_on_slot(in, source::memory, slot_fills[1], c);
    check_same_outcome(a, b, "the slot's old contents", c);
    if (disk_path)
        check_same_outcome(a, parse_on_slot(in, source::disk, slot_fills[0], c), "the file's place", c);
    return {a.parse.returned == 0, c.fault()};
}

} // namespace fuzz
