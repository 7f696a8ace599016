#include "board/sim/jpeg_trap.h"

namespace kdxsim {
namespace {

void on_error(j_common_ptr info)
{
    auto* trap = reinterpret_cast<jpeg_trap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->back, 1);
}

// Level -1 is a warning; trace messages (level 0 and above) are dropped.
void on_message(j_common_ptr info, int level)
{
    auto* trap = reinterpret_cast<jpeg_trap*>(info->err);
    if (level >= 0)
        return;
    ++info->err->num_warnings;
    if (!trap->warned) {
        trap->warned = true;
        info->err->format_message(info, trap->message);
    }
}

} // namespace

void jpeg_trap_install(jpeg_decompress_struct& info, jpeg_trap& trap)
{
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = on_error;
    trap.manager.emit_message = on_message;
    trap.warned = false;
    trap.message[0] = '\0';
}

} // namespace kdxsim
