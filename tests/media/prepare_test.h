// What the tests of entry preparation share: clips added to the play list
// through the exports, prepared entry by entry, and everything released
// again at the end.
#pragma once

#include "media_test.h"

#include "media/index_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace prepare_test {

struct Clip {
    fixtures::avi_plan plan;
    std::optional<uint32_t> first, last; // frames; unset: the file's own
    uint32_t flags = 0;
    std::optional<fixtures::wav_plan> wav; // set: the sound comes from a WAV file
};

// Audio chunks of equal length.
std::vector<uint32_t> chunks(size_t count, uint32_t length);

class PrepareTest : public media_test::SessionTest {
protected:
    // Buffered reading with the files kept open, unless a test turns the
    // settings on.
    void SetUp() override;
    void TearDown() override;
    // Adds the clip as the next entry and returns its number; the layout of
    // the AVI file is kept for the expectations.
    uint32_t add(const Clip& clip);
    PlayListEntry& entry(uint32_t i) { return playList[i]; }
    // File position of the data of a chunk in entry i's file.
    uint32_t video_data(uint32_t i, size_t frame) const;
    uint32_t audio_data(uint32_t i, size_t chunk) const;
    uint32_t file_size(uint32_t i) const;
    std::string path(uint32_t i) const;

    // Nothing of entry i is held: no buffer, no open file, no bit.
    static void expect_released(const PlayListEntry& e);

private:
    std::vector<fixtures::avi_layout> layouts_;
    std::vector<uint32_t> sizes_;
};

} // namespace prepare_test
