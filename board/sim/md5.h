// MD5 of a byte string, as lower-case hex: the trace names frames by it, so
// that it compares directly with ffmpeg's framemd5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kdxsim {

std::string md5_hex(const uint8_t* data, size_t size);

} // namespace kdxsim
