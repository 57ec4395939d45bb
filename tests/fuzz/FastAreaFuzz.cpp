// The fast-area block reader over arbitrary bytes, restoring into a fast area bound to a flat map
// of 16 x 16 cells (wrapping, so that placed cells fold): whatever it accepts or refuses, the cells
// it holds afterwards lie in the grid, and releasing them leaves nothing loaded.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/SaveStream.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/TerrainDataWriter.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaCell.h"

namespace {

// One static World, built on the first input, serves the whole run: it writes a flat terrain file
// into a per-process folder, loads a map from it and keeps the view and fast area. Each input
// binds the area to that map, restores cells from an in-memory stream, probes the ring just
// outside the grid, then updates the area with no view or map.
constexpr int MapNumber = 7;
constexpr int SizeTiles = 128;

// Declared early because scratchFolder() registers it for exit and it calls scratchFolder() in
// turn.
void removeScratchFolder();

const std::string& scratchFolder()
{
    // Allocated and never deleted: the exit handler is registered before this initialiser ends, so
    // a plain static string would be destroyed before the handler reads it.
    static const std::string& path = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/q7-fuzz-fastarea-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/static");
        std::filesystem::create_directories(folder + "/savegame");
        std::filesystem::create_directories(folder + "/RUNTIME");
        std::atexit(removeScratchFolder);
        return folder;
    }());
    return path;
}

void removeScratchFolder()
{
    // With an error code a failed removal does not throw; an exception leaving an exit handler
    // would terminate the process.
    std::error_code error;
    std::filesystem::remove_all(scratchFolder(), error);
}

struct World {
    int mode = 1;
    std::unique_ptr<GameMap> map;
    FastArea area;
    WorldView view;

    World()
    {
        TerrainDataWriter terrain(SizeTiles, SizeTiles);
        terrain.flags = 0x2;
        if (!terrain.writeFile(scratchFolder() + "/static/terrain." + std::to_string(MapNumber)))
            std::abort();
        map = std::make_unique<GameMap>(MapNumber, GameMapContext{scratchFolder(), &mode, false});
        if (!map->load())
            std::abort();
        view.setCameraMode(0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    world.area.update(&world.view, world.map.get(), false, false);
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    {
        // restore() takes no stream, so the scope makes this one the save stream; it ends before
        // the file is closed.
        SaveStreamScope scope(in);
        world.area.restore();
    }
    std::fclose(in);
    // Both loops overrun the grid by one on each side: at width 16, columns -1 and 16 must answer
    // 0.
    for (int row = -1; row <= world.area.height(); ++row)
        for (int column = -1; column <= world.area.width(); ++column) {
            const bool inside = row >= 0 && column >= 0 && row < world.area.height() && column < world.area.width();
            if (!inside && world.area.cellFlags(column, row) != 0)
                std::abort();
        }
    world.area.update(nullptr, nullptr, false, true);
    return 0;
}
