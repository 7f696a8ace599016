// Every record the library exchanges with a host or with the board has its
// documented size on the product's target, 32-bit Windows. Records with
// pointer-sized fields grow on 64-bit builds, so these checks hold where
// pointers are 4 bytes and are void elsewhere.
#include "board/records.h"
#include "vadiru.h"

namespace {

constexpr bool is_32_bit = sizeof(void*) == 4;

// With the host: vadiru.h checks its own records (ErrorInfoEx, PlayPos,
// PlayProperties, PlayStatus, ClipInfo) wherever it is compiled; these are
// the parts of ClipInfo.
static_assert(!is_32_bit || sizeof(AviMainHeader) == 56);
static_assert(!is_32_bit || sizeof(VideoFormat) == 44);
static_assert(!is_32_bit || sizeof(AudioFormat) == 20);

// With the board.
static_assert(!is_32_bit || sizeof(VideoBufferHeader) == 40);
static_assert(!is_32_bit || sizeof(AudioBufferHeader) == 32);
static_assert(!is_32_bit || sizeof(capture_video_desc) == 40);
static_assert(!is_32_bit || sizeof(capture_audio_desc) == 32);
static_assert(!is_32_bit || sizeof(decoder_init_params) == 48);
static_assert(!is_32_bit || sizeof(encoder_init_params) == 68);
static_assert(!is_32_bit || sizeof(wave_format) == 20);
static_assert(!is_32_bit || sizeof(video_rect) == 16);
static_assert(!is_32_bit || sizeof(video_dimension) == 16);

} // namespace
