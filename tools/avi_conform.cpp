#include "tools/avi_conform.h"

#include "clipmaker/audio_plan.h"
#include "clipmaker/avi_headers.h"
#include "clipmaker/riff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

std::string fourcc_text(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = char(v >> (8 * i));
        s += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return s;
}

struct chunk_ref {
    uint64_t pos; // of the data
    uint32_t length;
};

struct source_clip {
    int video_stream = -1, audio_stream = -1;
    uint32_t compression = 0, width = 0, height = 0, scale = 0, rate = 0;
    uint16_t format_tag = 0, channels = 0, bits = 0;
    uint32_t sample_rate = 0;
    std::vector<chunk_ref> frames, sound;
};

// Reads the source's header lists and the chunk positions of its movi
// lists (also those of OpenDML's RIFF AVIX continuations).
class source_reader {
public:
    explicit source_reader(const std::string& path) : in_(path, std::ios::binary) {}

    bool read(source_clip* clip, std::string* error)
    {
        if (!in_)
            return *error = "cannot be opened for reading", false;
        in_.seekg(0, std::ios::end);
        size_ = uint64_t(in_.tellg());
        uint8_t head[12];
        if (!at(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "AVI ", 4) != 0)
            return *error = "not an AVI file (no RIFF 'AVI ' header)", false;
        for (uint64_t pos = 0; pos + 12 <= size_ && at(pos, head, 12) && std::memcmp(head, "RIFF", 4) == 0;) {
            const uint64_t end = std::min<uint64_t>(size_, pos + 8 + u32(head + 4));
            walk(pos + 12, end, clip, 0);
            pos = end + (end & 1);
        }
        return true;
    }

    bool at(uint64_t pos, void* to, uint32_t n)
    {
        in_.clear();
        return in_.seekg(std::streamoff(pos)) && in_.read(static_cast<char*>(to), n);
    }

private:
    void walk(uint64_t pos, uint64_t end, source_clip* clip, int depth)
    {
        uint8_t head[12];
        while (pos + 8 <= end && at(pos, head, 8)) {
            const uint32_t length = u32(head + 4);
            const uint64_t data = pos + 8;
            if (data + length > end)
                break; // a torn last chunk
            if (std::memcmp(head, "LIST", 4) == 0 && length >= 4 && depth < 4) {
                at(data, head + 8, 4);
                if (std::memcmp(head + 8, "strl", 4) == 0)
                    stream_list(data + 4, data + length, clip);
                else
                    walk(data + 4, data + length, clip, depth + 1);
            } else {
                media_chunk(head, data, length, clip);
            }
            pos = data + length + (length & 1);
        }
    }

    // "NNdc" / "NNdb" frames and "NNwb" sound of the streams found.
    void media_chunk(const uint8_t* id, uint64_t data, uint32_t length, source_clip* clip)
    {
        if (id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9')
            return;
        const int stream = (id[0] - '0') * 10 + (id[1] - '0');
        if (stream == clip->video_stream && id[2] == 'd')
            clip->frames.push_back({data, length});
        else if (stream == clip->audio_stream && id[2] == 'w' && id[3] == 'b')
            clip->sound.push_back({data, length});
    }

    void stream_list(uint64_t pos, uint64_t end, source_clip* clip)
    {
        const int stream = streams_++;
        uint8_t strh[28] = {}, strf[40] = {}, head[8];
        bool video = false, audio = false;
        while (pos + 8 <= end && at(pos, head, 8)) {
            const uint32_t length = u32(head + 4);
            if (std::memcmp(head, "strh", 4) == 0 && at(pos + 8, strh, std::min<uint32_t>(length, sizeof strh))) {
                video = std::memcmp(strh, "vids", 4) == 0;
                audio = std::memcmp(strh, "auds", 4) == 0;
            } else if (std::memcmp(head, "strf", 4) == 0) {
                at(pos + 8, strf, std::min<uint32_t>(length, sizeof strf));
            }
            pos += 8 + length + (length & 1);
        }
        if (video && clip->video_stream < 0) {
            clip->video_stream = stream;
            clip->scale = u32(strh + 20);
            clip->rate = u32(strh + 24);
            clip->width = u32(strf + 4);
            clip->height = uint32_t(std::abs(int32_t(u32(strf + 8))));
            clip->compression = u32(strf + 16);
        } else if (audio && clip->audio_stream < 0) {
            clip->audio_stream = stream;
            clip->format_tag = u16(strf);
            clip->channels = u16(strf + 2);
            clip->sample_rate = u32(strf + 4);
            clip->bits = u16(strf + 14);
        }
    }

    std::ifstream in_;
    uint64_t size_ = 0;
    int streams_ = 0;
};

// The ffmpeg command that makes a clip conform takes.
std::string remedy(const std::string& in, const std::string& video, const std::string& sound)
{
    return "; make one with: ffmpeg -i \"" + in + "\" " + video + " " + sound + " fixed.avi";
}

constexpr const char* mjpeg_video = "-c:v mjpeg -q:v 3";
constexpr const char* pcm_sound = "-c:a pcm_s16le -ar 48000 -ac 2";

bool is_mjpeg(uint32_t compression)
{
    const std::string c = fourcc_text(compression);
    return c == "MJPG" || c == "mjpg";
}

// One line with the cause, and the conversion where one helps.
bool check_source(const conform_request& r, const source_clip& c, std::string* error)
{
    if (c.video_stream < 0 || c.frames.empty())
        return *error = "no video stream with frames", false;
    if (!is_mjpeg(c.compression))
        return *error = "the video is '" + fourcc_text(c.compression) + "', not Motion-JPEG" +
                        remedy(r.in, mjpeg_video, pcm_sound),
               false;
    if (c.width == 0 || c.height == 0 || c.width % 8 != 0 || c.height % 8 != 0 || c.width > 4096 || c.height > 4096) {
        const std::string scale = "-vf scale=" + std::to_string(std::clamp(c.width / 8 * 8, 8u, 4096u)) + ":" +
                                  std::to_string(std::clamp(c.height / 8 * 8, 8u, 4096u));
        return *error = "the frame size " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                        " is not one the board shows (multiples of 8, at most 4096)" +
                        remedy(r.in, std::string(mjpeg_video) + " " + scale, pcm_sound),
               false;
    }
    if (c.scale == 0 || c.rate == 0)
        return *error = "the video stream has no frame rate", false;
    const bool rate_ok = c.sample_rate == 22050 || c.sample_rate == 44100 || c.sample_rate == 48000;
    if (c.audio_stream >= 0 && (c.format_tag != 1 || c.channels != 2 || c.bits != 16 || !rate_ok))
        return *error = "the sound is format " + std::to_string(c.format_tag) + ", " + std::to_string(c.channels) +
                        " channels, " + std::to_string(c.bits) + "-bit, " + std::to_string(c.sample_rate) +
                        " Hz; the board plays 16-bit stereo PCM at 22050, 44100 or 48000 Hz" +
                        remedy(r.in, "-c:v copy", pcm_sound),
               false;
    if (!r.wav.empty() && c.audio_stream < 0)
        return *error = "--wav: the clip has no sound", false;
    return true;
}

// SOI, then the "AVI1" APP0 segment in place of a JFIF (or any other) APP0
// at the frame's start; the rest of the frame as it was.
bool conform_frame(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, int* polarity)
{
    if (in.size() < 4 || in[0] != 0xFF || in[1] != 0xD8)
        return false;
    size_t rest = 2;
    *polarity = 0;
    if (in[2] == 0xFF && in[3] == 0xE0 && in.size() >= 11) {
        if (std::memcmp(&in[6], "AVI1", 4) == 0 && in[10] <= 2) {
            *polarity = in[10];
            *out = in;
            return true;
        }
        rest = 4 + (size_t(in[4]) << 8 | in[5]);
        if (rest > in.size())
            return false;
    }
    const uint8_t avi1[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'A', 'V', 'I', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out->assign(avi1, avi1 + sizeof avi1);
    out->insert(out->end(), in.begin() + long(rest), in.end());
    return true;
}

// The source's sound chunks read as one stream of bytes.
class sound_stream {
public:
    sound_stream(source_reader& file, const std::vector<chunk_ref>& chunks) : file_(file), chunks_(chunks) {}

    bool take(uint64_t bytes, std::vector<uint8_t>* out)
    {
        out->clear();
        while (bytes > 0 && next_ < chunks_.size()) {
            const chunk_ref& c = chunks_[next_];
            const auto n = uint32_t(std::min<uint64_t>(bytes, c.length - offset_));
            const size_t at = out->size();
            out->resize(at + n);
            if (n != 0 && !file_.at(c.pos + offset_, out->data() + at, n))
                return false;
            bytes -= n;
            offset_ += n;
            if (offset_ == c.length)
                ++next_, offset_ = 0;
        }
        return true;
    }

private:
    source_reader& file_;
    const std::vector<chunk_ref>& chunks_;
    size_t next_ = 0;
    uint32_t offset_ = 0;
};

// One sound chunk per frame, of the samples that fall into its time, as
// the clip maker interleaves them; sound beyond the last frame follows it.
clipmaker::audio_plan plan_sound(uint64_t samples, uint32_t frames, uint32_t usec, uint32_t rate)
{
    clipmaker::audio_plan plan;
    plan.rate = rate;
    plan.total_samples = samples;
    uint64_t before = 0;
    for (uint64_t k = 0; before < samples; ++k) {
        const uint64_t next = std::min(samples, clipmaker::samples_before_frame(k + 1, usec, rate));
        if (next == before && k >= frames)
            break;
        plan.chunk_samples.push_back(uint32_t(next - before));
        before = next;
    }
    return plan;
}

class conformer {
public:
    conformer(const conform_request& r, source_reader& file, const source_clip& c, conform_result* result)
        : r_(r), file_(file), c_(c), result_(result)
    {
    }

    bool run(std::string* error)
    {
        uint64_t sound_bytes = 0;
        for (const chunk_ref& s : c_.sound)
            sound_bytes += s.length;
        const uint32_t usec = uint32_t(std::lround(1e6 * c_.scale / c_.rate));
        const bool sound = c_.audio_stream >= 0 && sound_bytes >= 4;
        spec_.path = r_.out;
        spec_.frames = uint32_t(c_.frames.size());
        spec_.width = c_.width;
        spec_.height = c_.height;
        spec_.micro_sec_per_frame = usec;
        plan_ = sound ? plan_sound(sound_bytes / 4, spec_.frames, usec, c_.sample_rate) : clipmaker::audio_plan{};
        *result_ = {spec_.frames, c_.width, c_.height, usec, plan_.rate, plan_.total_samples};
        if (!r_.wav.empty() && !write_wav(error))
            return false;
        return write_avi(r_.wav.empty() ? plan_ : clipmaker::audio_plan{}, error);
    }

private:
    bool write_wav(std::string* error)
    {
        clipmaker::riff_writer wav;
        if (!wav.open(r_.wav, error))
            return false;
        const uint64_t riff = wav.begin_list("RIFF", "WAVE");
        clipmaker::le_bytes fmt;
        fmt.u16(1).u16(2).u32(plan_.rate).u32(plan_.rate * 4).u16(4).u16(16);
        wav.chunk("fmt ", fmt.bytes());
        const uint64_t data = wav.begin_chunk("data");
        sound_stream sound(file_, c_.sound);
        std::vector<uint8_t> pcm;
        for (uint64_t left = plan_.total_samples * 4; left > 0 && !wav.failed();) {
            const uint64_t n = std::min<uint64_t>(left, 1 << 20);
            if (!sound.take(n, &pcm))
                return wav.discard(), *error = "the sound could not be read", false;
            wav.write(pcm);
            left -= n;
        }
        wav.end_chunk(data);
        wav.end_chunk(riff);
        return wav.finish(error) || (wav.discard(), false);
    }

    void add_chunk(const char* id, const std::vector<uint8_t>& data)
    {
        const uint64_t at = out_.chunk(id, data);
        index_.fourcc(id).u32(id[2] == 'd' ? 0x10 : 0).u32(uint32_t(at - movi_type_at_)).u32(uint32_t(data.size()));
    }

    bool frame(uint32_t i, std::string* error)
    {
        const chunk_ref& f = c_.frames[i];
        std::vector<uint8_t> in(f.length), conformed;
        int polarity = 0;
        if (f.length != 0 && !file_.at(f.pos, in.data(), f.length))
            return *error = "frame " + std::to_string(i) + " could not be read", false;
        if (!conform_frame(in, &conformed, &polarity))
            return *error = "frame " + std::to_string(i) + " is not a JPEG image", false;
        add_chunk("00dc", conformed);
        stats_.max_video_chunk = std::max(stats_.max_video_chunk, uint32_t(conformed.size()));
        return true;
    }

    bool write_avi(const clipmaker::audio_plan& audio, std::string* error)
    {
        if (!out_.open(r_.out, error))
            return false;
        const uint64_t riff = out_.begin_list("RIFF", "AVI ");
        const uint64_t header_at = out_.position();
        out_.write(clipmaker::avi_header_list(spec_, audio, {}));
        const uint64_t movi = out_.begin_list("LIST", "movi");
        movi_type_at_ = movi + 4;
        sound_stream sound(file_, c_.sound);
        std::vector<uint8_t> pcm;
        const size_t chunks = audio.chunk_samples.size();
        for (size_t k = 0; (k < spec_.frames || k < chunks) && !out_.failed(); ++k) {
            if (k < spec_.frames && !frame(uint32_t(k), error))
                return out_.discard(), false;
            if (k < chunks) {
                if (!sound.take(uint64_t(audio.chunk_samples[k]) * 4, &pcm))
                    return out_.discard(), *error = "the sound could not be read", false;
                add_chunk("01wb", pcm);
                stats_.max_audio_chunk = std::max(stats_.max_audio_chunk, uint32_t(pcm.size()));
            }
            if (r_.progress && k < spec_.frames)
                r_.progress(uint32_t(k + 1), spec_.frames);
        }
        out_.end_chunk(movi);
        out_.chunk("idx1", index_.bytes());
        out_.end_chunk(riff);
        out_.overwrite(header_at, clipmaker::avi_header_list(spec_, audio, stats_));
        return out_.finish(error) || (out_.discard(), false);
    }

    const conform_request& r_;
    source_reader& file_;
    const source_clip& c_;
    conform_result* result_;
    clipmaker::clip_spec spec_;
    clipmaker::audio_plan plan_;
    clipmaker::riff_writer out_;
    clipmaker::avi_stats stats_;
    clipmaker::le_bytes index_;
    uint64_t movi_type_at_ = 0;
};

} // namespace

bool conform_clip(const conform_request& r, conform_result* result, std::string* error)
{
    source_reader file(r.in);
    source_clip c;
    if (!file.read(&c, error) || !check_source(r, c, error))
        return false;
    return conformer(r, file, c, result).run(error);
}
