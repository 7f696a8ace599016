// The private-profile (INI) semantics as one table of cases, run against the
// platform's profile functions. The same table is meant for both backends, so
// it states observable results: values read back, and the file's nonblank
// lines with line ends and surrounding blanks removed.
//
// Windows is the reference: the Windows build runs this table against the
// system's own functions. Integer reading follows it: an empty value (also
// "") reads as the default; only lower-case "0x", "0o", "0b" prefixes count.
// Formatting details the table takes for granted:
// - rewriting a key keeps the spelling of the name already in the file;
// - a new key goes behind the last nonblank line of its section, a new
//   section at the end of the file;
// - no blank line is written before a new section (blank lines are not
//   compared anyway).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace profile_table {

struct op {
    enum class kind { write, get_string, get_int };
    kind what;
    const char* section;
    const char* key;   // write: nullptr deletes the whole section
    const char* value; // write: nullptr deletes the key; get_string: the default
    int32_t int_default = 0;
    const char* expected_string = nullptr;
    uint32_t expected_int = 0;
    size_t buffer_size = 256; // get_string
};

inline op write(const char* section, const char* key, const char* value)
{
    return {op::kind::write, section, key, value};
}

inline op get_string(const char* section, const char* key, const char* fallback, const char* expected, size_t buffer = 256)
{
    return {op::kind::get_string, section, key, fallback, 0, expected, 0, buffer};
}

inline op get_int(const char* section, const char* key, int32_t fallback, uint32_t expected)
{
    return {op::kind::get_int, section, key, nullptr, fallback, nullptr, expected};
}

struct profile_case {
    const char* name;
    const char* initial; // the file before the steps; nullptr: no file
    std::vector<op> steps;
    std::vector<const char*> expected_lines; // empty: the file is not compared
};

// Names the case in test output instead of its bytes.
inline void PrintTo(const profile_case& c, std::ostream* out)
{
    *out << c.name;
}

inline const std::vector<profile_case>& cases()
{
    static const std::vector<profile_case> table = {
        {"MissingFileGivesDefaults",
         nullptr,
         {get_int("vaDiru", "LogFile", -1, 0xFFFFFFFFu), get_int("vaDiru", "CapBlockSize", 9999, 9999),
          get_string("vaDiru", "InfoBoxParameter", "none", "none")},
         {}},
        {"FirstWriteCreatesFileAndSection",
         nullptr,
         {write("vaDiru", "DefaultAVICacheSize", "4"), write("vaDiru", "DefaultWAVCacheSize", "1500"),
          get_int("vaDiru", "DefaultAVICacheSize", 0, 4)},
         {"[vaDiru]", "DefaultAVICacheSize=4", "DefaultWAVCacheSize=1500"}},
        {"NamesCompareWithoutCase",
         "[VaDiRu]\nLogFile=1\n",
         {get_int("vadiru", "LOGFILE", -1, 1), write("VADIRU", "logfile", "0"), get_int("vaDiru", "LogFile", -1, 0)},
         {"[VaDiRu]", "LogFile=0"}},
        {"KeyOrderKeptNewKeyEndsItsSection",
         "[a]\nx=1\ny=2\n\n[b]\nz=3\n",
         {write("a", "w", "4"), write("a", "x", "9")},
         {"[a]", "x=9", "y=2", "w=4", "[b]", "z=3"}},
        {"NewSectionAtEndOfFile",
         "[a]\nx=1\n",
         {write("c", "k", "v"), get_string("c", "k", "", "v")},
         {"[a]", "x=1", "[c]", "k=v"}},
        {"NullValueDeletesKey",
         "[Log]\nLastLine=3\n001=one\n002=two\n003=three\n",
         {write("Log", "001", nullptr), get_string("Log", "001", "gone", "gone"), get_string("Log", "002", "", "two")},
         {"[Log]", "LastLine=3", "002=two", "003=three"}},
        {"DeletingAbsentKeyChangesNothing",
         "[a]\nx=1\n",
         {write("a", "nothere", nullptr), write("nosection", "x", nullptr)},
         {"[a]", "x=1"}},
        {"NullKeyDeletesSection",
         "[a]\nx=1\n[b]\ny=2\n",
         {write("a", nullptr, nullptr), get_int("a", "x", 7, 7), get_int("b", "y", 0, 2)},
         {"[b]", "y=2"}},
        {"SameKeyInTwoSections",
         "[a]\nk=1\n[b]\nk=2\n",
         {get_int("b", "k", 0, 2), write("b", "k", "3"), get_int("a", "k", 0, 1), get_int("b", "k", 0, 3)},
         {"[a]", "k=1", "[b]", "k=3"}},
        {"ValuesStrippedOfBlanksAndQuotes",
         "[a]\nplain =   spaced value   \ndq=\"quoted value\"\nsq='single'\nhalf=\"open\nmixed=\"x'\n",
         {get_string("a", "plain", "", "spaced value"), get_string("a", "dq", "", "quoted value"),
          get_string("a", "sq", "", "single"), get_string("a", "half", "", "\"open"),
          get_string("a", "mixed", "", "\"x'")},
         {}},
        {"ValueMayHoldEquals",
         nullptr,
         {write("a", "k", "x=y"), get_string("a", "k", "", "x=y")},
         {}},
        {"StringTruncatedToBuffer",
         "[a]\nk=abcdef\n",
         {get_string("a", "k", "", "abc", 4), get_string("a", "k", "", "abcdef", 7)},
         {}},
        {"DefaultLosesTrailingBlanks",
         nullptr,
         {get_string("a", "k", "def  ", "def")},
         {}},
        {"IntegerReading",
         "[n]\nplain=42\nlead=   17\nneg=-1\nplus=+7\nhex=0x1F\nupper=0X10\nstop=12abc\nword=abc\nfrac=1.5\nempty=\nquoted=\"5\"\n"
         "noquote=\"\"\nbin=0b101\noct=0o17\noctstop=0o19\n",
         {get_int("n", "plain", 0, 42), get_int("n", "lead", 0, 17), get_int("n", "neg", 0, 0xFFFFFFFFu),
          get_int("n", "plus", 0, 7), get_int("n", "hex", 0, 31), get_int("n", "upper", 0, 0),
          get_int("n", "stop", 0, 12), get_int("n", "word", 99, 0), get_int("n", "frac", 0, 1),
          get_int("n", "empty", 99, 99), get_int("n", "quoted", 0, 5),
          get_int("n", "noquote", 99, 99), get_int("n", "bin", 0, 5), get_int("n", "oct", 0, 15),
          get_int("n", "octstop", 0, 1), get_int("n", "absent", -1, 0xFFFFFFFFu),
          get_int("n", "absent", 43981, 43981)},
         {}},
        {"WindowsLineEnds",
         "[a]\r\nx=1\r\n",
         {get_int("a", "x", 0, 1), write("a", "y", "2"), get_int("a", "y", 0, 2)},
         {"[a]", "x=1", "y=2"}},
        {"LastLineWithoutLineEnd",
         "[a]\nx=1",
         {write("a", "y", "2"), get_int("a", "x", 0, 1)},
         {"[a]", "x=1", "y=2"}},
        {"CommentsAndBlankLinesKept",
         "; written by hand\n\n[a]\n; the block size\nx=1\n\n[b]\ny=2\n",
         {write("a", "x", "2"), write("a", "z", "3")},
         {"; written by hand", "[a]", "; the block size", "x=2", "z=3", "[b]", "y=2"}},
    };
    return table;
}

} // namespace profile_table
