// The seed inputs of the fuzz targets: small files of each kind the readers
// accept, and files with one thing wrong, from the test fixtures and the
// clip maker.
#pragma once

#include "fixtures/riff_bytes.h"

#include <string>
#include <vector>

namespace fuzz {

struct seed {
    std::string name;  // file name in the corpus
    fixtures::bytes bytes;
    bool good;         // the reader accepts it
};

// scratch: a folder for the clip maker's files, which are read back.
std::vector<seed> avi_seeds(const std::string& scratch);
std::vector<seed> wav_seeds();

} // namespace fuzz
