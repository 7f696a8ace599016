// vadiru repair FILE... [--in-place]: mends capture files cut by a kill or a
// power loss, beside the original or in its place.
#include "tools/arguments.h"
#include "tools/avi_repair.h"
#include "tools/commands.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* usage = "usage: vadiru repair FILE... [--in-place]\n";

// FILE.avi -> FILE.repaired.avi
std::string beside(const std::string& path)
{
    std::filesystem::path p(path);
    const std::string ext = p.extension().string();
    p.replace_extension();
    return p.string() + ".repaired" + (ext.empty() ? ".avi" : ext);
}

void report(const std::string& path, const std::string& out, const repair_result& r)
{
    const double seconds = r.sample_rate ? double(r.sound_bytes) / (4.0 * r.sample_rate) : 0.0;
    std::printf("%s: %lu frames (%lu dropped), %.2f s of sound in %lu chunks recovered, %llu bytes after them dropped -> %s\n",
                path.c_str(), static_cast<unsigned long>(r.frames), static_cast<unsigned long>(r.dropped), seconds,
                static_cast<unsigned long>(r.sound_chunks), static_cast<unsigned long long>(r.cut_bytes), out.c_str());
}

// The copy is written whole first; only then does it take the original's place.
bool repair_one(const std::string& path, bool in_place)
{
    const std::string out = in_place ? path + ".repairing" : beside(path);
    repair_result r;
    std::string error;
    if (!repair_capture_file(path, out, &r, &error)) {
        std::filesystem::remove(out);
        std::fprintf(stderr, "vadiru repair: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (in_place) {
        std::error_code ec;
        std::filesystem::rename(out, path, ec);
        if (ec) {
            std::fprintf(stderr, "vadiru repair: %s: the repaired copy %s could not replace it: %s\n", path.c_str(),
                         out.c_str(), ec.message().c_str());
            return false;
        }
    }
    report(path, in_place ? path : out, r);
    return true;
}

} // namespace

int cmd_repair(int argc, char** argv)
{
    bool in_place = false;
    std::vector<std::string> files;
    argument_list args(argc, argv);
    while (args.next()) {
        const std::string arg = args.current();
        if (args.is_option() && arg == "--in-place")
            in_place = true;
        else if (args.is_option()) {
            std::fprintf(stderr, "vadiru repair: unknown option '%s'\n%s", arg.c_str(), usage);
            return 1;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "vadiru repair: no file given\n%s", usage);
        return 1;
    }
    bool all = true;
    for (const std::string& f : files)
        all = repair_one(f, in_place) && all;
    return all ? 0 : 1;
}
