#include "support/made_clips.h"

#include "platform/platform.h"
#include "support/vadiru_test.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

namespace vadiru_test {
namespace {

namespace fs = std::filesystem;

fs::path store()
{
    const char* root = std::getenv("VADIRU_TEST_ROOT");
    if (!root || !*root)
        return {};
    const fs::path dir = fs::path(root) / "made-clips";
    std::error_code ec;
    return fs::is_directory(dir, ec) ? dir : fs::path{};
}

// Every field of the recipe but where the files go: a field added to
// clip_spec belongs here too.
std::string key(const clipmaker::clip_spec& r)
{
    std::ostringstream out;
    out << r.frames << "f_" << r.width << "x" << r.height << "_" << r.micro_sec_per_frame << "us_" << r.fields
        << "fields" << r.polarity << "_" << r.audio_rate << "Hz_" << (r.wav_path.empty() ? "avi" : "wav") << "_";
    if (r.audio_seconds)
        out << std::hexfloat << *r.audio_seconds << std::defaultfloat << "s_";
    out << (r.absolute_index ? "absolute" : "relative") << "_q" << r.quality << "_n" << r.first_number;
    return out.str();
}

// The recipe's files inside folder dir.
clipmaker::clip_spec in_folder(clipmaker::clip_spec r, const fs::path& dir)
{
    r.path = (dir / "clip.avi").string();
    if (!r.wav_path.empty())
        r.wav_path = (dir / "clip.wav").string();
    return r;
}

// Makes the clip in a folder of this process's own and renames it into
// place; a folder already there (another process was quicker) stays.
bool make_in_store(const clipmaker::clip_spec& recipe, const fs::path& entry, std::string* error)
{
    static const unsigned token = std::random_device{}();
    const fs::path own = entry.string() + ".making" + std::to_string(plat::process_id()) + "r" + std::to_string(token);
    std::error_code ec;
    fs::remove_all(own, ec);
    fs::create_directories(own, ec);
    if (ec || !clipmaker::write_clip(in_folder(recipe, own), error)) {
        if (ec && error)
            *error = "cannot create " + own.string() + ": " + ec.message();
        fs::remove_all(own, ec);
        return false;
    }
    fs::rename(own, entry, ec);
    if (ec) {
        fs::remove_all(own, ec);
        if (!fs::is_directory(entry, ec)) {
            if (error)
                *error = "cannot store " + entry.string();
            return false;
        }
    }
    return true;
}

// One process makes a clip while the others that want it wait: its lock
// folder is there until the clip is. A maker that failed or was killed
// leaves the waiters to make it themselves.
bool wait_for_maker(const fs::path& entry, const fs::path& lock)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60 * time_scale());
    std::error_code ec;
    while (fs::is_directory(lock, ec) && !fs::is_directory(entry, ec) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::is_directory(entry, ec);
}

bool stored(const clipmaker::clip_spec& recipe, const fs::path& entry, std::string* error)
{
    std::error_code ec;
    if (fs::is_directory(entry, ec))
        return true;
    const fs::path lock = entry.string() + ".lock";
    if (!fs::create_directory(lock, ec)) {
        if (wait_for_maker(entry, lock))
            return true;
        return make_in_store(recipe, entry, error);
    }
    // The maker before may have finished between the look and the lock.
    const bool made = fs::is_directory(entry, ec) || make_in_store(recipe, entry, error);
    fs::remove(lock, ec);
    return made;
}

bool copy(const std::string& from, const std::string& to, std::string* error)
{
    // Removed first: mingw's copy_file refuses to overwrite ("File exists").
    std::error_code ec;
    fs::remove(to, ec);
    fs::copy_file(from, to, ec);
    if (ec && error)
        *error = "cannot copy " + from + " to " + to + ": " + ec.message();
    return !ec;
}

// A clip this small is made sooner than it is found and copied: under Wine
// the 999 clips of 64x48 took 16 s through the store and 6 s made.
bool worth_storing(const clipmaker::clip_spec& r)
{
    return uint64_t{r.frames} * r.width * r.height >= 1000000;
}

} // namespace

bool made_clip(const clipmaker::clip_spec& recipe, std::string* error)
{
    const fs::path dir = store();
    if (dir.empty() || recipe.progress || !worth_storing(recipe))
        return clipmaker::write_clip(recipe, error);
    const fs::path entry = dir / key(recipe);
    if (!stored(recipe, entry, error))
        return false;
    const clipmaker::clip_spec stored = in_folder(recipe, entry);
    return copy(stored.path, recipe.path, error) &&
           (recipe.wav_path.empty() || copy(stored.wav_path, recipe.wav_path, error));
}

} // namespace vadiru_test
