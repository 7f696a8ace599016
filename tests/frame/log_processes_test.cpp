// Several processes writing the two logs at once: every line of every
// process is kept, numbered once, in the order the file's lock gave them.
#include "frame/errors.h"
#include "frame/state.h"
#include "support/vadiru_test.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int processes = 8;
constexpr int reports = 20;
constexpr int start_lines = 3; // of every attach, in the error log
constexpr int child_failed = 200;

// Waits until every process has attached, so that they report at once. Each
// leaves a mark that stays: the attach count itself falls again as soon as
// the quick ones detach, and a slow process could then wait for ever.
bool all_attached(const std::string& name)
{
    const std::string marks = vadiru_test::scratch_dir("attached");
    std::ofstream(marks + "/" + name).put('1');
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const auto entries = std::distance(std::filesystem::directory_iterator(marks), {});
        if (entries >= processes)
            return true;
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        plat::sleep_ms(2);
    }
}

// args[0]: the process's number. Reports and writes debug lines "p<n>-<i>".
VADIRU_TEST_CHILD(report_lines)
{
    const std::string name = "p" + args.at(0);
    vadiru_process_attach(nullptr);
    if (dwAttachStatus != attach_ok || !all_attached(name))
        return child_failed;
    for (int i = 0; i < reports; ++i) {
        ReportErrorF(9, 117, "%s-%d", name.c_str(), i);
        DebugLog("%s-%d", name.c_str(), i);
    }
    vadiru_process_detach();
    return 0;
}

// Line number by the line's "p<n>-<i>" part; every key but "LastLine" must
// be a number and a start line or such a line.
std::map<std::string, int> numbered_lines(const char* file, const std::regex& report, const std::regex& start)
{
    std::map<std::string, int> lines;
    for (const auto& [key, value] : vadiru_test::ini_section(file, "Log")) {
        if (key == "LastLine")
            continue;
        std::smatch m;
        if (std::regex_match(value, m, report))
            EXPECT_TRUE(lines.emplace(m[1].str(), std::stoi(key)).second) << key << ": " << value;
        else
            EXPECT_TRUE(std::regex_match(value, start)) << key << ": " << value;
    }
    return lines;
}

// Each process's lines are all there, and in the order it wrote them.
void expect_every_report(const std::map<std::string, int>& lines)
{
    for (int p = 0; p < processes; ++p) {
        int previous = 0;
        for (int i = 0; i < reports; ++i) {
            const std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
            const auto found = lines.find(name);
            ASSERT_NE(found, lines.end()) << name << " is lost";
            EXPECT_GT(found->second, previous) << name;
            previous = found->second;
        }
    }
}

TEST(LogProcesses, EveryLineOfEveryProcessIsKept)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nLogFile=1\nDebugLogFile=1\n");
    std::vector<int> results(processes, -1);
    std::vector<std::thread> starters;
    for (int p = 0; p < processes; ++p)
        starters.emplace_back([&results, p] { results[p] = vadiru_test::run_child("report_lines", {std::to_string(p)}); });
    for (std::thread& t : starters)
        t.join();
    ASSERT_EQ(results, std::vector<int>(processes, 0));

    const int error_lines = processes * (start_lines + reports);
    ASSERT_LE(error_lines, 200); // all within the window
    EXPECT_EQ(vadiru_test::ini_value("Vexoplay.log", "Log", "LastLine"), std::to_string(error_lines));
    const auto errors = numbered_lines("Vexoplay.log", std::regex(R"(\[ *\d+\] Loc:    9, Err:  117 \((p\d-\d+)\))"),
                                       std::regex(R"(\[ *\d+\] .*)"));
    EXPECT_EQ(vadiru_test::ini_section("Vexoplay.log", "Log").size(), static_cast<size_t>(1 + error_lines));
    expect_every_report(errors);

    const int debug_lines = processes * (1 + reports);
    EXPECT_EQ(vadiru_test::ini_value("Quillo_DEBUG.log", "Log", "LastLine"), "00" + std::to_string(debug_lines));
    const auto debug = numbered_lines("Quillo_DEBUG.log", std::regex(R"((p\d-\d+))"), std::regex("Kadex vaDiru Started"));
    EXPECT_EQ(vadiru_test::ini_section("Quillo_DEBUG.log", "Log").size(), static_cast<size_t>(1 + debug_lines));
    expect_every_report(debug);
}

} // namespace
