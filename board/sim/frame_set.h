// Frames the encoder encodes once (KDXSIM_ENCODE=once): a small set for one
// picture form, cycled. Frame k of the set is the clip maker's frame k; frame
// n of a stream is the set's frame n mod set_size with its comment segments
// renamed "vaDiru frame n", so that a capture names every frame as a freshly
// encoded one does (the big digits in the picture run 0 .. set_size - 1).
// Frames can be padded to a given size (KDXSIM_FRAME_BYTES) with comment
// segments behind each field's own, so that a capture runs at a card's data
// rate.
#pragma once

#include "clipmaker/mjpeg_frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxsim {

class frame_set {
public:
    static constexpr uint32_t set_size = 8;

    // The set's frame for stream frame number, or null while it is still to
    // be encoded (with form.number = number % set_size). A form other than
    // the last one asked for empties the set.
    const std::vector<uint8_t>* find(const clipmaker::frame_spec& form, uint32_t number);
    void keep(const clipmaker::frame_spec& form, uint32_t number, std::vector<uint8_t> frame);
    // Frames kept from now on are padded to about bytes (0: not padded); a
    // new size empties the set.
    void pad_to(uint32_t bytes);

private:
    static bool same_form(const clipmaker::frame_spec& a, const clipmaker::frame_spec& b);

    clipmaker::frame_spec form_{};
    uint32_t padded_to_ = 0;
    std::vector<std::vector<uint8_t>> frames_;
};

// The size of frame with its comments naming number, written into out when it
// fits capacity; 0 when frame is not laid out as the clip maker makes it.
size_t renumber_frame(const std::vector<uint8_t>& frame, uint32_t number, uint8_t* out, size_t capacity);

} // namespace kdxsim
