// vaDiru.dll as a host loads it: the entry point attaches the process, the
// exports answer under their plain names, the board's DLL is found by name.
#include "support/vadiru_test.h"

#include <filesystem>

namespace {

TEST(Dll, AHostLinkedToTheImportLibraryRuns)
{
    vadiru_test::isolate();
    const auto host = std::filesystem::path(plat::executable_path()).parent_path() / "win32_dll_host.exe";
    EXPECT_EQ(plat::process_run({host.string()}), 0) << "the number of the check that failed";
    // Attaching read the configuration of this test case and completed it.
    EXPECT_EQ(vadiru_test::ini_value("Kadex.ini", "vaDiru", "DefaultAVICacheSize"), "4");
}

} // namespace
