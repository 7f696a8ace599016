#include "clipmaker/wav_writer.h"

#include "clipmaker/pcm_tone.h"
#include "clipmaker/riff_writer.h"

#include <algorithm>

namespace clipmaker {

namespace {

constexpr uint64_t samples_per_write = 65536;

std::vector<uint8_t> format_chunk(uint32_t rate)
{
    return le_bytes()
        .u16(1) // PCM
        .u16(2)
        .u32(rate)
        .u32(rate * pcm_block_align)
        .u16(pcm_block_align)
        .u16(16)
        .bytes();
}

} // namespace

bool write_wav(const std::string& path, const audio_plan& audio, uint64_t& bytes, std::string* error)
{
    riff_writer file;
    if (!file.open(path, error))
        return false;
    uint64_t riff_size_at = file.begin_list("RIFF", "WAVE");
    file.chunk("fmt ", format_chunk(audio.rate));
    uint64_t data_size_at = file.begin_chunk("data");
    for (uint64_t done = 0; done < audio.total_samples && !file.failed();) {
        auto count = uint32_t(std::min(samples_per_write, audio.total_samples - done));
        std::vector<uint8_t> pcm;
        append_tone(pcm, done, count, audio.rate);
        file.write(pcm);
        done += count;
    }
    file.end_chunk(data_size_at);
    file.end_chunk(riff_size_at);
    bytes = file.position();
    if (!file.finish(error)) {
        file.discard();
        return false;
    }
    return true;
}

} // namespace clipmaker
