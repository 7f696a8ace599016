// ParseAVIFile on one input: what an accepted file's description must
// satisfy, what a refusal must look like, and that neither depends on what
// the reused play-list slot held before.
#include "fuzz/check_support.h"
#include "fuzz/reader_checks.h"

#include "media/avi_reader.h"
#include "vadiru.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace fuzz {
namespace {

bool is_avi_location(uint32_t loc)
{
    return (loc >= 10 && loc <= 59) || loc == LOC_NO_FRAME_DURATION;
}

struct add_options {
    uint32_t flags = 0;
    std::optional<PlayPos> start;
    std::optional<PlayPos> end;
};

uint32_t u32_at(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

add_options options_of(const uint8_t* data, size_t size)
{
    add_options o;
    if (size == 0)
        return o;
    const uint8_t pick = data[size - 1];
    o.flags = (pick & 1 ? ADDFILE_NO_AUDIO : 0) | (pick & 2 ? ADDFILE_NO_LIMITS : 0);
    const uint32_t unit = pick & 16 ? POS_UNIT_MSEC : POS_UNIT_FRAMES;
    if (size >= 9 && (pick & 4))
        o.start = PlayPos{0, unit, u32_at(data + size - 9)};
    if (size >= 9 && (pick & 8))
        o.end = PlayPos{0, unit, u32_at(data + size - 5)};
    return o;
}

// What ParseAVIFile fills: the description but for the caller's names and
// WAV flag, the frame range, and the lengths of a file without audio.
std::vector<region> avi_fields(const PlayListEntry& e)
{
    const FileDesc& d = e.file;
    return {region_of(e, d.avih),        region_of(e, d.bih),        region_of(e, d.wfx),
            region_of(e, d.dwFields),    region_of(e, d.dwFileSize), region_of(e, d.dwIdxAdjust),
            region_of(e, d.dwIdxItems),  region_of(e, d.dwPosIDX1),  region_of(e, d.dwPosMOVI),
            region_of(e, d.video),       region_of(e, d.audio),      region_of(e, e.pb.video.idx.dwReqA),
            region_of(e, e.pb.video.idx.dwReqZ), region_of(e, e.pb.video.idx.dwAdjZ),
            region_of(e, e.pb.audio.pos.dwAdjZ)};
}

// Without a nonzero length the smallest size stays at its start value.
void check_min_max(const char* stream, uint32_t max, uint32_t min, checker& c)
{
    if (max != 0)
        c.expect(min <= max, stream, min, max);
}

void check_audio(const PlayListEntry& e, const add_options& o, checker& c)
{
    const FileDesc& d = e.file;
    if (!d.audio.bValid) {
        c.expect(e.pb.video.idx.dwAdjZ == d.video.dwIdxItems, "without audio the last frame to play is not the count",
                 e.pb.video.idx.dwAdjZ, d.video.dwIdxItems);
        c.expect(e.pb.audio.pos.dwAdjZ == d.audio.dwTotalSize, "without audio the audio length is not the total",
                 e.pb.audio.pos.dwAdjZ, d.audio.dwTotalSize);
        c.expect(d.audio.dwAvgSize == 0 && d.audio.dwBytesPerFrame == 0, "audio sizes set without valid audio");
        return;
    }
    c.expect(d.audio.bIncluded == 1, "valid audio that is not included");
    c.expect((o.flags & ADDFILE_NO_AUDIO) == 0, "valid audio although it was not wanted");
    c.expect(IsPlayableAudioFormat(d.wfx) == 1, "valid audio in a format the board cannot play");
    c.expect(d.audio.dwIdxItems >= 1, "valid audio without audio chunks");
    // The average may exceed the largest size: the last chunk counts only for the average.
    check_min_max("audio chunk sizes out of order", d.audio.dwMaxSize, d.audio.dwMinSize, c);
}

void check_limits(const FileDesc& d, const add_options& o, checker& c)
{
    if (o.flags & ADDFILE_NO_LIMITS)
        return;
    c.expect(d.video.dwMaxSize < MAX_CHUNK_SPAN, "a frame beyond the span limit", d.video.dwMaxSize);
    c.expect(d.audio.dwMaxSize <= MAX_AUDIO_CHUNK, "an audio chunk beyond the size limit", d.audio.dwMaxSize);
}

// Milliseconds become frames in place: an accepted file gives a frame duration.
void check_position(const std::optional<PlayPos>& given, const std::optional<PlayPos>& after, const char* what,
                    checker& c)
{
    if (given)
        c.expect(after->dwUnit == POS_UNIT_FRAMES, what, after->dwUnit);
}

// The positions the walk noted must be where their chunks lie.
void check_positions(const FileDesc& d, const input& in, checker& c)
{
    c.expect(fourcc_at(in, uint64_t{d.dwPosIDX1} - 8, "idx1"), "dwPosIDX1 not behind an idx1 header", d.dwPosIDX1);
    if (d.dwPosMOVI != 0)
        c.expect(fourcc_at(in, d.dwPosMOVI, "movi") && fourcc_at(in, uint64_t{d.dwPosMOVI} - 8, "LIST"),
                 "dwPosMOVI not at a movi list type", d.dwPosMOVI);
    c.expect(d.dwIdxAdjust == 0 || d.dwIdxAdjust == d.dwPosMOVI, "offset base neither 0 nor the movi list",
             d.dwIdxAdjust, d.dwPosMOVI);
}

void check_accepted(const PlayListEntry& e, const add_options& o, const add_options& after, const input& in,
                    const parse_run& r, checker& c)
{
    const size_t size = in.size;
    const FileDesc& d = e.file;
    const auto& idx = e.pb.video.idx;
    c.expect(r.last_error == 0, "accepted after a report", r.last_error, r.location);
    c.expect(d.video.bIncluded == 1 && d.video.bValid == 1, "accepted without decodable video");
    c.expect(d.dwFields == 1 || d.dwFields == 2, "fields per frame", d.dwFields);
    c.expect(d.video.dwIdxItems >= 1, "accepted without frames");
    c.expect(uint64_t{d.video.dwIdxItems} + d.audio.dwIdxItems <= d.dwIdxItems, "more chunks than index entries",
             uint64_t{d.video.dwIdxItems} + d.audio.dwIdxItems, d.dwIdxItems);
    c.expect(uint64_t{d.dwPosIDX1} + 4 <= size, "the index lies beyond the file", d.dwPosIDX1, size);
    check_positions(d, in, c);
    c.expect(d.dwFileSize == size, "file size", d.dwFileSize, size);
    c.expect(idx.dwReqA <= idx.dwReqZ, "frame range reversed", idx.dwReqA, idx.dwReqZ);
    c.expect(idx.dwReqZ < d.video.dwIdxItems, "frame range beyond the last frame", idx.dwReqZ, d.video.dwIdxItems);
    check_min_max("frame sizes out of order", d.video.dwMaxSize, d.video.dwMinSize, c);
    c.expect(d.video.dwAvgSize <= d.video.dwMaxSize, "average frame larger than the largest", d.video.dwAvgSize,
             d.video.dwMaxSize);
    check_audio(e, o, c);
    check_limits(d, o, c);
    c.expect(d.avih.dwMicroSecPerFrame != 0, "accepted without a frame duration");
    // Every chunk lies inside the file.
    c.expect(d.video.dwMaxSize <= size && d.audio.dwMaxSize <= size, "a chunk larger than the file",
             std::max(d.video.dwMaxSize, d.audio.dwMaxSize), size);
    check_position(o.start, after.start, "start position not converted as it should", c);
    check_position(o.end, after.end, "end position not converted as it should", c);
}

#define FIELD(x) outcome::value_type{#x, (x)}

outcome accepted_values(const PlayListEntry& e, const add_options& after)
{
    const FileDesc& d = e.file;
    outcome v{{"avih", digest(&d.avih, sizeof d.avih)},
              {"bih", digest(&d.bih, sizeof d.bih)},
              FIELD(d.wfx.wFormatTag), FIELD(d.wfx.nChannels), FIELD(d.wfx.nSamplesPerSec),
              FIELD(d.wfx.nAvgBytesPerSec), FIELD(d.wfx.nBlockAlign), FIELD(d.wfx.wBitsPerSample),
              FIELD(d.wfx.cbSize), FIELD(d.dwFields), FIELD(d.dwFileSize), FIELD(d.dwIdxAdjust),
              FIELD(d.dwIdxItems), FIELD(d.dwPosIDX1), FIELD(d.dwPosMOVI),
              {"video", digest(&d.video, sizeof d.video)},
              {"audio", digest(&d.audio, sizeof d.audio)},
              FIELD(e.pb.video.idx.dwReqA), FIELD(e.pb.video.idx.dwReqZ)};
    if (!d.audio.bValid) {
        v.push_back(FIELD(e.pb.video.idx.dwAdjZ));
        v.push_back(FIELD(e.pb.audio.pos.dwAdjZ));
    }
    if (after.start)
        v.push_back(FIELD(after.start->dwValue));
    if (after.end)
        v.push_back(FIELD(after.end->dwValue));
    return v;
}

#undef FIELD

slot_run parse_on_slot(const input& in, source from, const add_options& o, uint8_t fill, checker& c)
{
    PlayListEntry before;
    std::memset(&before, fill, sizeof before);
    std::strcpy(before.file.szName, "fuzz.avi");
    before.file.bWAVFile = 0;
    before.dwAddFlags = o.flags;
    PlayListEntry e = before;
    add_options after = o; // the parse converts the positions in place
    slot_run r;
    r.parse = run_parse(in, from, "fuzz.avi", [&](MediaFile& f) {
        return ParseAVIFile(f, e, after.start ? &*after.start : nullptr, after.end ? &*after.end : nullptr);
    }, c);
    check_no_stray_write(before, e, avi_fields(e), c);
    if (r.parse.returned != 0) {
        check_refusal(r.parse, is_avi_location, c);
        return r;
    }
    check_accepted(e, o, after, in, r.parse, c);
    r.values = accepted_values(e, after);
    return r;
}

} // namespace

verdict check_avi_input(const uint8_t* data, size_t size, const char* disk_path)
{
    const input in{data, size, disk_path};
    const add_options o = options_of(data, size);
    checker c;
    const slot_run a = parse_on_slot(in, source::memory, o, slot_fills[0], c);
    const slot_run b = parse_on_slot(in, source::memory, o, slot_fills[1], c);
    check_same_outcome(a, b, "the slot's old contents", c);
    if (disk_path)
        check_same_outcome(a, parse_on_slot(in, source::disk, o, slot_fills[0], c), "the file's place", c);
    return {a.parse.returned == 0, c.fault()};
}

} // namespace fuzz
