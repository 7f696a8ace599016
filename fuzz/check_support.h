// What the AVI and the WAV checks share: a parse over memory with the report
// it left, the fields a reader may write, and the comparison of two parses
// of one input on differently filled play-list slots.
#pragma once

#include "media/media_file.h"
#include "media/play_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

// Keeps the first fault found; the numbers say what was seen.
class checker {
public:
    void expect(bool holds, const char* what, uint64_t a = 0, uint64_t b = 0);
    void fail(std::string what);
    const std::string& fault() const { return fault_; }

private:
    std::string fault_;
};

// What a parse returned and the last report it made.
struct parse_run {
    uint32_t returned = 0;
    uint32_t last_error = 0;
    uint32_t location = 0;
};

// One input, and where it is parsed from.
struct input {
    const uint8_t* data;
    size_t size;
    const char* disk_path; // see check_avi_input
};
enum class source { memory, disk };

// Opens a MediaFile over the bytes (named name in memory; on disk written
// to in.disk_path and opened buffered, as AddFile opens), runs parse on it
// with the last error cleared, and closes the file again.
parse_run run_parse(const input& in, source from, const char* name, const std::function<uint32_t(MediaFile&)>& parse,
                    checker& c);

// A refusal returns the error code it reported, from a location of the
// reader's own.
void check_refusal(const parse_run& r, bool (*is_reader_location)(uint32_t), checker& c);

// Byte ranges of an entry, [begin, end).
struct region {
    size_t begin;
    size_t end;
};
template <typename Field>
region region_of(const PlayListEntry& e, const Field& field)
{
    const size_t begin = static_cast<size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&e));
    return {begin, begin + sizeof field};
}

// A reader writes only the fields it fills: any other byte of the entry that
// changed is a fault.
void check_no_stray_write(const PlayListEntry& before, const PlayListEntry& after, const std::vector<region>& allowed,
                          checker& c);

// The named values a parse left; two parses of one input must leave the same.
using outcome = std::vector<std::pair<const char*, uint64_t>>;

struct slot_run {
    parse_run parse;
    outcome values;
};

// The play-list slot a parse runs on holds an older clip; these are the two
// fillings every input is parsed on.
constexpr uint8_t slot_fills[] = {0x00, 0xFF};

// because: what differed between the two parses, for the message.
void check_same_outcome(const slot_run& a, const slot_run& b, const char* because, checker& c);

// Do the four bytes at pos of the input spell id?
bool fourcc_at(const input& in, uint64_t pos, const char (&id)[5]);

// A short digest of a copied record, to compare it as one value.
uint64_t digest(const void* data, size_t size);

} // namespace fuzz
