// The trace folder (KDXSIM_TRACE_DIR):
//   calls.log   one line per driver or overlay call: name, arguments, "->", result
//   frames.txt  START / STOP / RESET per decoder stream call, "F <md5> <length>"
//               per frame shown, UNDERRUN per frame time without a frame,
//               "DECODE_ERROR <why>" after a frame that is no valid picture
//   audio.wav   every byte the audio output played, in order, in the format
//               of kdx_AudioPlay_Begin (a later Begin with another format
//               continues in audio-2.wav, audio-3.wav ...)
// Files are started afresh when the folder is set; every line is flushed.
#pragma once

#include "board/records.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace kdxsim {

class wav_trace {
public:
    // Keeps the file when the format is that of the file being written.
    void begin(const std::string& dir, const wave_format& format);
    void append(const uint8_t* data, size_t size);
    void close();

private:
    void write_header();

    std::fstream file_;
    wave_format format_{};
    uint32_t data_bytes_ = 0;
    uint32_t files_ = 0;
};

class trace {
public:
    // Empty: no trace. Creates the folder; returns what went wrong, or empty.
    std::string set_dir(const std::string& dir);
    bool enabled() const { return !dir_.empty(); }

    void call(const std::string& line);
    void frame(const std::string& line);
    void audio_begin(const wave_format& format);
    void audio(const uint8_t* data, size_t size);

private:
    void write_line(std::ofstream& file, const char* name, const std::string& line);

    std::string dir_;
    std::ofstream calls_;
    std::ofstream frames_;
    wav_trace audio_;
};

} // namespace kdxsim
