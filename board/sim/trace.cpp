#include "board/sim/trace.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace kdxsim {
namespace {

void put_u32(char* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (8 * i));
}

void put_u16(char* out, uint16_t v)
{
    out[0] = char(v);
    out[1] = char(v >> 8);
}

bool same_format(const wave_format& a, const wave_format& b)
{
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
           a.wBitsPerSample == b.wBitsPerSample;
}

} // namespace

void wav_trace::begin(const std::string& dir, const wave_format& format)
{
    if (file_.is_open() && same_format(format, format_))
        return;
    close();
    ++files_;
    std::string name = files_ == 1 ? "audio.wav" : "audio-" + std::to_string(files_) + ".wav";
    file_.open(std::filesystem::path(dir) / name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    format_ = format;
    data_bytes_ = 0;
    write_header();
}

// RIFF/WAVE with a 16-byte fmt chunk; the sizes are rewritten after every append,
// so the file is complete whenever it is read.
void wav_trace::write_header()
{
    char header[44];
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, 36 + data_bytes_);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, format_.wFormatTag);
    put_u16(header + 22, format_.nChannels);
    put_u32(header + 24, format_.nSamplesPerSec);
    put_u32(header + 28, format_.nAvgBytesPerSec);
    put_u16(header + 32, format_.nBlockAlign);
    put_u16(header + 34, format_.wBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes_);
    file_.seekp(0);
    file_.write(header, sizeof header);
    file_.seekp(0, std::ios::end);
}

void wav_trace::append(const uint8_t* data, size_t size)
{
    if (!file_.is_open())
        return;
    file_.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    data_bytes_ += uint32_t(size);
    write_header();
    file_.flush();
}

void wav_trace::close()
{
    if (file_.is_open())
        file_.close();
}

std::string trace::set_dir(const std::string& dir)
{
    calls_.close();
    frames_.close();
    audio_.close();
    audio_ = wav_trace{};
    dir_.clear();
    if (dir.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir))
        return "KDXSIM_TRACE_DIR=" + dir + " is no folder that can be created (" + error.message() + ")";
    dir_ = dir;
    return {};
}

void trace::write_line(std::ofstream& file, const char* name, const std::string& line)
{
    if (!enabled())
        return;
    if (!file.is_open())
        file.open(std::filesystem::path(dir_) / name, std::ios::trunc);
    file << line << '\n';
    file.flush();
}

void trace::call(const std::string& line) { write_line(calls_, "calls.log", line); }

void trace::frame(const std::string& line) { write_line(frames_, "frames.txt", line); }

void trace::audio_begin(const wave_format& format)
{
    if (enabled())
        audio_.begin(dir_, format);
}

void trace::audio(const uint8_t* data, size_t size) { audio_.append(data, size); }

} // namespace kdxsim
