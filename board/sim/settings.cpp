#include "board/sim/settings.h"

#include "board/sim/faults.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace kdxsim {
namespace {

std::optional<uint32_t> parse_count(const std::string& text)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    uint64_t value = std::stoull(text);
    if (value > UINT32_MAX)
        return std::nullopt;
    return uint32_t(value);
}

std::string parse_speed(settings& s, const std::string& text)
{
    if (text == "realtime") {
        s.speed = {};
        return {};
    }
    if (text == "max") {
        s.speed = {true, 1};
        return {};
    }
    char* end = nullptr;
    double factor = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(factor) || factor <= 0)
        return "is not realtime, max or a positive factor";
    s.speed = {false, factor};
    return {};
}

std::string parse_stall(settings& s, const std::string& text)
{
    s.stall_after = parse_count(text);
    return s.stall_after ? "" : "is not a frame count";
}

std::string parse_drop(settings& s, const std::string& text)
{
    auto every = parse_count(text);
    if (!every)
        return "is not a frame count";
    s.drop_every = *every;
    return {};
}

std::string parse_decode(settings& s, const std::string& text)
{
    if (text != "0" && text != "1")
        return "is not 0 or 1";
    s.decode = text == "1";
    return {};
}

std::string parse_display(settings& s, const std::string& text)
{
    size_t x = text.find('x');
    auto width = parse_count(text.substr(0, x));
    auto height = x == std::string::npos ? std::nullopt : parse_count(text.substr(x + 1));
    if (!width || !height || *width == 0 || *height == 0)
        return "is not WIDTHxHEIGHT";
    s.display = display_size{*width, *height};
    return {};
}

std::string parse_encode(settings& s, const std::string& text)
{
    if (text != "each" && text != "once")
        return "is not each or once";
    s.encode_once = text == "once";
    return {};
}

std::string parse_frame_bytes(settings& s, const std::string& text)
{
    auto bytes = parse_count(text);
    if (!bytes)
        return "is not a byte count";
    s.frame_bytes = *bytes;
    return {};
}

std::string parse_fail(settings& s, const std::string& text) { return parse_fault_list(text, s.fail); }

std::string parse_trace_dir(settings& s, const std::string& text)
{
    s.trace_dir = text;
    return {};
}

struct setting_entry {
    std::function<std::string(settings&, const std::string&)> parse;
    std::function<void(settings&)> reset;
};

const std::map<std::string, setting_entry>& setting_table()
{
    static const std::map<std::string, setting_entry> table = {
        {"KDXSIM_SPEED", {parse_speed, [](settings& s) { s.speed = {}; }}},
        {"KDXSIM_TRACE_DIR", {parse_trace_dir, [](settings& s) { s.trace_dir.clear(); }}},
        {"KDXSIM_FAIL", {parse_fail, [](settings& s) { s.fail.clear(); }}},
        {"KDXSIM_STALL_AFTER", {parse_stall, [](settings& s) { s.stall_after.reset(); }}},
        {"KDXSIM_DROP_EVERY", {parse_drop, [](settings& s) { s.drop_every = 0; }}},
        {"KDXSIM_DECODE", {parse_decode, [](settings& s) { s.decode = false; }}},
        {"KDXSIM_DISPLAY", {parse_display, [](settings& s) { s.display.reset(); }}},
        {"KDXSIM_ENCODE", {parse_encode, [](settings& s) { s.encode_once.reset(); }}},
        {"KDXSIM_FRAME_BYTES", {parse_frame_bytes, [](settings& s) { s.frame_bytes = 0; }}},
    };
    return table;
}

} // namespace

bool encodes_once(const settings& s) { return s.encode_once.value_or(s.speed.max || s.speed.factor > 1); }

std::string apply_setting(settings& s, const std::string& name, const char* value)
{
    auto entry = setting_table().find(name);
    if (entry == setting_table().end())
        return "unknown setting " + name;
    if (!value) {
        entry->second.reset(s);
        return {};
    }
    std::string problem = entry->second.parse(s, value);
    if (problem.empty())
        return {};
    entry->second.reset(s);
    return name + "=" + value + " " + problem;
}

std::string load_environment(settings& s)
{
    for (const auto& [name, entry] : setting_table()) {
        const char* value = std::getenv(name.c_str());
        std::string problem = apply_setting(s, name, value);
        if (!problem.empty())
            return problem;
    }
    return {};
}

} // namespace kdxsim
