#include "media_test.h"

#include "fixtures/memory_file.h"
#include "frame/errors.h"
#include "media/avi_reader.h"
#include "media/wav_reader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace media_test {

void LoggedTest::before_attach()
{
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nLogFile=1\nDebugLogFile=1\n");
}

void SessionTest::SetUp()
{
    LoggedTest::SetUp();
    caller_ = zkAVIPlay_Init(0, 0);
    ASSERT_NE(caller_, 0);
    ASSERT_EQ(zkAVIPlay_Open(caller_), 1u);
}

void SessionTest::TearDown()
{
    zkAVIPlay_GoodBye(caller_);
    LoggedTest::TearDown();
}

std::string SessionTest::file(const char* name, const fixtures::bytes& b)
{
    const std::string path = (std::filesystem::path(vadiru_test::scratch_dir()) / name).string();
    fixtures::write_file(path, b);
    return path;
}

uint32_t parse_avi(const fixtures::bytes& b, PlayListEntry& entry, uint32_t flags, PlayPos* start, PlayPos* end)
{
    MediaFile file{};
    EXPECT_EQ(fixtures::open_memory_file(file, "clip.avi", b), 0u);
    std::strcpy(entry.file.szName, "clip.avi");
    entry.dwAddFlags = flags;
    const uint32_t err = ParseAVIFile(file, entry, start, end);
    FileClose(file);
    return err;
}

uint32_t parse_wav(const fixtures::bytes& b, PlayListEntry& entry)
{
    MediaFile file{};
    EXPECT_EQ(fixtures::open_memory_file(file, "sound.wav", b), 0u);
    const uint32_t err = ParseWAVFile(file, entry);
    FileClose(file);
    return err;
}

namespace {

// "[ticks] Loc:%5d, Err:%5d (text)"
Report parse_line(const std::string& line)
{
    Report r{};
    unsigned long ticks = 0, loc = 0, err = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "[%lu] Loc:%lu, Err:%lu%n", &ticks, &loc, &err, &used) < 3)
        ADD_FAILURE() << "not a report: " << line;
    r.loc = static_cast<uint32_t>(loc);
    r.err = static_cast<uint32_t>(err);
    const std::string rest = line.substr(static_cast<size_t>(used));
    if (rest.size() >= 3)
        r.text = rest.substr(2, rest.size() - 3);
    return r;
}

} // namespace

std::vector<Report> reports()
{
    std::vector<Report> out;
    for (const auto& [key, value] : vadiru_test::ini_section("Vexoplay.log", "Log"))
        if (key != "LastLine" && value.find("Loc:") != std::string::npos)
            out.push_back(parse_line(value));
    return out;
}

std::vector<uint32_t> report_locations()
{
    std::vector<uint32_t> locs;
    for (const Report& r : reports())
        locs.push_back(r.loc);
    return locs;
}

Report last_report()
{
    const auto all = reports();
    return all.empty() ? Report{} : all.back();
}

std::vector<std::string> debug_lines()
{
    std::vector<std::string> lines;
    for (const auto& [key, value] : vadiru_test::ini_section("Quillo_DEBUG.log", "Log"))
        if (key != "LastLine" && value != "Kadex vaDiru Started")
            lines.push_back(value);
    return lines;
}

} // namespace media_test
