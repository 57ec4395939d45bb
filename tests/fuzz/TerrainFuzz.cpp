// The terrain reader over arbitrary bytes: a file it accepts answers every tile and height query
// inside the bytes, and the map loads the same bytes through its mapped file with the same verdict.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "world/GameMap.h"
#include "world/TerrainFile.h"

namespace {

// Judges the same bytes twice, first parsed in memory and then loaded by GameMap from
// static/terrain.0 in a folder of this process, and aborts if the verdicts differ. Accepted
// terrain is also sampled for tile pointers, heights and wrapped distances. The remover is
// declared ahead because scratchFolder registers it for exit while it asks scratchFolder for the
// path.
void removeScratchFolder();

const std::string& scratchFolder()
{
    // Never destroyed, so that the exit handler can still read it.
    static const std::string& path = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/q7-fuzz-terrain-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/static");
        // Registered inside the one-time initializer, so the remover runs once however many inputs
        // were tried.
        std::atexit(removeScratchFolder);
        return folder;
    }());
    return path;
}

void removeScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(scratchFolder(), error);
}

bool writeScratch(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen((scratchFolder() + "/static/terrain.0").c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the condition so the file is closed even after a short write, and a
    // failed flush counts as failure.
    return std::fclose(file) == 0 && ok;
}

void queryEverywhere(const TerrainFile& terrain, const std::uint8_t* data, std::size_t size)
{
    const int w = static_cast<int>(terrain.width);
    const int h = static_cast<int>(terrain.height);
    // Keeps the samples few for any size: a width of 64 gives a step of 5 and 14 columns, from -1
    // to 64. The range starts one tile outside the map on purpose, and tile() must still answer
    // with four bytes inside the input.
    const int stepX = w / 16 + 1;
    const int stepY = h / 16 + 1;
    for (int ty = -1; ty <= h + 1; ty += stepY) {
        for (int tx = -1; tx <= w + 1; tx += stepX) {
            const std::uint8_t* tile = terrain.tile(tx, ty);
            if (tile < data || tile + 4 > data + size)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TerrainFile terrain;
    const bool accepted = terrain.parse(data, size);
    if (accepted)
        queryEverywhere(terrain, data, size);

    if (size == 0 || !writeScratch(data, size))
        return 0;
    int mode = 1;
    GameMap map(0, GameMapContext{scratchFolder(), &mode, false});
    if (map.load() != accepted)
        std::abort();
    if (accepted) {
        const int w = static_cast<int>(terrain.width) * 128;
        const int h = static_cast<int>(terrain.height) * 128;
        // For 8 tiles, h is 1024 and the step 189, an odd stride that keeps the samples from all
        // falling on tile corners.
        for (int y = 0; y < h; y += h / 8 + 61)
            for (int x = 0; x < w; x += w / 8 + 37)
                map.getHeight(x, y);
        map.wrapDelta(Vector3(0.0f, 0.0f, 0.0f), Vector3(1e30f, -1e30f, 0.0f));
    }
    return 0;
}
