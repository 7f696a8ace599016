#include "clipmaker/avi_writer.h"

#include "clipmaker/avi_headers.h"
#include "clipmaker/mjpeg_frame.h"
#include "clipmaker/pcm_tone.h"
#include "clipmaker/riff_writer.h"

#include <algorithm>

namespace clipmaker {

namespace {

constexpr uint32_t avi_index_keyframe = 0x10;

class movi_writer {
public:
    movi_writer(riff_writer& file, const clip_spec& params, const audio_plan& audio)
        : file_(file), spec_(params), audio_(audio)
    {
    }

    void write_all(clip_result& result);
    const avi_stats& stats() const { return stats_; }
    // idx1's content: id, flags, offset, length for every chunk in order.
    const std::vector<uint8_t>& index() const { return index_.bytes(); }

private:
    // Frame `number` of the clip, counting from 0.
    void write_frame(uint32_t number, clip_result& result);
    void write_audio_chunk(size_t k);
    void add_chunk(const char* id, const std::vector<uint8_t>& data);

    riff_writer& file_;
    const clip_spec& spec_;
    const audio_plan& audio_;
    uint64_t movi_type_at_ = 0;
    uint64_t next_sample_ = 0;
    avi_stats stats_;
    le_bytes index_;
};

void movi_writer::add_chunk(const char* id, const std::vector<uint8_t>& data)
{
    uint64_t at = file_.chunk(id, data);
    // Relative offsets count from the 'movi' list type, absolute ones from the file's start.
    uint64_t offset = spec_.absolute_index ? at : at - movi_type_at_;
    index_.fourcc(id).u32(avi_index_keyframe).u32(uint32_t(offset)).u32(uint32_t(data.size()));
}

void movi_writer::write_frame(uint32_t number, clip_result& result)
{
    int polarity = spec_.fields == 2 ? spec_.polarity : 0;
    std::vector<uint8_t> frame =
        make_mjpeg_frame({spec_.width, spec_.height, spec_.first_number + number, polarity, spec_.quality});
    add_chunk("00dc", frame);
    auto size = uint32_t(frame.size());
    stats_.max_video_chunk = std::max(stats_.max_video_chunk, size);
    result.min_frame_bytes = number == 0 ? size : std::min(result.min_frame_bytes, size);
}

void movi_writer::write_audio_chunk(size_t k)
{
    std::vector<uint8_t> pcm;
    append_tone(pcm, next_sample_, audio_.chunk_samples[k], audio_.rate);
    next_sample_ += audio_.chunk_samples[k];
    add_chunk("01wb", pcm);
    stats_.max_audio_chunk = std::max(stats_.max_audio_chunk, uint32_t(pcm.size()));
}

void movi_writer::write_all(clip_result& result)
{
    uint64_t size_at = file_.begin_list("LIST", "movi");
    movi_type_at_ = size_at + 4;
    size_t chunks = audio_.chunk_samples.size();
    for (uint32_t f = 0; f < spec_.frames && !file_.failed(); ++f) {
        write_frame(f, result);
        if (f < chunks)
            write_audio_chunk(f);
        if (spec_.progress)
            spec_.progress(f + 1);
    }
    // Audio longer than the video follows the last frame.
    for (size_t k = spec_.frames; k < chunks && !file_.failed(); ++k)
        write_audio_chunk(k);
    file_.end_chunk(size_at);
    result.max_frame_bytes = stats_.max_video_chunk;
    result.audio_chunks = uint32_t(chunks);
    result.audio_samples = next_sample_;
}

} // namespace

bool write_avi(const clip_spec& params, const audio_plan& audio, clip_result& result, std::string* error)
{
    riff_writer file;
    if (!file.open(params.path, error))
        return false;
    uint64_t riff_size_at = file.begin_list("RIFF", "AVI ");
    uint64_t header_at = file.position();
    file.write(avi_header_list(params, audio, {}));

    movi_writer movi(file, params, audio);
    movi.write_all(result);
    file.chunk("idx1", movi.index());
    file.end_chunk(riff_size_at);
    file.overwrite(header_at, avi_header_list(params, audio, movi.stats()));

    result.avi_bytes = file.position();
    if (!file.finish(error)) {
        file.discard();
        return false;
    }
    return true;
}

} // namespace clipmaker
