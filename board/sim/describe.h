// The arguments of a call (empty parts left out) as the call log shows them: values and the fields
// of records that matter, never addresses (so that logs compare across runs).
#pragma once

#include "board/records.h"

#include <initializer_list>
#include <string>

namespace kdxsim {

std::string join_arguments(std::initializer_list<std::string> parts);
std::string describe_memory(const VideoBufferHeader* header);   // size=N
std::string describe_frame(const VideoBufferHeader* header);    // offset=N length=N
std::string describe_audio(const AudioBufferHeader* header);    // length=N filled=N
std::string describe_capture(const capture_video_desc* desc);   // capacity=N
std::string describe_capture(const capture_audio_desc* desc);   // capacity=N
std::string describe_format(const wave_format* format);         // rate=N channels=N bits=N
std::string describe_rect(const video_rect* rect);              // rect=L,T,R,B
std::string describe_init(const decoder_init_params* parameters);  // rect=L,T,R,B
std::string describe_init(const encoder_init_params* parameters);  // window=L,T,R,B fieldbytes=N ...

} // namespace kdxsim
