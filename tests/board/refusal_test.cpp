// Calls a card would refuse (out of order, unknown handles, bad records) come
// back 0 and the call log says why.
#include "board_test.h"

namespace board_test {
namespace {

struct refusal_case {
    const char* name;
    std::function<uint32_t()> call;  // sets up, then makes the call that must be refused
    const char* why;
    friend void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }
};

class RefusalTest : public BoardTest, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(RefusalTest, RefusesAndLogsWhy)
{
    const refusal_case& c = GetParam();
    uint32_t refusals_before = counters().refused;
    EXPECT_EQ(c.call(), 0u);
    std::string line = last_call();
    EXPECT_NE(line.find(std::string("-> 0 (") + c.why), std::string::npos) << line;
    EXPECT_EQ(call_lines().back(), line);
    EXPECT_EQ(counters().refused, refusals_before + 1);
}

// Audio output open with a format begun and one prepared header.
struct audio_output {
    audio_output(uint32_t length = 1000)
    {
        wave_format format = pcm_format(44100, 2);
        kdx_AudioPlay_Begin(h, &format, 0, 0);
        header.pData = memory.data();
        header.dwBufferLength = length;
        kdx_AudioPlay_Prepare(h, &header);
    }
    uint16_t h = kdx_AudioPlay_Open(0);
    std::vector<uint8_t> memory = std::vector<uint8_t>(16384);
    AudioBufferHeader header{};
};

uint32_t begin_output(wave_format format)
{
    uint16_t h = kdx_AudioPlay_Open(0);
    return kdx_AudioPlay_Begin(h, &format, 0, 0);
}

wave_format with_bits(wave_format format, uint16_t bits)
{
    format.wBitsPerSample = bits;
    return format;
}

const refusal_case cases[] = {
    {"CallBeforeInitialize",
     [] {
         kdx_GoodBye(0);
         return uint32_t(kdx_Decoder_Open(0));
     },
     "the driver is not initialised"},
    {"ReservedArgument", [] { return uint32_t(kdx_Decoder_Open(1)); }, "the argument must be 0"},
    {"SecondOpen",
     [] {
         kdx_Decoder_Open(0);
         return uint32_t(kdx_Decoder_Open(0));
     },
     "the decoder is already open"},
    {"UnknownHandle", [] { return kdx_Decoder_StreamStart(7); }, "unknown handle 7"},
    {"AnotherUnitsHandle",
     [] {
         kdx_AudioPlay_Open(0);
         return kdx_Decoder_StreamStart(2);
     },
     "handle 2 is the audio output's, not the decoder's"},
    {"DecoderNotOpen", [] { return kdx_Decoder_StreamStart(1); }, "the decoder is not open"},
    {"AddBufferBeforeInit",
     [] {
         auto& cache = keep<std::vector<uint8_t>>(4096);
         auto& header = keep<VideoBufferHeader>(VideoBufferHeader{cache.data(), 4096, 4096});
         uint16_t h = kdx_Decoder_Open(0);
         kdx_Decoder_PrepareCache(h, &header);
         return kdx_Decoder_AddBuffer(h, &header);
     },
     "the decoder is not initialised"},
    {"StreamStartBeforeInit",
     [] {
         uint16_t h = kdx_Decoder_Open(0);
         return kdx_Decoder_StreamStart(h);
     },
     "the decoder is not initialised"},
    {"AddBufferNotRegistered",
     [] {
         auto& decoder = keep<decoder_session>();
         VideoBufferHeader stranger = decoder.cache_header;
         return kdx_Decoder_AddBuffer(decoder.h, &stranger);
     },
     "the header is not registered"},
    {"AddBufferTwice",
     [] {
         auto& decoder = keep<decoder_session>();
         decoder.queue(0, 0, 10);
         return decoder.queue(0, 0, 10);
     },
     "the header is already queued"},
    {"OffsetBeyondTheCache",
     [] {
         auto& decoder = keep<decoder_session>(65536);
         return decoder.queue(0, 65536, 10);
     },
     "offset 65536 and length 10 do not fit the registered 65536 bytes"},
    {"LengthBeyondTheCache",
     [] {
         auto& decoder = keep<decoder_session>(65536);
         return decoder.queue(0, 0, 65537);
     },
     "offset 0 and length 65537 do not fit the registered 65536 bytes"},
    {"CloseWhileRunning",
     [] {
         auto& decoder = keep<decoder_session>();
         kdx_Decoder_StreamStart(decoder.h);
         return kdx_Decoder_Close(decoder.h);
     },
     "the stream is running"},
    {"UnregisterAQueuedFrame",
     [] {
         auto& decoder = keep<decoder_session>();
         decoder.queue(3, 0, 10);
         return kdx_Decoder_UnprepareCache(decoder.h, &decoder.slots[3]);
     },
     "the header's frame is still queued"},
    {"UnregisterWithTheOtherCall",
     [] {
         auto& decoder = keep<decoder_session>();
         return kdx_UnprepareBuffer(decoder.h, &decoder.slots[0]);
     },
     "the header was registered by kdx_Decoder_PrepareCache"},
    {"StandardWhileRunning",
     [] {
         auto& decoder = keep<decoder_session>();
         kdx_Decoder_StreamStart(decoder.h);
         return kdx_SetVideoStandard(decoder.h, kdx_standard_ntsc);
     },
     "the stream is running"},
    {"UnknownStandard",
     [] {
         auto& decoder = keep<decoder_session>();
         return kdx_SetVideoStandard(decoder.h, 3);
     },
     "standard 3 is neither 1 (NTSC) nor 2 (PAL)"},
    {"RectOutsideTheDisplay",
     [] {
         auto& decoder = keep<decoder_session>();
         video_rect rect{-24, 0, 744, 576};
         return kdx_SetVideoOutputRect(decoder.h, &rect);
     },
     "the rectangle does not lie inside the display of 720 x 576"},
    {"AudioBufferBeforeBegin",
     [] {
         auto& memory = keep<std::vector<uint8_t>>(100);
         auto& header = keep<AudioBufferHeader>(AudioBufferHeader{memory.data(), 100, 100});
         uint16_t h = kdx_AudioPlay_Open(0);
         kdx_AudioPlay_Prepare(h, &header);
         return kdx_AudioPlay_AddBuffer(h, &header);
     },
     "no format has been begun"},
    {"AudioBufferNotPrepared",
     [] {
         auto& output = keep<audio_output>();
         AudioBufferHeader stranger = output.header;
         return kdx_AudioPlay_AddBuffer(output.h, &stranger);
     },
     "the header is not prepared"},
    {"AudioMoreThanPrepared",
     [] {
         auto& output = keep<audio_output>(1000);
         output.header.dwBufferLength = output.header.dwBytesFilled = 2000;
         return kdx_AudioPlay_AddBuffer(output.h, &output.header);
     },
     "2000 bytes to play exceed the 1000 bytes prepared"},
    {"AudioUnprepareQueued",
     [] {
         auto& output = keep<audio_output>();
         output.header.dwBytesFilled = 8;
         kdx_AudioPlay_AddBuffer(output.h, &output.header);
         return kdx_AudioPlay_Unprepare(output.h, &output.header);
     },
     "the buffer is still queued"},
    {"AudioCloseWithPreparedBuffers",
     [] {
         auto& output = keep<audio_output>();
         kdx_AudioPlay_End(output.h);
         return kdx_AudioPlay_Close(output.h);
     },
     "1 buffers are still prepared"},
    {"AudioCloseWhileBegun",
     [] {
         auto& output = keep<audio_output>();
         return kdx_AudioPlay_Close(output.h);
     },
     "the format is still begun"},
    {"AudioNotPcm",
     [] {
         wave_format format = pcm_format(44100, 2);
         format.wFormatTag = 3;
         return begin_output(format);
     },
     "format tag 3 is not PCM (1)"},
    {"AudioTwentyFourBits", [] { return begin_output(with_bits(pcm_format(44100, 2), 24)); },
     "24 bits per sample (8 or 16 wanted)"},
    {"AudioBlockAlignWrong",
     [] {
         wave_format format = pcm_format(44100, 2);
         format.nBlockAlign = 2;
         return begin_output(format);
     },
     "block align 2 (4 wanted)"},
    {"AudioBadReserved",
     [] {
         wave_format format = pcm_format(44100, 2);
         return kdx_AudioPlay_Begin(kdx_AudioPlay_Open(0), &format, 1, 0);
     },
     "the last two arguments must be 0"},
    {"PrepareBufferOnTheAudioHandle",
     [] {
         auto& memory = keep<std::vector<uint8_t>>(100);
         auto& header = keep<VideoBufferHeader>(VideoBufferHeader{memory.data(), 100, 100});
         return kdx_PrepareBuffer(kdx_AudioPlay_Open(0), &header);
     },
     "handle 2 is the audio output's, not the decoder's (or the encoder's)"},
    {"EncoderBufferBeforeInit",
     [] {
         auto& memory = keep<std::vector<uint8_t>>(1000);
         auto& desc = keep<capture_video_desc>(capture_video_desc{memory.data(), 1000});
         uint16_t h = kdx_Encoder_Open(0);
         kdx_PrepareBuffer(h, &desc);
         return kdx_Encoder_AddBuffer(h, &desc);
     },
     "the encoder is not initialised"},
    {"EncoderCloseInitialised",
     [] {
         auto& encoder = keep<encoder_session>(kdx_standard_pal, 64, 24, false, 1);
         return kdx_Encoder_Close(encoder.h);
     },
     "the encoder is still initialised"},
    {"EncoderCloseWithBuffers",
     [] {
         auto& encoder = keep<encoder_session>(kdx_standard_pal, 64, 24, false, 2);
         kdx_Encoder_Fini(encoder.h);
         return kdx_Encoder_Close(encoder.h);
     },
     "2 video buffers are still registered"},
    {"EncoderEmptyWindow",
     [] {
         encoder_init_params init{};
         init.dwRight = 0;
         init.dwBottom = 288;
         init.dwFieldBytes = 8192;
         return kdx_Encoder_Init(kdx_Encoder_Open(0), &init);
     },
     "the capture window is empty"},
    {"EncoderUnknownSelector", [] { return kdx_GetSetInput(kdx_Encoder_Open(0), 0x8009, 1); },
     "unknown selector 32777"},
    {"CaptureEightBits",
     [] {
         wave_format format = pcm_format(22050, 1);
         format.wBitsPerSample = 8;
         format.nBlockAlign = 1;
         format.nAvgBytesPerSec = 22050;
         return kdx_AudioCap_Begin(kdx_Encoder_Open(0), &format, 0, 0);
     },
     "8 bits per sample (16 wanted)"},
    {"CaptureBufferBeforeBegin",
     [] {
         auto& memory = keep<std::vector<uint8_t>>(4000);
         auto& desc = keep<capture_audio_desc>(capture_audio_desc{memory.data(), 4000});
         uint16_t h = kdx_Encoder_Open(0);
         kdx_AudioCap_Prepare(h, &desc);
         return kdx_AudioCap_AddBuffer(h, &desc);
     },
     "no format has been begun (kdx_AudioCap_Begin)"},
    {"EncoderCloseWithAudioBegun",
     [] {
         uint16_t h = kdx_Encoder_Open(0);
         wave_format format = pcm_format(44100, 2);
         kdx_AudioCap_Begin(h, &format, 0, 0);
         return kdx_Encoder_Close(h);
     },
     "audio capture is still begun"},
    {"OverlayBadMode", [] { return uint32_t(ovlBegin(1)); }, "mode 1 (2 wanted)"},
    {"OverlayUnknownSession", [] { return ovlEnd(77); }, "no overlay session 77"},
    {"OverlayStreamingWithoutWindow",
     [] {
         uint16_t ho = ovlBegin(2);
         return ovlStreaming(ho, 1);
     },
     "the session has no rectangle, system and window yet"},
    {"OverlayEndWhileStreaming",
     [] {
         uint16_t ho = ovlBegin(2);
         video_rect rect{0, 0, 720, 576};
         ovlVideoRect(ho, &rect);
         ovlVideoSystem(ho, kdx_standard_pal);
         ovlWindowUpdate(ho, 0x1234, 0);
         ovlStreaming(ho, 1);
         return ovlEnd(ho);
     },
     "the session is still streaming"},
    {"OverlayBeforeInitialize",
     [] {
         kdx_GoodBye(0);
         return uint32_t(ovlBegin(2));
     },
     "the driver is not initialised"},
};

INSTANTIATE_TEST_SUITE_P(Calls, RefusalTest, ::testing::ValuesIn(cases), named_case());

} // namespace
} // namespace board_test
