#include "fuzz/check_support.h"

#include "fixtures/memory_file.h"
#include "fixtures/riff_bytes.h"
#include "frame/errors.h"

#include <cstring>

namespace fuzz {

void checker::expect(bool holds, const char* what, uint64_t a, uint64_t b)
{
    if (!holds)
        fail(std::string(what) + " (" + std::to_string(a) + ", " + std::to_string(b) + ")");
}

void checker::fail(std::string what)
{
    if (fault_.empty())
        fault_ = std::move(what);
}

namespace {

uint32_t open_input(MediaFile& file, const input& in, source from, const char* name)
{
    if (from == source::memory)
        return fixtures::open_memory_file(file, name, in.data, in.size);
    fixtures::write_file(in.disk_path, fixtures::bytes(in.data, in.data + in.size));
    return FileOpen(file, FILE_MODE_BUFFERED, in.disk_path);
}

} // namespace

parse_run run_parse(const input& in, source from, const char* name, const std::function<uint32_t(MediaFile&)>& parse,
                    checker& c)
{
    MediaFile file{};
    if (open_input(file, in, from, name) != 0) {
        c.fail("the input file does not open");
        return {};
    }
    dwLastError = 0;
    errorInfo = ErrorInfoEx{};
    parse_run r;
    r.returned = parse(file);
    r.last_error = dwLastError;
    r.location = errorInfo.dwLocation;
    c.expect(FileClose(file) == 0, "the file does not close after the parse");
    return r;
}

void check_refusal(const parse_run& r, bool (*is_reader_location)(uint32_t), checker& c)
{
    c.expect(r.returned == r.last_error, "returned error differs from the one reported", r.returned, r.last_error);
    c.expect(is_reader_location(r.location), "refused from a location outside the reader's", r.location);
}

void check_no_stray_write(const PlayListEntry& before, const PlayListEntry& after, const std::vector<region>& allowed,
                          checker& c)
{
    const auto* was = reinterpret_cast<const uint8_t*>(&before);
    const auto* now = reinterpret_cast<const uint8_t*>(&after);
    for (size_t i = 0; i < sizeof before; ++i) {
        if (was[i] == now[i])
            continue;
        bool inside = false;
        for (const region& r : allowed)
            inside = inside || (i >= r.begin && i < r.end);
        if (!inside)
            return c.fail("the parse wrote entry byte " + std::to_string(i) + ", outside the fields it fills");
    }
}

void check_same_outcome(const slot_run& a, const slot_run& b, const char* because, checker& c)
{
    const std::string depends = std::string(" depends on ") + because;
    c.expect(a.parse.returned == b.parse.returned, ("the result" + depends).c_str(), a.parse.returned,
             b.parse.returned);
    c.expect(a.parse.location == b.parse.location, ("the report" + depends).c_str(), a.parse.location,
             b.parse.location);
    if (a.values.size() != b.values.size())
        return c.fail("the outcome" + depends);
    for (size_t i = 0; i < a.values.size(); ++i) {
        if (a.values[i].second != b.values[i].second)
            return c.fail(a.values[i].first + depends + ": " + std::to_string(a.values[i].second) + " or " +
                          std::to_string(b.values[i].second));
    }
}

bool fourcc_at(const input& in, uint64_t pos, const char (&id)[5])
{
    return pos <= in.size && in.size - pos >= 4 && std::memcmp(in.data + pos, id, 4) == 0;
}

// FNV-1a.
uint64_t digest(const void* data, size_t size)
{
    uint64_t h = 14695981039346656037ull;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace fuzz
