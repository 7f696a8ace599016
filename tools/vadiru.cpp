// vadiru: plays, captures, inspects and makes clips through the library,
// which it links as any host does (libvaDiru.so, vaDiru.dll): loading it
// attaches the library to the process.
#include "tools/commands.h"
#include "tools/help.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

struct command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

constexpr command commands[] = {
    {"config", cmd_config, "where the configuration lives, and every setting in force"},
    {"mkclip", cmd_mkclip, "writes a Motion-JPEG test clip (AVI, optionally a WAV file)"},
    {"info", cmd_info, "what a clip holds, as the library reads it (--json for JSON)"},
    {"play", cmd_play, "plays clips back to back through the board (--list FILE; --window --info to watch)"},
    {"capture", cmd_capture, "captures from the simulated encoder into numbered AVI files"},
    {"repair", cmd_repair, "mends capture files cut by a kill or a power loss"},
    {"conform", cmd_conform, "writes a board-ready copy of a Motion-JPEG AVI made by another tool"},
};

void print_help(std::FILE* out)
{
    std::fprintf(out, "usage: vadiru COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const command& c : commands)
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "  %-10s %s\n", "help", "this list");
    std::fprintf(out, "\nvadiru COMMAND --help shows a command's options and examples; vadiru --version the version.\n");
}

const command* find_command(const char* name)
{
    for (const command& c : commands) {
        if (std::strcmp(c.name, name) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

// "--help" or "-h" among a command's options (before "--").
bool asks_for_help(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        print_help(stderr);
        return 1;
    }
    const std::string_view first = argv[1];
    if (first == "help" || first == "--help" || first == "-h") {
        print_help(stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("vadiru %s\n", VADIRU_VERSION);
        return 0;
    }
    const command* c = find_command(argv[1]);
    if (!c) {
        std::fprintf(stderr, "vadiru: unknown command '%s' (vadiru help lists them)\n", argv[1]);
        return 1;
    }
    if (asks_for_help(argc, argv)) {
        std::fputs(command_help(c->name).c_str(), stdout);
        return 0;
    }
    return c->run(argc - 1, argv + 1);
}
