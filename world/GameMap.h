#pragma once
// One numbered game map: its terrain file, mapped read-only and read in place, the map's terrain
// texture archive and its water defaults. Coordinates are world units, 128 to a tile; tile (i, j)
// holds the height of its corner at (128 i, 128 j).

#include <cstdint>
#include <memory>
#include <string>

#include "core/MappedFile.h"
#include "core/Vector3.h"
#include "world/GameMapContext.h"
#include "world/TerrainFile.h"

class BitmapInfoSource;
class FlexFile;
class MapItemStore;
class TerrainCell;

class GameMap {
public:
    static constexpr std::uint32_t FlagWraps = 0x2;

    explicit GameMap(int number, GameMapContext context = {});
    ~GameMap();
    GameMap(const GameMap&) = delete;
    GameMap& operator=(const GameMap&) = delete;

    // Reads static/terrain.N. False when it is missing, has a width or height of 0, cannot be mapped
    // or is malformed; the last two log "Error loading %s".
    bool load();
    // Why the last load failed, for the player: the terrain file's path and what is wrong with it.
    const std::string& loadError() const { return loadError_; }
    // Maps the terrain file again when it was closed (and checks it again) and opens the texture
    // archive while a game runs; a missing archive is no failure. True for map number -1.
    bool openFiles();

    // Starts the per-frame count of terrain builds again (once per frame).
    void resetBuildCount() { terrainBuildsThisFrame = 0; }

    // The chunk's start in 32-bit words from the first chunk; -1 for tiles on the filler chunk 0.
    int chunkWordOffset(int tx, int ty) const;
    // Terrain height at a world point (whole units), on the triangle the tile's split bit selects.
    int getHeight(int x, int y) const;
    // Height of the corner of tile (tx, ty), coordinates reduced with the map's masks.
    int getCornerHeight(int tx, int ty) const;
    // Word 0 in the low half, word 1 in the high half.
    std::uint32_t getTileWord(int tx, int ty) const;
    // The tile's two little-endian words inside the mapped file; read-only.
    const std::uint8_t* getTileWordPointer(int tx, int ty) const;
    void getTileTexture(int tx, int ty, int& index, int& frame) const;
    // World units; the water tables of cellUnderConstruction when set, else those of the current
    // terrain object of the loaded fast-area cell under the point, else the map's own values.
    float getWaterHeight(float x, float y) const;
    float getWaveHeight(float x, float y) const;
    // The water surface at a point: water height plus wave amplitude times the wave table's value
    // at the point's tile shifted by the map's wave phases (no wave without the map table).
    float getWaterSurface(float x, float y) const;
    // 0..3: bits 4..5 of the flags of the same terrain object; 0 without one.
    int getCellAttribute(float x, float y) const;
    // The ground's surface flags at a point (0x100: plants grow there): those of the texture of
    // the tile under it, whose frames carry them as their flag byte (flags >> 8); 0 for a texture
    // the source does not describe.
    std::uint32_t getSurfaceFlags(float x, float y, const BitmapInfoSource& textures) const;
    // The surface flags a texture's frames carry (0 for one the source does not describe).
    static std::uint32_t surfaceFlagsOf(int texture, const BitmapInfoSource& textures);
    // While playing on a wrapping map: the point moved into 0..W x 128, 0..H x 128; else unchanged.
    Vector3 wrapPosition(const Vector3& p) const;
    // a - b, the short way across the seam while playing on a wrapping map.
    Vector3 wrapDelta(const Vector3& a, const Vector3& b) const;

    const TerrainFile& terrain() const { return terrain_; }
    const std::string& terrainPath() const { return terrainPath_; }
    // The path of map number's terrain file in the context's data folder.
    static std::string terrainPathOf(const GameMapContext& context, int number);
    const GameMapContext& context() const { return context_; }
    // The map's item store, made by load; null before.
    MapItemStore* itemStore() const { return itemStore_.get(); }
    bool hasTextures() const { return textures_ != nullptr; }
    // The map's texture archive (pre-rendered cell textures, one entry per fast-area cell); null
    // while it is not open.
    FlexFile* textureArchive() { return textures_.get(); }

    int number = -1;
    // 0x2 the map wraps at its edges; bits 0x1 and 0x2 the camera's dungeon and roofed modes;
    // bits 2 to 8 the acoustic environment.
    std::uint32_t flags = 0;
    bool loaded = false;
    std::uint32_t waterHeight = 1200; // world units
    float waveAmplitude = 6.5f;       // world units
    float waveXPhase = 0.0f;
    float waveYPhase = 0.0f;
    // The fast-area terrain object being built or given its level; borrowed, null when none.
    const TerrainCell* cellUnderConstruction = nullptr;
    int terrainBuildsThisFrame = 0;
    int terrainBuildAllowance = 1;

private:
    int mode() const { return context_.gameMode ? *context_.gameMode : 0; }
    bool wrapping() const { return mode() == 1 && (flags & FlagWraps) && terrain_.valid(); }
    void buildPaths();
    const TerrainCell* levelRecord(float x, float y, int& slot) const;

    GameMapContext context_;
    std::string terrainPath_;
    std::string loadError_;
    std::string texturePath_;
    MappedFile terrainFile_;
    TerrainFile terrain_;
    std::unique_ptr<FlexFile> textures_;
    bool texturesReported_ = false;   // a texture archive that cannot be used is reported once
    // Last, so it goes first: its destruction may still read the map.
    std::unique_ptr<MapItemStore> itemStore_;
};
