#include "board/sim/faults.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

namespace kdxsim {
namespace {

constexpr std::array<std::string_view, 58> board_functions = {
    "kdx_Initialize", "kdx_GoodBye",
    "kdx_PrepareBuffer", "kdx_UnprepareBuffer", "kdx_UpdateBuffer", "kdx_UpdateAudioBuffer",
    "kdx_GetVideoStandard", "kdx_SetVideoStandard", "kdx_GetVideoDimension", "kdx_GetVideoOutputRect",
    "kdx_SetVideoOutputRect", "kdx_GetMicroSecPerFrame", "kdx_GetSetInput", "kdx_BlockRenderer",
    "kdx_Decoder_Open", "kdx_Decoder_Init", "kdx_Decoder_PrepareCache", "kdx_Decoder_UnprepareCache",
    "kdx_Decoder_AddBuffer", "kdx_Decoder_StreamStart", "kdx_Decoder_StreamStop", "kdx_Decoder_StreamReset",
    "kdx_Decoder_StillPlaying", "kdx_Decoder_GetDroppedFrames", "kdx_Decoder_Fini", "kdx_Decoder_Close",
    "kdx_Encoder_Open", "kdx_Encoder_Init", "kdx_Encoder_AddBuffer", "kdx_Encoder_StreamStart",
    "kdx_Encoder_StreamStop", "kdx_Encoder_StreamReset", "kdx_Encoder_Fini", "kdx_Encoder_Close",
    "kdx_AudioPlay_Open", "kdx_AudioPlay_Prepare", "kdx_AudioPlay_Unprepare", "kdx_AudioPlay_Begin",
    "kdx_AudioPlay_AddBuffer", "kdx_AudioPlay_Start", "kdx_AudioPlay_Stop", "kdx_AudioPlay_Reset",
    "kdx_AudioPlay_End", "kdx_AudioPlay_Close",
    "kdx_AudioCap_Prepare", "kdx_AudioCap_Unprepare", "kdx_AudioCap_Begin", "kdx_AudioCap_AddBuffer",
    "kdx_AudioCap_Start", "kdx_AudioCap_Stop", "kdx_AudioCap_Reset", "kdx_AudioCap_End",
    "ovlBegin", "ovlVideoRect", "ovlVideoSystem", "ovlWindowUpdate", "ovlStreaming", "ovlEnd"};

// One "function:N" or "function:N+" item.
std::string parse_rule(const std::string& item, fault_rule& rule)
{
    size_t colon = item.rfind(':');
    if (colon == std::string::npos)
        return "item \"" + item + "\" is not function:N or function:N+";
    rule.function = item.substr(0, colon);
    std::string count = item.substr(colon + 1);
    rule.from_then_on = !count.empty() && count.back() == '+';
    if (rule.from_then_on)
        count.pop_back();
    if (!is_board_function(rule.function))
        return "item \"" + item + "\" names no driver or overlay function";
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(count) == 0)
        return "item \"" + item + "\" has no call number from 1 up";
    rule.nth = uint32_t(std::stoul(count));
    return {};
}

} // namespace

bool is_board_function(const std::string& name)
{
    return std::find(board_functions.begin(), board_functions.end(), name) != board_functions.end();
}

std::string parse_fault_list(const std::string& text, std::vector<fault_rule>& rules)
{
    rules.clear();
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item.empty())
            continue;
        fault_rule rule;
        std::string problem = parse_rule(item, rule);
        if (!problem.empty())
            return problem;
        rules.push_back(rule);
    }
    return {};
}

void fault_table::set_rules(std::vector<fault_rule> rules)
{
    rules_ = std::move(rules);
    calls_.clear();
}

bool fault_table::should_fail(const char* function)
{
    if (rules_.empty())
        return false;
    uint32_t call = ++calls_[function];
    return std::any_of(rules_.begin(), rules_.end(), [&](const fault_rule& rule) {
        return rule.function == function && (call == rule.nth || (rule.from_then_on && call > rule.nth));
    });
}

} // namespace kdxsim
