#include "tools/commands.h"

#include "vadiru.h"

#include <cstdio>
#include <string>

int fail_with_error(const char* command, const char* what, uint32_t location, uint32_t error)
{
    const char* meaning = vadiru_error_meaning(error);
    std::fprintf(stderr, "vadiru %s: %s: location %lu, error %lu: %s\n", command, what,
                 static_cast<unsigned long>(location), static_cast<unsigned long>(error),
                 meaning ? meaning : "unknown error");
    return 1;
}

namespace {

// File access failures carry the system's error code, and short reads the
// byte counts, in the report's details.
void print_file_details(const ErrorInfoEx& info)
{
    const bool read = info.dwError == VADIRU_ERR_FILE_READ;
    const bool file_access = info.dwError >= VADIRU_ERR_FILE_OPEN && info.dwError <= VADIRU_ERR_FILE_CLOSE;
    std::string details;
    if (read)
        details = std::to_string(info.dwInfo3) + " of " + std::to_string(info.dwInfo2) + " bytes read";
    if (file_access && info.dwDetail != 0)
        details += (read ? ", " : "") + std::string("system error ") + std::to_string(info.dwDetail);
    else if (read)
        details += ": the file ends there";
    if (!details.empty())
        std::fprintf(stderr, "  %s\n", details.c_str());
}

// The play list's compatibility checks, by number: the property compared.
const char* mismatch_property(uint32_t check)
{
    switch (check) {
    case 1: return "frame time (microseconds per frame)";
    case 2: return "frame height";
    case 3: return "frame width";
    case 4: return "fields per frame";
    case 5: return "bitmap height";
    case 6: return "bitmap width";
    case 7: return "compression";
    case 8: return "sound";
    case 9: return "sound format tag";
    case 10: return "sound channels";
    case 11: return "sound sample rate (Hz)";
    case 12: return "sound bits per sample";
    default: return nullptr;
    }
}

void print_mismatch(const ErrorInfoEx& info)
{
    const char* property = mismatch_property(info.dwDetail);
    if (property == nullptr)
        return;
    if (info.dwDetail == 8) { // sound present: info 3 and 6 say whether it is valid
        std::fprintf(stderr, "  the sound differs: %s in the first clip, %s in clip %lu\n", info.dwInfo3 ? "present" : "none",
                     info.dwInfo6 ? "present" : "none", static_cast<unsigned long>(info.dwInfo4 + 1));
        return;
    }
    std::fprintf(stderr, "  the %s differs: %lu in the first clip, %lu in clip %lu\n", property,
                 static_cast<unsigned long>(info.dwInfo2), static_cast<unsigned long>(info.dwInfo4),
                 static_cast<unsigned long>(info.dwInfo3 + 1));
}

// What a refusal means for the user's file, and what to do.
void print_cure(const ErrorInfoEx& info)
{
    if (info.dwError == VADIRU_ERR_NOT_MJPEG && (info.dwLocation == 48 || info.dwLocation == 49))
        std::fprintf(stderr, "  the first frame lacks the \"AVI1\" APP0 marker that board frames carry (ffmpeg and most\n"
                             "  tools write a JFIF marker); `vadiru conform IN.avi OUT.avi` writes a copy the board plays\n");
    else if (info.dwError == VADIRU_ERR_FILE_MISMATCH)
        print_mismatch(info);
}

} // namespace

int fail_not_attached(const char* command, uint32_t attach_status)
{
    char what[64];
    std::snprintf(what, sizeof what, "the library could not attach (attach status %lu)",
                  static_cast<unsigned long>(attach_status));
    return fail_with_error(command, what, 0, VADIRU_ERR_NOT_ATTACHED);
}

// Init reports nothing when the driver fails, and the last report is then
// not Init's: the configuration says which of the two it was.
int fail_init(const char* command)
{
    static VadiruConfig c{};
    c.dwSize = sizeof c;
    if (vadiru_GetConfig(&c) == 1 && c.dwAttachStatus != 0)
        return fail_not_attached(command, c.dwAttachStatus);
    return fail_with_error(command, "the board driver did not start", 0, VADIRU_ERR_DRIVER);
}

// Only after a successful Init: before it, and after GoodBye, the library
// answers with a report of its own (300, not initialised).
int fail_with_last_error(const char* command, const char* what)
{
    ErrorInfoEx info{};
    zkAVIPlay_GetErrorEx(1, &info);
    fail_with_error(command, what, info.dwLocation, info.dwError);
    print_file_details(info);
    print_cure(info);
    return 1;
}
