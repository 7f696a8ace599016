// libFuzzer target: ParseWAVFile on each input, from memory and from a
// file on disk through the MediaFile layer, with the checks of reader_checks.h.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::settle("WAV", fuzz::check_wav_input(data, size, fuzz::disk_path()));
}
