/*
 * Turns a height function, and optionally a split function, into terrain data tile by tile, then
 * saves such data under the static folder of a game folder.
 */
#include "tests/support/TerrainWriter.h"

#include <filesystem>

#include "tests/support/FixtureCheck.h"

namespace testsupport {

TerrainDataWriter TerrainWriter::fromHeights(int width, int height, const HeightFunction& heights,
                                             const SplitFunction& split)
{
    TerrainDataWriter terrain(width, height);
    for (int ty = 0; ty < height; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            terrain.setHeight(tx, ty, heights(tx, ty));
            // Calling an empty std::function throws, so without a split function the splits stay
            // as the writer's constructor left them.
            if (split)
                terrain.setSplit(tx, ty, split(tx, ty));
        }
    }
    return terrain;
}

std::string TerrainWriter::write(const std::string& gameFolder, int map, const TerrainDataWriter& terrain)
{
    std::filesystem::create_directories(gameFolder + "/static");
    const std::string path = gameFolder + "/static/terrain." + std::to_string(map);
    FIXTURE_EXPECT(terrain.writeFile(path)) << path;
    return path;
}

} // namespace testsupport
