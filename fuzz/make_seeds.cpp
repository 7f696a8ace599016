// fuzz_seeds DIR: writes the seed corpora of the fuzz targets into DIR/avi
// and DIR/wav, replacing what was there.
#include "fuzz/seeds.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void write_corpus(const fs::path& dir, const std::vector<fuzz::seed>& seeds)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const fuzz::seed& s : seeds)
        fixtures::write_file((dir / s.name).string(), s.bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    try {
        const fs::path dir = argv[1];
        fs::create_directories(dir);
        write_corpus(dir / "avi", fuzz::avi_seeds(dir.string()));
        write_corpus(dir / "wav", fuzz::wav_seeds());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
