// The clips `vadiru play` plays: from its arguments or from a list file of
// one clip a line, `PATH [wav=PATH] [start=N|Nms] [end=N|Nms] [noaudio]
// [keeplengths] [nolimits]`, `#` starting a comment, paths with spaces in
// double quotes.
#pragma once

#include "vadiru.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct play_clip {
    std::string path;
    std::string wav; // empty: none
    std::optional<PlayPos> start;
    std::optional<PlayPos> end;
    uint32_t flags = 0; // ADDFILE_*
};

// "N" frames or "Nms" milliseconds; false when it is neither.
bool parse_position(const std::string& text, PlayPos* out);
// One line of a list file; false with *error naming what is wrong. A blank
// or comment line gives no clip (*clip left empty).
bool parse_list_line(const std::string& line, std::optional<play_clip>* clip, std::string* error);
// The whole file; *error names the line at fault. Relative paths in it are
// taken from the list file's folder.
bool read_list_file(const std::string& path, std::vector<play_clip>* clips, std::string* error);
