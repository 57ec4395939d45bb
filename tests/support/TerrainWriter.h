#pragma once
// Terrain fixtures: terrain.%d files in the game's format built from a height function with the
// game's own writer.

#include <functional>
#include <string>

#include "world/TerrainDataWriter.h"

namespace testsupport {

class TerrainWriter {
public:
    // Corner height of tile (tx, ty) in world units, 0..16380 (multiples of 4 keep it exact).
    using HeightFunction = std::function<int(int tx, int ty)>;
    // True where the tile's quad is cut along its anti-diagonal.
    using SplitFunction = std::function<bool(int tx, int ty)>;

    // width x height tiles (powers of two, at least 16) with every corner set from heights.
    static TerrainDataWriter fromHeights(int width, int height, const HeightFunction& heights,
                                         const SplitFunction& split = {});
    // Writes gameFolder/static/terrain.<map> (the folder created); the file's path.
    static std::string write(const std::string& gameFolder, int map, const TerrainDataWriter& terrain);
};

} // namespace testsupport
