// Control of the simulated board from tests and tools, exported by the
// simulated driver library (KDXDRV32) as plain C functions.
//
// The settings are those of the environment (see board/sim/settings.h), set
// by name: kdxsim_set("KDXSIM_SPEED", "max"). Every call of the driver and
// overlay libraries is counted and, with a trace folder, logged in calls.log
// as "name arguments -> result", a refusal followed by "(why)".
//
// The board costs the host little: a call wakes only the unit whose queue it
// changed, frames are copied and hashed only for a trace or a window drawing
// them (calls.log and the last call's line are kept as always), in real time
// the decoder and the audio output move on inside every call (their threads
// wake only when no call came for a while, or per frame for a window), and
// above real time the encoder serves a small set of frames encoded once
// instead of encoding each frame (KDXSIM_ENCODE=each|once chooses at any
// speed; the comment of every frame still names its own number, see
// board/sim/frame_set.h).
#pragma once

#include <cstdint>

extern "C" {

// Sets one setting (null value: its default). Returns 1 when taken, 0 when the
// name or the value is wrong; kdxsim_last_problem then says what (the text
// stays valid until the next kdxsim_set).
uint32_t kdxsim_set(const char* name, const char* value);
const char* kdxsim_last_problem();

// Back to the state of a fresh process: every unit closed and its threads
// ended, the driver not initialised, counters zero, the trace folder and the
// other settings read again from the environment at the next call.
void kdxsim_reset();

struct kdxsim_counters {
    uint32_t calls;                 // driver and overlay calls
    uint32_t refused;               // refused: out of order, bad arguments, bad settings
    uint32_t injected;              // failed by KDXSIM_FAIL
    uint32_t frames_shown;          // decoder frames, also those that fail their check
    uint32_t decode_errors;         // of them, no valid JPEG picture
    uint32_t decode_unavailable;    // KDXSIM_DECODE=1 in a build without the decoder
    uint32_t video_underruns;       // frame times without a frame while the stream ran
    uint32_t audio_buffers_played;
    uint64_t audio_bytes_played;
    uint32_t audio_underruns;       // times the running output had to wait for a buffer
    uint32_t frames_captured;       // encoder frames delivered into the host's buffers
    uint32_t frames_dropped;        // encoder frames not delivered (no buffer, KDXSIM_DROP_EVERY, too large)
    uint64_t audio_bytes_captured;
    uint32_t audio_overruns;        // times captured audio was lost for want of a buffer
};
void kdxsim_get_counters(kdxsim_counters* out);

// What the board's own stream threads cost the host since the last reset
// (a record of its own, so that kdxsim_counters keeps its size for hosts).
struct kdxsim_thread_use {
    uint32_t steps;   // each a wake
    uint64_t cpu_us;  // the processor time the threads used
};
void kdxsim_get_thread_use(kdxsim_thread_use* out);

// What the host holds on the board now: units open and memory registered.
struct kdxsim_held {
    uint32_t decoder_open;
    uint32_t decoder_registrations;  // kdx_Decoder_PrepareCache and kdx_PrepareBuffer
    uint32_t audio_out_open;
    uint32_t audio_headers_prepared;
};
void kdxsim_get_held(kdxsim_held* out);

// The last line of the call log (kept also without a trace folder); returns
// its length, copying at most size - 1 characters and a terminating zero.
uint32_t kdxsim_last_call(char* out, uint32_t size);

// For the overlay library: runs one call under the board's lock with the
// driver's counting, fault injection and call log. op returns the result and
// may write why it refused into why (why_size bytes); generation changes
// whenever the board shuts down (kdx_GoodBye, kdxsim_reset), so that the
// caller can forget what it held before.
typedef uint32_t (*kdxsim_op)(void* context, uint32_t generation, char* why, uint32_t why_size);
uint32_t kdxsim_run_call(const char* name, const char* arguments, kdxsim_op op, void* context);
}
