#include "board_test.h"

#include "board/sim/md5.h"
#include "clipmaker/mjpeg_frame.h"
#include "support/vadiru_test.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace board_test {

std::vector<uint8_t> jpeg_frame(uint32_t number, uint32_t width, uint32_t height, int polarity)
{
    return clipmaker::make_mjpeg_frame({width, height, number, polarity, 75});
}

std::string md5(const std::vector<uint8_t>& bytes) { return kdxsim::md5_hex(bytes.data(), bytes.size()); }

std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int64_t frame_number(const uint8_t* frame, size_t size)
{
    static const char tag[] = "vaDiru frame ";
    const size_t tag_size = sizeof tag - 1;
    for (size_t i = 0; i + tag_size < size; ++i) {
        if (std::memcmp(frame + i, tag, tag_size) != 0)
            continue;
        int64_t number = 0;
        for (size_t j = i + tag_size; j < size && frame[j] >= '0' && frame[j] <= '9'; ++j)
            number = number * 10 + (frame[j] - '0');
        return number;
    }
    return -1;
}

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        sleep_ms(1);
    }
    return true;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

kdxsim_counters counters()
{
    kdxsim_counters out{};
    kdxsim_get_counters(&out);
    return out;
}

std::string last_call()
{
    char line[512];
    kdxsim_last_call(line, sizeof line);
    return line;
}

void BoardTest::SetUp()
{
    vadiru_test::isolate();
    kdxsim_reset();
    trace_dir_ = vadiru_test::scratch_dir("trace");
    set("KDXSIM_TRACE_DIR", trace_dir_.c_str());
    set("KDXSIM_SPEED", "max");
    ASSERT_EQ(kdx_Initialize(0), 1u);
}

std::vector<std::shared_ptr<void>>& kept_objects()
{
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

void BoardTest::TearDown()
{
    kdxsim_reset();
    kept_objects().clear();
}

void BoardTest::set(const char* name, const char* value)
{
    ASSERT_EQ(kdxsim_set(name, value), 1u) << kdxsim_last_problem();
}

std::vector<std::string> BoardTest::shown_frames() const
{
    std::vector<std::string> shown;
    for (const std::string& line : frame_lines())
        if (line.rfind("F ", 0) == 0)
            shown.push_back(line.substr(2));
    return shown;
}

decoder_session::decoder_session(uint32_t cache_size) : cache(cache_size)
{
    h = kdx_Decoder_Open(0);
    EXPECT_EQ(h, 1);
    decoder_init_params init{0, 0, 720, 288, {1, 1, 0, 0, 1, 0, 0, 0}};
    EXPECT_EQ(kdx_Decoder_Init(h, &init), 1u);
    cache_header.pData = cache.data();
    cache_header.dwSize = cache_header.dwLength = cache_size;
    EXPECT_EQ(kdx_Decoder_PrepareCache(h, &cache_header), 1u);
    for (VideoBufferHeader& slot : slots) {
        slot = cache_header;
        EXPECT_EQ(kdx_Decoder_PrepareCache(h, &slot), 1u);
    }
}

decoder_session::~decoder_session()
{
    kdx_Decoder_StreamStop(h);
    kdx_Decoder_StreamReset(h);
}

void decoder_session::place(uint32_t offset, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        cache[(offset + i) % cache.size()] = bytes[i];
}

uint32_t decoder_session::queue(uint32_t slot, uint32_t offset, uint32_t length)
{
    slots[slot].dwOffset = offset;
    slots[slot].dwLength = length;
    slots[slot].dwFlags &= ~kdx_buffer_done;
    return kdx_Decoder_AddBuffer(h, &slots[slot]);
}

void decoder_session::queue_frames(const std::vector<std::vector<uint8_t>>& frames)
{
    uint32_t offset = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        place(offset, frames[i]);
        EXPECT_EQ(queue(uint32_t(i), offset, uint32_t(frames[i].size())), 1u) << last_call();
        offset += uint32_t(frames[i].size());
    }
}

bool decoder_session::done(uint32_t slot)
{
    EXPECT_EQ(kdx_UpdateBuffer(h, &slots[slot]), 1u);
    return (slots[slot].dwFlags & kdx_buffer_done) != 0;
}

encoder_session::encoder_session(uint16_t standard, uint32_t width, uint32_t field_lines, bool half_size,
                                 uint32_t buffers)
    : memory(buffers, std::vector<uint8_t>(261120)), descs(buffers)
{
    h = kdx_Encoder_Open(0);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(kdx_SetVideoStandard(h, standard), 1u);
    static const char notice[] = "AVI1 notice text of the capture library, 51 chars.";
    uint32_t frame_time = kdx_GetMicroSecPerFrame(h);
    encoder_init_params init{0, 0, width, field_lines, 1, 20000, 511, 0xFFFF, 1, 0, notice, half_size ? 1u : 0u,
                             0, 0, 0, 1, 1, frame_time, frame_time, 0};
    EXPECT_EQ(kdx_Encoder_Init(h, &init), 1u) << last_call();
    for (uint32_t i = 0; i < buffers; ++i) {
        descs[i].pData = memory[i].data();
        descs[i].dwCapacity = uint32_t(memory[i].size());
        EXPECT_EQ(kdx_PrepareBuffer(h, &descs[i]), 1u) << last_call();
        EXPECT_EQ(kdx_Encoder_AddBuffer(h, &descs[i]), 1u) << last_call();
    }
}

encoder_session::~encoder_session()
{
    kdx_Encoder_StreamStop(h);
    kdx_Encoder_StreamReset(h);
}

encoder_session::frame encoder_session::next() { return next_held(0); }

encoder_session::frame encoder_session::next_held(int hold_ms)
{
    capture_video_desc& desc = descs[head];
    bool delivered = wait_for([&] {
        kdx_UpdateBuffer(h, &desc);
        return (desc.dwFlags & kdx_buffer_done) != 0;
    });
    EXPECT_TRUE(delivered);
    frame got{std::vector<uint8_t>(desc.pData, desc.pData + (delivered ? desc.dwBytes : 0)), desc.dwTime};
    sleep_ms(hold_ms);
    EXPECT_EQ(kdx_Encoder_AddBuffer(h, &desc), 1u);
    head = (head + 1) % descs.size();
    return got;
}

wave_format pcm_format(uint32_t rate, uint16_t channels)
{
    auto align = uint16_t(channels * 2);
    return {wave_format_pcm, channels, rate, rate * align, align, 16, 0};
}

} // namespace board_test
