// The transport loops of transport_host, a host of its own in a separate
// process: a short run at the board's full speed (each Play after a stop
// refills and cues the list at the library's own pace, about 0.25 s). A long
// one takes VADIRU_TRANSPORT_ITERATIONS, VADIRU_TRANSPORT_DELAY_MS (0 to it
// between calls), VADIRU_TRANSPORT_SPEED (max or realtime) and
// VADIRU_TRANSPORT_SEED.
#include "fixtures/avi_fixture.h"
#include "fixtures/riff_bytes.h"
#include "platform/harness.h"
#include "support/vadiru_test.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

TEST(TransportHost, LoopsPauseStopPlayAndPositionWithEveryCallAnsweredAndNothingHeld)
{
    vadiru_test::isolate();
    vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\n");
    std::vector<std::string> command{
        (std::filesystem::path(plat::executable_path()).parent_path() / TRANSPORT_HOST).string(),
        setting("VADIRU_TRANSPORT_SPEED", "max"), setting("VADIRU_TRANSPORT_ITERATIONS", "20"),
        setting("VADIRU_TRANSPORT_DELAY_MS", "10"), setting("VADIRU_TRANSPORT_SEED", "17")};
    fixtures::avi_plan plan;
    plan.frames = 40;
    for (int i = 0; i < 2; ++i) {
        command.push_back(vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(i) + ".avi");
        fixtures::write_file(command.back(), fixtures::build_avi(plan));
    }
    EXPECT_EQ(plat::process_run(command), 0) << "the number of the check that failed";
}

} // namespace
