// The error log "Vexoplay.log": numbered lines in INI format, a window of the
// 200 newest, numbering continued across runs, reports never mixed.
#include "frame/errors.h"
#include "media/file_report.h"
#include "support/vadiru_test.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using vadiru_test::ini_section;
using vadiru_test::ini_value;

std::string log_line(const std::string& key)
{
    return ini_value("Vexoplay.log", "Log", key.c_str()).value_or("<absent>");
}

// The line without its "[   ticks] " prefix.
std::string log_text(const std::string& key)
{
    const std::string line = log_line(key);
    const auto end = line.find("] ");
    return line.front() == '[' && end != std::string::npos ? line.substr(end + 2) : "<no tick prefix> " + line;
}

std::string last_line()
{
    return ini_value("Vexoplay.log", "Log", "LastLine").value_or("<absent>");
}

class ErrorLog : public vadiru_test::AttachedTest {
protected:
    void before_attach() override
    {
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nLogFile=1\n");
        if (!existing_log.empty())
            vadiru_test::write_profile_file("Vexoplay.log", existing_log);
    }
    std::string existing_log;
};

TEST_F(ErrorLog, AttachWritesTheThreeStartLines)
{
    EXPECT_EQ(last_line(), "003");
    EXPECT_TRUE(std::regex_match(log_line("001"), std::regex(R"(\[ {0,7}\d{1,10}\] Start \(Ver\. 2\.0030\) -{66})")))
        << log_line("001");
    EXPECT_TRUE(std::regex_match(log_text("002"), std::regex(R"((Linux|WinNT|Win95|Win\?\?) \d+\.\d+ Build 0x[0-9a-f]{8})")))
        << log_line("002");
    EXPECT_EQ(log_text("003"), "1:4194304 2:1536000 3:65536 4:262144 5:128 6:15 7:0 8:1 9:0 10:0 11:1 12:1 13:1");
}

struct LineCase {
    uint32_t loc, err;
    const char* text;
    const char* logged;
};

TEST_F(ErrorLog, LinesTakeTheirFormFromLocErrAndText)
{
    const LineCase cases[] = {
        {7, 300, "abc", "Loc:    7, Err:  300 (abc)"},
        {7, 300, nullptr, "Loc:    7, Err:  300"},
        {0, 0, "plain", "plain"},
        {0, 0, nullptr, "Loc:    0, Err:    0"},
        {0, 5, "x", "Loc:    0, Err:    5 (x)"},
        {123456, 10001, nullptr, "Loc:123456, Err:10001"},
        // A newline would start a bogus INI key.
        {9, 100, "a\nb=c", "Loc:    9, Err:  100 (a b=c)"},
    };
    uint32_t line = 3;
    for (const LineCase& c : cases) {
        ReportError(c.loc, c.err, c.text);
        char key[8];
        std::snprintf(key, sizeof key, "%03u", ++line);
        EXPECT_EQ(log_text(key), c.logged);
    }
    EXPECT_EQ(ini_section("Vexoplay.log", "Log").size(), 1 + line);
}

TEST_F(ErrorLog, LongLinesAreCutAt251Characters)
{
    ReportError(1, 1, std::string(400, 'x').c_str());
    EXPECT_EQ(log_line("004").size(), 251u);
}

TEST_F(ErrorLog, KeepsTheNewest200Lines)
{
    for (int i = 4; i <= 250; ++i)
        ReportError(static_cast<uint32_t>(i), 1, nullptr);
    std::set<std::string> keys;
    for (const auto& [key, value] : ini_section("Vexoplay.log", "Log"))
        keys.insert(key);
    std::set<std::string> expected{"LastLine"};
    for (int i = 51; i <= 250; ++i)
        expected.insert(std::to_string(i).insert(0, i < 100 ? "0" : ""));
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(last_line(), "250");
    EXPECT_EQ(log_text("051"), "Loc:   51, Err:    1");
}

class ErrorLogAt998 : public ErrorLog {
    void before_attach() override
    {
        existing_log = "[Log]\nLastLine=998\n";
        ErrorLog::before_attach();
    }
};

TEST_F(ErrorLogAt998, ContinuesTheNumberingWithFourDigitKeysFrom1000)
{
    EXPECT_EQ(last_line(), "1001");
    EXPECT_TRUE(log_text("999").starts_with("Start (Ver. 2.0030)")) << log_line("999");
    EXPECT_NE(log_line("1000"), "<absent>");
    EXPECT_NE(log_line("1001"), "<absent>");
}

TEST_F(ErrorLog, NumberingContinuesAfterARestart)
{
    ReportError(1, 2, nullptr);
    vadiru_process_detach();
    vadiru_process_attach(nullptr);
    EXPECT_EQ(last_line(), "007");
    EXPECT_EQ(log_text("004"), "Loc:    1, Err:    2");
    EXPECT_TRUE(log_text("005").starts_with("Start (Ver. 2.0030)")) << log_line("005");
}

// A failed log write costs the log line, never the report.
TEST_F(ErrorLog, AReportCountsWhenTheLogCannotBeWritten)
{
    const std::string blocker = vadiru_test::scratch_dir() + "/not-a-directory";
    std::ofstream(blocker) << "x";
    ASSERT_TRUE(plat::env_set("VADIRU_PROFILE_DIR", (blocker + "/profile").c_str()));
    ReportError(42, 117, "lost line");
    EXPECT_EQ(LastErrorCode(), 117u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 42u);
}

// Four threads report at once: every line is whole, numbered once, and its
// numbers belong to its text.
TEST_F(ErrorLog, ConcurrentReportsDoNotMix)
{
    constexpr int threads = 4, reports = 30;
    std::vector<std::thread> reporters;
    for (int t = 0; t < threads; ++t) {
        reporters.emplace_back([t] {
            for (int i = 0; i < reports; ++i)
                ReportErrorF(static_cast<uint32_t>(100 + t), static_cast<uint32_t>(t), "t%d-%d", t, i);
        });
    }
    for (std::thread& r : reporters)
        r.join();

    EXPECT_EQ(last_line(), std::to_string(3 + threads * reports));
    std::set<std::string> seen;
    const std::regex form(R"(Loc:  10(\d), Err:    (\d) \(t(\d)-(\d+)\))");
    for (int line = 4; line <= 3 + threads * reports; ++line) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", line);
        const std::string text = log_text(key);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, form)) << key << ": " << text;
        EXPECT_EQ(m[1], m[3]);
        EXPECT_EQ(m[2], m[3]);
        EXPECT_TRUE(seen.insert(m[3].str() + "-" + m[4].str()).second) << text;
    }
}

// The failure thread t reports: a short read of its own file.
struct FileFailure {
    explicit FileFailure(uint32_t t) : loc(200 + t), os_error(10 + t), requested(1000 + t), obtained(t)
    {
        std::snprintf(file.szName, sizeof file.szName, "clip-%u.avi", t);
        file.dwOSError = os_error;
    }
    MediaFile file{};
    uint32_t loc, os_error, requested, obtained;
};

// What is wrong with a snapshot that should be one FileFailure whole.
std::string mixed_snapshot(const ErrorInfoEx& info, const std::string& name)
{
    const FileFailure f(info.dwLocation - 200);
    if (info.dwError == VADIRU_ERR_FILE_READ && info.dwDetail == f.os_error && info.dwInfo2 == f.requested &&
        info.dwInfo3 == f.obtained && info.dwInfo1 == reinterpret_cast<uintptr_t>(szErrorFile) && name == f.file.szName)
        return {};
    return "Loc " + std::to_string(info.dwLocation) + ", detail " + std::to_string(info.dwDetail) + ", bytes " +
           std::to_string(info.dwInfo3) + " of " + std::to_string(info.dwInfo2) + ", file " + name;
}

// Threads report their own file's failure again and again and take a
// snapshot after each: every snapshot and every log line is one report whole,
// and each report's helper returns the code it reported.
TEST_F(ErrorLog, ConcurrentFileReportsStayWhole)
{
    constexpr uint32_t threads = 4, reports = 40;
    std::vector<std::vector<std::string>> problems(threads);
    std::vector<std::thread> reporters;
    for (uint32_t t = 0; t < threads; ++t) {
        reporters.emplace_back([t, &problems] {
            const FileFailure f(t);
            for (uint32_t i = 0; i < reports; ++i) {
                if (ReportReadFailure(f.loc, f.file, f.requested, f.obtained) != VADIRU_ERR_FILE_READ)
                    problems[t].push_back("the helper returned another code");
                std::string name;
                const ErrorInfoEx info = ErrorSnapshot(&name);
                if (const std::string mixed = mixed_snapshot(info, name); !mixed.empty())
                    problems[t].push_back(mixed);
            }
        });
    }
    for (std::thread& r : reporters)
        r.join();
    for (uint32_t t = 0; t < threads; ++t)
        EXPECT_EQ(problems[t], std::vector<std::string>{}) << "thread " << t;

    const std::regex form(R"(Loc:  20(\d), Err:  102 \(1(\d), 100(\d), (\d)\))");
    for (uint32_t line = 4; line <= 3 + threads * reports; ++line) {
        char key[8];
        std::snprintf(key, sizeof key, "%03u", line);
        const std::string text = log_text(key);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, form)) << key << ": " << text;
        EXPECT_TRUE(m[1] == m[2] && m[1] == m[3] && m[1] == m[4]) << key << ": " << text;
    }
}

// Details are set only by the reports that carry them, and stay for the
// reports after.
TEST_F(ErrorLog, DetailsStayUntilAReportCarriesNew)
{
    ReportError(ErrorReport(5, 114).detail(3).info(2, 640).info(3, 7).info(4, 480));
    ReportError(6, 300, nullptr);
    ErrorInfoEx info = ErrorSnapshot();
    EXPECT_EQ(info.dwLocation, 6u);
    EXPECT_EQ(info.dwError, 300u);
    EXPECT_EQ(info.dwDetail, 3u);
    EXPECT_EQ(info.dwInfo2, 640u);
    EXPECT_EQ(info.dwInfo3, 7u);
    EXPECT_EQ(info.dwInfo4, 480u);

    EXPECT_EQ(ReportError(ErrorReport(7, 100).file("a.avi", 2).text("2")), 100u);
    std::string name;
    info = ErrorSnapshot(&name);
    EXPECT_EQ(name, "a.avi");
    EXPECT_EQ(info.dwDetail, 2u);
    EXPECT_EQ(info.dwInfo1, reinterpret_cast<uintptr_t>(szErrorFile));
    EXPECT_EQ(info.dwInfo2, 640u); // not this report's to change
    EXPECT_EQ(log_text("006"), "Loc:    7, Err:  100 (2)");
}

class NoErrorLog : public vadiru_test::AttachedTest {};

TEST_F(NoErrorLog, TouchesNoFileButKeepsTheLastError)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ReportError(9, 117, "not logged");
    uint32_t error = 0;
    EXPECT_EQ(zkAVIPlay_GetError(1, &error), 1u);
    EXPECT_EQ(error, 117u);
    EXPECT_FALSE(vadiru_test::profile_file_exists("Vexoplay.log"));
    EXPECT_FALSE(vadiru_test::profile_file_exists("Quillo_DEBUG.log"));
    zkAVIPlay_GoodBye(1);
}

} // namespace
