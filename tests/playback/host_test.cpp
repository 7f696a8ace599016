// The shared library as a host loads it, preparing and releasing a list.
#include "fixtures/avi_fixture.h"
#include "fixtures/riff_bytes.h"
#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <filesystem>

namespace {

TEST(Host, PreparesAndReleasesAListThroughTheSharedLibrary)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nNoScrubbingBuffer=0\n");
    std::vector<std::string> command{
        (std::filesystem::path(plat::executable_path()).parent_path() / PREPARE_HOST).string()};
    for (int i = 0; i < 3; ++i) {
        command.push_back(vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(i) + ".avi");
        fixtures::write_file(command.back(), fixtures::build_avi({}));
    }
    EXPECT_EQ(plat::process_run(command), 0) << "the number of the check that failed";
}

} // namespace
