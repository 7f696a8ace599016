#include "board/sim/describe.h"

namespace kdxsim {
namespace {

std::string field(const char* name, uint64_t value) { return std::string(name) + "=" + std::to_string(value); }

} // namespace

std::string join_arguments(std::initializer_list<std::string> parts)
{
    std::string line;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!line.empty())
            line += ' ';
        line += part;
    }
    return line;
}

std::string describe_memory(const VideoBufferHeader* header)
{
    return header ? field("size", header->dwSize) : "null";
}

std::string describe_frame(const VideoBufferHeader* header)
{
    return header ? field("offset", header->dwOffset) + " " + field("length", header->dwLength) : "null";
}

std::string describe_audio(const AudioBufferHeader* header)
{
    return header ? field("length", header->dwBufferLength) + " " + field("filled", header->dwBytesFilled) : "null";
}

std::string describe_capture(const capture_video_desc* desc)
{
    return desc ? field("capacity", desc->dwCapacity) : "null";
}

std::string describe_capture(const capture_audio_desc* desc)
{
    return desc ? field("capacity", desc->dwCapacity) : "null";
}

std::string describe_format(const wave_format* format)
{
    if (!format)
        return "null";
    return field("rate", format->nSamplesPerSec) + " " + field("channels", format->nChannels) + " " +
           field("bits", format->wBitsPerSample);
}

std::string describe_init(const decoder_init_params* parameters)
{
    if (!parameters)
        return "null";
    return "rect=" + std::to_string(parameters->dwLeft) + "," + std::to_string(parameters->dwTop) + "," +
           std::to_string(parameters->dwRight) + "," + std::to_string(parameters->dwBottom);
}

std::string describe_init(const encoder_init_params* parameters)
{
    if (!parameters)
        return "null";
    return "window=" + std::to_string(parameters->dwLeft) + "," + std::to_string(parameters->dwTop) + "," +
           std::to_string(parameters->dwRight) + "," + std::to_string(parameters->dwBottom) + " " +
           field("fieldbytes", parameters->dwFieldBytes) + " " + field("halfsize", parameters->bHalfSize) + " " +
           field("bothfields", parameters->bBothFields);
}

std::string describe_rect(const video_rect* rect)
{
    if (!rect)
        return "null";
    return "rect=" + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
           "," + std::to_string(rect->bottom);
}

} // namespace kdxsim
