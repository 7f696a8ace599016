// libjpeg's error handling for its C++ callers (the simulator's full decode
// and the tests that read frames back): an error jumps back to the caller's
// setjmp with its message kept; a warning (corrupt data that libjpeg would
// paper over) is counted and the first one's message kept, and the caller
// decides whether it fails the image. Between setjmp and the jump the
// caller holds no C++ object that needs a destructor.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kdxsim {

struct jpeg_trap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool warned;
    char message[JMSG_LENGTH_MAX];
};

// Sets info's error manager to the trap (before jpeg_create_decompress) and
// clears the trap.
void jpeg_trap_install(jpeg_decompress_struct& info, jpeg_trap& trap);

} // namespace kdxsim
