// What both fuzz targets share: the library attached once per process (its
// LLVMFuzzerInitialize), and a fault turned into an abort, so that libFuzzer
// keeps the input.
#pragma once

#include "fuzz/reader_checks.h"

namespace fuzz {

// The file in the process's scratch folder each input is written to.
const char* disk_path();

// Aborts with the fault named, or returns 0 for libFuzzer.
int settle(const char* reader, const verdict& v);

} // namespace fuzz
