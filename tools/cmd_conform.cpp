// vadiru conform IN.avi OUT.avi [--wav OUT.wav]: a board-ready copy of a
// Motion-JPEG AVI made by another tool.
#include "tools/arguments.h"
#include "tools/avi_conform.h"
#include "tools/commands.h"
#include "tools/progress_line.h"

#include "tools/tool_os.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* usage = "usage: vadiru conform IN.avi OUT.avi [--wav OUT.wav]\n";

int bad_usage(const std::string& why)
{
    std::fprintf(stderr, "vadiru conform: %s\n%s", why.c_str(), usage);
    return 1;
}

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) || a == b;
}

} // namespace

int cmd_conform(int argc, char** argv)
{
    conform_request r;
    std::vector<std::string> files;
    argument_list args(argc, argv);
    while (args.next()) {
        const std::string arg = args.current();
        if (args.is_option() && arg == "--wav") {
            const char* value = args.value();
            if (value == nullptr)
                return bad_usage("--wav needs a file name");
            r.wav = value;
        } else if (args.is_option()) {
            return bad_usage("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2)
        return bad_usage("give the clip to read and the file to write");
    r.in = files[0];
    r.out = files[1];
    if (same_file(r.in, r.out) || (!r.wav.empty() && (same_file(r.in, r.wav) || same_file(r.out, r.wav))))
        return bad_usage("the files read and written must differ");
    progress_line line(stderr, tool_os::stdout_is_terminal());
    r.progress = [&](uint32_t done, uint32_t total) {
        if (done % 25 == 0 || done == total)
            line.update("conform: frame " + std::to_string(done) + " of " + std::to_string(total));
    };
    conform_result c;
    std::string error;
    const bool ok = conform_clip(r, &c, &error);
    line.clear();
    if (!ok) {
        std::fprintf(stderr, "vadiru conform: %s: %s\n", r.in.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s: %lu frames of %lu x %lu at %lu us, ", r.out.c_str(), static_cast<unsigned long>(c.frames),
                static_cast<unsigned long>(c.width), static_cast<unsigned long>(c.height),
                static_cast<unsigned long>(c.micro_sec_per_frame));
    if (c.sample_rate == 0)
        std::printf("no sound\n");
    else
        std::printf("%.2f s of sound at %lu Hz%s%s\n", double(c.sound_samples) / c.sample_rate,
                    static_cast<unsigned long>(c.sample_rate), r.wav.empty() ? "" : " in ", r.wav.c_str());
    return 0;
}
