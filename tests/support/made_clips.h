// Clips made once a test run: the same recipe in several test processes is
// encoded once (the JPEG work dominates many tests under the sanitizers) and
// copied into each test's own files, which it may then damage or cut.
//
// The store is the folder "made-clips" of $VADIRU_TEST_ROOT. CTest makes it
// empty before the tests and removes it after them (FIXTURES made_clips in
// tests/CMakeLists.txt); without it, a test run alone say, every clip is made
// afresh. Of several processes that want the same clip at once one makes it
// while the others wait; it writes a folder of its own and renames it into
// place, so that a clip is there whole or not at all.
#pragma once

#include "clipmaker/clip.h"

#include <string>

namespace vadiru_test {

// As clipmaker::write_clip: the clip (and its WAV file) at the recipe's paths.
bool made_clip(const clipmaker::clip_spec& recipe, std::string* error);

} // namespace vadiru_test
