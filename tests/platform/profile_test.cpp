// The INI store: the table of cases, read-modify-write steps, and several
// processes writing one log.
#include "platform/profile_cases.h"
#include "support/vadiru_test.h"

#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr const char* case_file = "Case.ini";

// Nonblank lines of the file, without line ends and surrounding blanks.
std::vector<std::string> file_lines(const char* file)
{
    std::ifstream in(vadiru_test::profile_file(file), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos)
            lines.push_back(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    }
    return lines;
}

void run_step(const profile_table::op& step, size_t index)
{
    SCOPED_TRACE("step " + std::to_string(index));
    using kind = profile_table::op::kind;
    switch (step.what) {
    case kind::write:
        EXPECT_TRUE(plat::profile_write_string(case_file, step.section, step.key, step.value));
        break;
    case kind::get_int:
        EXPECT_EQ(plat::profile_get_int(case_file, step.section, step.key, step.int_default), step.expected_int);
        break;
    case kind::get_string: {
        std::vector<char> out(step.buffer_size, 'X');
        const size_t length = plat::profile_get_string(case_file, step.section, step.key, step.value, out.data(), out.size());
        EXPECT_STREQ(out.data(), step.expected_string);
        EXPECT_EQ(length, std::string(step.expected_string).size());
        break;
    }
    }
}

class ProfileCase : public ::testing::TestWithParam<profile_table::profile_case> {
protected:
    void SetUp() override { vadiru_test::isolate(); }
};

TEST_P(ProfileCase, Holds)
{
    const profile_table::profile_case& c = GetParam();
    if (c.initial != nullptr)
        vadiru_test::write_profile_file(case_file, c.initial);
    for (size_t i = 0; i < c.steps.size(); ++i)
        run_step(c.steps[i], i);
    if (!c.expected_lines.empty()) {
        EXPECT_EQ(file_lines(case_file), std::vector<std::string>(c.expected_lines.begin(), c.expected_lines.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileCase, ::testing::ValuesIn(profile_table::cases()),
                         [](const auto& test) { return std::string(test.param.name); });

constexpr int writers = 4;
constexpr int lines_per_writer = 40;

// Writes its own numbered keys into the shared log, each a separate write.
VADIRU_TEST_CHILD(append_lines)
{
    const std::string writer = args.at(0);
    for (int n = 0; n < lines_per_writer; ++n) {
        const std::string key = writer + "_" + std::to_string(n);
        if (!plat::profile_write_string("Shared.log", "Log", key.c_str(), "line"))
            return 1;
    }
    return 0;
}

TEST(ProfileWriters, SeveralProcessesLoseNoLine)
{
    vadiru_test::isolate();
    std::vector<int> results(writers, -1);
    std::vector<std::thread> children;
    for (int w = 0; w < writers; ++w)
        children.emplace_back([&results, w] { results[w] = vadiru_test::run_child("append_lines", {"w" + std::to_string(w)}); });
    for (std::thread& child : children)
        child.join();
    EXPECT_EQ(results, std::vector<int>(writers, 0));

    std::set<std::string> keys;
    for (const auto& entry : vadiru_test::ini_section("Shared.log", "Log"))
        keys.insert(entry.first);
    EXPECT_EQ(keys.size(), static_cast<size_t>(writers * lines_per_writer));
}

// Within one update the editor reads what it has written, and a null value
// deletes.
TEST(ProfileUpdate, ReadsItsOwnWritesAndDeletes)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file(case_file, "[Log]\nLastLine=41\n041=old\n");
    uint32_t before = 0, after = 0;
    ASSERT_TRUE(plat::profile_update(case_file, [&](plat::profile_editor& ini) {
        before = ini.get_int("Log", "LastLine", 0);
        EXPECT_TRUE(ini.write_string("Log", "LastLine", "42"));
        EXPECT_TRUE(ini.write_string("Log", "042", "new"));
        EXPECT_TRUE(ini.write_string("Log", "041", nullptr));
        after = ini.get_int("log", "lastline", 0);
    }));
    EXPECT_EQ(before, 41u);
    EXPECT_EQ(after, 42u);
    EXPECT_EQ(file_lines(case_file), (std::vector<std::string>{"[Log]", "LastLine=42", "042=new"}));
}

constexpr int increments = 25;

// Adds 1 to a counter in one read-modify-write step, again and again.
VADIRU_TEST_CHILD(count_up)
{
    for (int n = 0; n < increments; ++n) {
        bool wrote = false;
        const bool updated = plat::profile_update("Shared.log", [&wrote](plat::profile_editor& ini) {
            const uint32_t count = ini.get_int("Log", "Count", 0);
            wrote = ini.write_string("Log", "Count", std::to_string(count + 1).c_str());
        });
        if (!updated || !wrote)
            return 1;
    }
    return 0;
}

// No process's update comes between another's read and its write.
TEST(ProfileWriters, ReadModifyWriteStepsNeverInterleave)
{
    vadiru_test::isolate();
    std::vector<int> results(writers, -1);
    std::vector<std::thread> children;
    for (int w = 0; w < writers; ++w)
        children.emplace_back([&results, w] { results[w] = vadiru_test::run_child("count_up"); });
    for (std::thread& child : children)
        child.join();
    EXPECT_EQ(results, std::vector<int>(writers, 0));
    EXPECT_EQ(vadiru_test::ini_value("Shared.log", "Log", "Count"), std::to_string(writers * increments));
}

} // namespace
