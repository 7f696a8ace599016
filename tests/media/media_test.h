// What the media tests share: a library attached with both logs on, parsing
// of fixture bytes from memory, and the reports read back from the logs.
#pragma once

#include "fixtures/avi_fixture.h"
#include "fixtures/wav_fixture.h"
#include "media/play_list.h"
#include "support/vadiru_test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media_test {

// Attached, with the error log and the debug log written.
class LoggedTest : public vadiru_test::AttachedTest {
protected:
    void before_attach() override;
};

// Attached, Init and Open done: ready to add files.
class SessionTest : public LoggedTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the bytes into the scratch folder and returns the path.
    std::string file(const char* name, const fixtures::bytes& b);
    uint16_t caller_ = 0;
};

uint32_t parse_avi(const fixtures::bytes& b, PlayListEntry& entry, uint32_t flags = 0, PlayPos* start = nullptr,
                   PlayPos* end = nullptr);
uint32_t parse_wav(const fixtures::bytes& b, PlayListEntry& entry);

struct Report {
    uint32_t loc;
    uint32_t err;
    std::string text; // empty when the report had none
};
// Every report in the error log, oldest first.
std::vector<Report> reports();
// The locations of the reports.
std::vector<uint32_t> report_locations();
Report last_report();
// The debug log's lines after the start line, trailing blanks dropped.
std::vector<std::string> debug_lines();

// Test names from case names.
using CaseName = vadiru_test::named_case;

} // namespace media_test
