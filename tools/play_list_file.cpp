#include "tools/play_list_file.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// Splits at blanks outside double quotes; the quotes go. Stops at '#'
// outside quotes. False when a quote is not closed.
bool split(const std::string& line, std::vector<std::string>* words)
{
    std::string word;
    bool quoted = false, have = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            have = true;
        } else if (!quoted && c == '#') {
            break;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (have)
                words->push_back(word);
            word.clear();
            have = false;
        } else {
            word += c;
            have = true;
        }
    }
    if (have)
        words->push_back(word);
    return !quoted;
}

bool option(play_clip& clip, const std::string& word, std::string* error)
{
    if (word == "noaudio")
        clip.flags |= ADDFILE_NO_AUDIO;
    else if (word == "keeplengths")
        clip.flags |= ADDFILE_KEEP_LENGTHS;
    else if (word == "nolimits")
        clip.flags |= ADDFILE_NO_LIMITS;
    else if (word.starts_with("wav="))
        clip.wav = word.substr(4);
    else if (word.starts_with("start=") || word.starts_with("end=")) {
        const bool start = word[0] == 's';
        PlayPos pos{};
        if (!parse_position(word.substr(start ? 6 : 4), &pos)) {
            *error = "'" + word + "' is not a frame number N or a time Nms";
            return false;
        }
        (start ? clip.start : clip.end) = pos;
    } else {
        *error = "unknown option '" + word + "'";
        return false;
    }
    return true;
}

} // namespace

bool parse_position(const std::string& text, PlayPos* out)
{
    const bool ms = text.ends_with("ms");
    const std::string digits = ms ? text.substr(0, text.size() - 2) : text;
    if (digits.empty() || digits.size() > 9)
        return false;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    *out = PlayPos{0, ms ? 0u : 1u, static_cast<uint32_t>(std::stoul(digits))};
    return true;
}

bool parse_list_line(const std::string& line, std::optional<play_clip>* clip, std::string* error)
{
    clip->reset();
    std::vector<std::string> words;
    if (!split(line, &words)) {
        *error = "a double quote is not closed";
        return false;
    }
    if (words.empty())
        return true;
    play_clip c;
    c.path = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        if (!option(c, words[i], error))
            return false;
    }
    *clip = c;
    return true;
}

namespace {

// A relative path in a list file names a file beside the list file, wherever
// the command is run from.
std::string beside(const std::filesystem::path& folder, const std::string& path)
{
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return path;
    return (folder / path).lexically_normal().string();
}

play_clip from_folder(const std::filesystem::path& folder, play_clip c)
{
    c.path = beside(folder, c.path);
    c.wav = beside(folder, c.wav);
    return c;
}

} // namespace

bool read_list_file(const std::string& path, std::vector<play_clip>* clips, std::string* error)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    unsigned number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::optional<play_clip> clip;
        if (!parse_list_line(line, &clip, error)) {
            *error = path + ":" + std::to_string(number) + ": " + *error;
            return false;
        }
        if (clip)
            clips->push_back(from_folder(folder, *clip));
    }
    if (clips->empty()) {
        *error = path + ": no clip in the list";
        return false;
    }
    return true;
}
