#include "tools/help.h"

#include <cstring>
#include <string>

namespace {

struct help_text {
    const char* command;
    const char* text;
};

constexpr const char* speed_help =
    "  --speed realtime|max|X  the simulated board's clock: realtime (the default), max (as fast as\n"
    "                          the host feeds; no underruns counted) or a factor X from 0.01 to 100\n";

constexpr help_text texts[] = {
    {"config", "usage: vadiru config\n\n"
               "Attaches the library as a host's process does, then prints the profile directory\n"
               "($VADIRU_PROFILE_DIR, else $XDG_CONFIG_HOME/vadiru, else ~/.config/vadiru), every setting in\n"
               "force, and each value that attaching replaced and why.\n\n"
               "example:\n  vadiru config\n"},
    {"mkclip", "usage: vadiru mkclip OUT.avi [--frames N] [--size WxH] [--fps 25|29.97|30] [--fields 1|2]\n"
               "                    [--audio 22050|44100|48000|none] [--wav OUT.wav] [--audio-seconds S]\n"
               "                    [--absolute-index]\n\n"
               "Writes a Motion-JPEG clip the board plays: frames in the \"AVI1\" form with the frame number\n"
               "in the picture, interleaved 16-bit stereo PCM (or a separate WAV file with --wav), an idx1\n"
               "index. A clip must stay below 4 GiB.\n\n"
               "examples:\n  vadiru mkclip a.avi --frames 250\n  vadiru mkclip n.avi --fps 29.97 --size 720x480 --fields 2\n"},
    {"info", "usage: vadiru info FILE.avi [--json]\n\n"
             "What the library reads in a clip: frame size and rate, fields, frames, sound, chunk sizes.\n"
             "  --json   the same as one JSON object\n\n"
             "example:\n  vadiru info a.avi --json\n"},
    {"play", "usage: vadiru play [options] CLIP... | --list FILE\n\n"
             "Plays clips back to back through the simulated board, prints each event and a summary.\n"
             "  --list FILE      clips from a list file, one a line:\n"
             "                     PATH [wav=PATH] [start=N|Nms] [end=N|Nms] [noaudio] [keeplengths] [nolimits]\n"
             "                   noaudio: play the clip without its sound; keeplengths: keep sound and video\n"
             "                   lengths as they are; nolimits: no limit on chunk sizes and distances;\n"
             "                   wav=: sound from a WAV file; start=/end=: a frame N or a time Nms.\n"
             "                   # starts a comment, \"double quotes\" hold a path with spaces, and a\n"
             "                   relative path is taken from the list file's folder\n"
             "  --seek N|Nms     the position before playing\n"
             "  --keys           space pauses, arrows step a second, s stops, q quits\n"
             "  --trace DIR      the board writes DIR/frames.txt (START, STOP, RESET, UNDERRUN and\n"
             "                   F <md5> <length> for every frame shown), DIR/audio.wav (every sound byte\n"
             "                   played) and DIR/calls.log (one line per board call)\n"
             "  --events json    one JSON line per event on standard output (an as-run log): time (ms\n"
             "                   since Play), event, code, clip (from 1), frame (frames of the list\n"
             "                   played), dropped\n"
             "  --quiet          no event lines and no progress, only the summary\n"
             "  --window         plays into a window of its own (needs a display); closing the window\n"
             "                   stops playback\n"
             "  --info           shows the information window (cache fill, read rates, dropped frames)\n"
             "                   for this run, leaving the settings file as it is\n"
             "%s"
             "The first clip sets the list's format: every clip must match its frame size, frame time,\n"
             "fields and sound format; a first clip without sound plays the whole list without sound.\n\n"
             "examples:\n  vadiru play a.avi b.avi\n  vadiru play --speed max --trace out --list show.txt\n"
             "  vadiru play --window --info a.avi b.avi\n"},
    {"capture", "usage: vadiru capture --dir DIR[:RESERVE_MB]... [--frames N] [--duration SECONDS]\n"
                "                      [--audio none|22050|44100|48000] [--pal|--ntsc] [--max-bytes-per-file N]\n"
                "                      [--max-frames-per-file N] [--single-file] [--speed realtime|max|X]\n\n"
                "Captures from the simulated encoder into numbered AVI files (Cap_NNNN.avi), filling one\n"
                "directory up to its reserve of free megabytes before the next. Ctrl-C, SIGTERM or q ends\n"
                "the capture and finishes its files; a file cut by a kill or a power loss is mended by\n"
                "`vadiru repair`.\n"
                "  --frames N       frames in all (300 unless --duration is given)\n"
                "  --duration S     seconds to capture\n"
                "%s\n"
                "example:\n  vadiru capture --dir caps:500 --dir /mnt/spare --duration 60\n"},
    {"repair", "usage: vadiru repair FILE... [--in-place]\n\n"
               "Mends capture files cut by a kill or a power loss: walks their chunks, keeps every whole\n"
               "frame and sound chunk, drops a torn last chunk, and writes new headers and a new index.\n"
               "The mended copy is FILE.repaired.avi beside the original; with --in-place the original\n"
               "is replaced by it once it is written whole.\n\n"
               "example:\n  vadiru repair caps/Cap_0003.avi\n"},
    {"conform", "usage: vadiru conform IN.avi OUT.avi [--wav OUT.wav]\n\n"
                "Writes a copy of a Motion-JPEG AVI that the board plays: every frame gets the \"AVI1\" APP0\n"
                "marker in place of its JFIF marker (the image data untouched), the sound is interleaved\n"
                "16-bit PCM, and the index is new. --wav writes the sound into a WAV file instead.\n\n"
                "example:\n  ffmpeg -i in.mov -c:v mjpeg -q:v 3 -s 720x576 -c:a pcm_s16le -ar 48000 -ac 2 in.avi\n"
                "  vadiru conform in.avi board.avi\n"},
};

} // namespace

std::string command_help(const char* command)
{
    for (const help_text& t : texts) {
        if (std::strcmp(t.command, command) != 0)
            continue;
        std::string text = t.text;
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, speed_help);
        return text;
    }
    return {};
}
