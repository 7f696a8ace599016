#include "support/vadiru_test.h"
#include "support/child_state.h"

#include "platform/platform.h"

#include <cstring>
#include <map>
#include <string>

namespace vadiru_test {
namespace {

constexpr const char* child_flag = "--vadiru-child";

std::map<std::string, child_fn>& children()
{
    static std::map<std::string, child_fn> registry;
    return registry;
}

bool is_child = false;

} // namespace

bool in_child_process() { return is_child; }
void mark_child_process() { is_child = true; }

bool register_child(const char* name, child_fn fn)
{
    return children().emplace(name, fn).second;
}

int run_child(const char* name, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{plat::executable_path(), child_flag, name};
    argv.insert(argv.end(), args.begin(), args.end());
    return plat::process_run(argv);
}

int test_main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], child_flag) == 0) {
        const auto found = children().find(argv[2]);
        if (found == children().end())
            return 127;
        mark_child_process();
        return found->second(std::vector<std::string>(argv + 3, argv + argc));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace vadiru_test
