/*
 * Maps a terrain file into memory and answers height, tile, water and surface queries from the
 * mapped bytes. load() drops the old view and item store, opens the file through openFiles(),
 * parses it, copies its water values and flags, and only then builds the item store. openFiles()
 * also serves a loaded map whose file was closed, and parses again because the view may have
 * moved. Water and attribute queries go through levelRecord(), which prefers a fast-area terrain
 * object's per-tile values; position wrapping works only in mode 1.
 */
#include "world/GameMap.h"

#include <cmath>
#include <cstdio>

#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "render/BitmapInfo.h"
#include "world/GameMapTable.h"
#include "world/MapItemStore.h"
#include "world/NpcPresenceSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/TerrainCell.h"

namespace {

// trunc(value x scale / 128), the product formed in floating point.
int scaled(int value, int scale)
{
    // The cast truncates toward zero, so a falling slope rounds up: -3 x 50 / 128 = -1.17 gives
    // -1.
    return static_cast<int>(static_cast<float>(value) * static_cast<float>(scale) / 128.0f);
}

// Into [0, span): whole spans added or taken away.
float wrapInto(float value, float span)
{
    if (value >= 0.0f && value < span)
        return value;
    value = std::fmod(value, span);
    // fmod keeps the sign of its input: with a span of 8192, -10 stays -10 and becomes 8182 here.
    if (value < 0.0f)
        value += span;
    // A tiny negative value plus span can round to span itself, which lies outside the range; it
    // becomes 0, as does NaN.
    return value < span ? value : 0.0f;
}

// Into [-span / 2, span / 2]: the shorter way round.
float shortest(float delta, float span)
{
    const float half = span / 2.0f;
    if (delta >= -half && delta <= half)
        return delta;
    // fmod leaves less than one span either way, so a single correction is enough: 8000 in a span
    // of 8192 becomes -192.
    delta = std::fmod(delta, span);
    if (delta > half)
        delta -= span;
    else if (delta < -half)
        delta += span;
    return delta;
}

} // namespace

GameMap::GameMap(int number, GameMapContext context) : number(number), context_(std::move(context))
{
}

// Defined here because the header only forward-declares FlexFile and MapItemStore, and unique_ptr
// needs the complete types to delete them.
GameMap::~GameMap() = default;

std::string GameMap::terrainPathOf(const GameMapContext& context, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "terrain.%d", number);
    return win::resolvePath(context.dataFolder + "/static/" + name);
}

void GameMap::buildPaths()
{
    char name[32];
    terrainPath_ = terrainPathOf(context_, number);
    std::snprintf(name, sizeof name, context_.textures16 ? "texture16.%d" : "texture8.%d", number);
    texturePath_ = win::resolvePath(context_.dataFolder + "/static/" + name);
}

bool GameMap::openFiles()
{
    // load() sets number to -1 for a missing terrain file, so this returns before OPEN_ALWAYS
    // could create an empty one.
    if (number == -1)
        return true;
    if (!terrainFile_.isOpen()) {
        buildPaths();
        if (!terrainFile_.open(terrainPath_.c_str(), win::GENERIC_READ, 0, win::OPEN_ALWAYS,
                               win::FILE_ATTRIBUTE_NORMAL))
            return false;
        // The view may have moved or the file changed since the last check.
        if (loaded && !terrain_.parse(terrainFile_.data(), terrainFile_.size())) {
            // Closed again so that the next call retries instead of taking the file for open and
            // checked.
            terrainFile_.close();
            return false;
        }
    }
    if (!textures_ && (mode() == 1 || mode() == 3)) {
        auto archive = std::make_unique<FlexFile>();
        if (archive->open(texturePath_.c_str(), win::GENERIC_READ, 0, 1)) {
            // Moved in only after a successful open, so a non-null textures_ means a usable
            // archive.
            textures_ = std::move(archive);
        } else if (!texturesReported_) {
            // The map goes on without its pre-rendered textures.
            texturesReported_ = true;
            FileProblems::reportUnlessMissing(texturePath_, archive->refusal());
        }
    }
    return true;
}

bool GameMap::load()
{
    const int saved = number;
    // Must come before number may turn into -1 below, since the paths are formed from it.
    buildPaths();
    terrainFile_.close();
    terrain_.clear();
    loadError_.clear();
    if (!win::fileExists(terrainPath_.c_str()))
        number = -1;
    itemStore_.reset();
    const bool opened = openFiles();
    number = saved;
    if (!opened) {
        logMessage("Error loading %s", terrainPath_.c_str());
        const std::string why = win::describeOpenFailure(terrainPath_.c_str());
        loadError_ = terrainPath_ + " " + (why.empty() ? "cannot be mapped" : why);
        return false;
    }
    // openFiles() succeeded without opening anything, which happens only on the -1 route: the file
    // does not exist.
    if (!terrainFile_.isOpen()) {
        loadError_ = terrainPath_ + " is missing";
        return false;
    }
    bool zeroExtent = false;
    // On a first load this is the only parse, because openFiles() parses only once loaded is set.
    if (!terrain_.parse(terrainFile_.data(), terrainFile_.size(), &zeroExtent)) {
        if (!zeroExtent)
            logMessage("Error loading %s", terrainPath_.c_str());
        loadError_ = terrainPath_ + (zeroExtent ? " has a width or height of 0" : " is damaged");
        terrainFile_.close();
        return false;
    }
    waterHeight = terrain_.waterHeight;
    waveAmplitude = terrain_.waveAmplitude;
    flags = terrain_.flags;
    // A failed pool load leaves the store empty and does not fail the map. The NPCs of a map not
    // visited before are placed by the NPC service.
    itemStore_ = std::make_unique<MapItemStore>(*this);
    if (itemStore_->loadPools())
        logMessage("Map %d loaded with its item store\n", number);
    else
        logMessage("Map %d loaded; its item pools are missing or damaged\n", number);
    // Without a game mode, or when a nonfixed file exists for this map, no NPCs are placed.
    if (mode() != 0 && !MapItemStore::nonfixedFileExists(context_, number))
        NpcPresenceSink::placeMapNpcs(*this);
    // Set last: until here openFiles() leaves parsing to load().
    loaded = true;
    return true;
}

int GameMap::chunkWordOffset(int tx, int ty) const
{
    return terrain_.valid() ? terrain_.chunkWordOffset(tx, ty) : -1;
}

int GameMap::getCornerHeight(int tx, int ty) const
{
    // The low 12 bits hold the height in steps of 4, so 0x8123 gives 0x123 x 4 = 1164; the split
    // bit 15 is masked off.
    return terrain_.valid() ? (terrainWord(terrain_.tile(tx, ty)) & 0x0FFF) * 4 : 0;
}

std::uint32_t GameMap::getTileWord(int tx, int ty) const
{
    if (!terrain_.valid())
        return 0;
    const std::uint8_t* p = terrain_.tile(tx, ty);
    // Word 1 is widened before the shift, since a set top bit would overflow a signed int. Words
    // 0x8123 and 0x0042 give 0x00428123.
    return terrainWord(p) | static_cast<std::uint32_t>(terrainWord(p + 2)) << 16;
}

const std::uint8_t* GameMap::getTileWordPointer(int tx, int ty) const
{
    // Points into the mapped view, so it must not be kept across a load() or a reopening of the
    // file.
    return terrain_.valid() ? terrain_.tile(tx, ty) : nullptr;
}

void GameMap::getTileTexture(int tx, int ty, int& index, int& frame) const
{
    // Word 1 holds the texture above bit 5 and the frame in bits 0 to 3: 0x1A43 gives texture 105,
    // frame 3.
    const std::uint32_t word1 = getTileWord(tx, ty) >> 16;
    index = static_cast<int>(word1 >> 6);
    frame = static_cast<int>(word1 & 0xF);
}

int GameMap::getHeight(int x, int y) const
{
    if (!terrain_.valid())
        return 0;
    // Expects x and y of 0 or more, as the division truncates toward zero. v runs against y: 127
    // on the tile's own row of corners (c, d), 0 next to the following row (a, b).
    const int tx = x / 128;
    const int ty = y / 128;
    const int u = x - 128 * tx;
    const int v = 127 - (y - 128 * ty);
    const int c = getCornerHeight(tx, ty);
    const int d = getCornerHeight(tx + 1, ty);
    const int a = getCornerHeight(tx, ty + 1);
    const int b = getCornerHeight(tx + 1, ty + 1);
    // Bit 15 of the tile's own word 0 picks the diagonal, as the terrain mesh cuts it.
    const bool antiDiagonal = (terrainWord(terrain_.tile(tx, ty)) & 0x8000) != 0;
    // The cut runs from d to a. With u = 20 and v = 97, v - u is 77, so the point lies on c's
    // side: blend from c to d by u, then toward a.
    if (antiDiagonal) {
        if (v - u > 1) {
            const int m = c + scaled(d - c, u);
            return m + scaled(a - m, 128 - v);
        }
        const int m = b + scaled(a - b, 128 - u);
        return m + scaled(d - m, v);
    }
    // The cut runs from c to b. With u = v = 96 and d = 400, c = 272, b = 528, m is 400 - 32 = 368
    // and the height 368 + 40 = 408.
    if (u + v > 128) {
        const int m = d + scaled(c - d, 128 - u);
        return m + scaled(b - m, 128 - v);
    }
    const int m = a + scaled(b - a, u);
    return m + scaled(c - m, v);
}

const TerrainCell* GameMap::levelRecord(float x, float y, int& slot) const
{
    const int tx = static_cast<int>(x / 128.0f);
    const int ty = static_cast<int>(y / 128.0f);
    // Fast-area cells are 8 x 8 tiles, stored column by column. Point (1400, 300) is tile (10, 2):
    // slot 2 x 8 + 2 = 18 of cell (1, 0).
    slot = (tx & 7) * 8 + (ty & 7);
    // Taken without checking that it covers the point, so whoever sets it must query only points
    // of that cell.
    if (cellUnderConstruction)
        return cellUnderConstruction;
    // Otherwise the current terrain object of the loaded fast-area cell under the point.
    if (!fastArea || fastArea->map() != this)
        return nullptr;
    const int column = tx >> 3;
    const int row = ty >> 3;
    if (!(fastArea->cellFlags(column, row) & FastAreaCell::flagLoaded))
        return nullptr;
    return fastArea->getTerrainCell(column, row);
}

float GameMap::getWaterHeight(float x, float y) const
{
    int slot = 0;
    const TerrainCell* cell = levelRecord(x, y, slot);
    return cell ? cell->waterHeight[slot] : static_cast<float>(waterHeight);
}

float GameMap::getWaveHeight(float x, float y) const
{
    int slot = 0;
    const TerrainCell* cell = levelRecord(x, y, slot);
    return cell ? cell->waveAmplitude[slot] : waveAmplitude;
}

float GameMap::getWaterSurface(float x, float y) const
{
    float wave = 0.0f;
    if (gameMapTable) {
        // The integer division keeps the wave constant across a tile; eight table steps a tile
        // repeat it every 8 tiles. x = 700 with phase 0.5 gives 5.5 x 8 = 44, and the mask also
        // brings negative values into 0 to 63.
        const int i = static_cast<int>((static_cast<int>(x) / 128 + waveXPhase) * 8.0f) & 63;
        const int j = static_cast<int>((static_cast<int>(y) / 128 + waveYPhase) * 8.0f) & 63;
        wave = gameMapTable->waveTable[j][i];
    }
    return getWaterHeight(x, y) + getWaveHeight(x, y) * wave;
}

int GameMap::getCellAttribute(float x, float y) const
{
    int slot = 0;
    const TerrainCell* cell = levelRecord(x, y, slot);
    return cell ? static_cast<int>((cell->flags & TerrainCell::AttributeMask) >> 4) : 0;
}

std::uint32_t GameMap::getSurfaceFlags(float x, float y, const BitmapInfoSource& textures) const
{
    int index = 0, frame = 0;
    // floor rather than a cast, so that x = -5 falls on tile -1 and not on tile 0.
    getTileTexture(static_cast<int>(std::floor(x / 128.0f)), static_cast<int>(std::floor(y / 128.0f)), index, frame);
    return surfaceFlagsOf(index, textures);
}

std::uint32_t GameMap::surfaceFlagsOf(int texture, const BitmapInfoSource& textures)
{
    const BitmapInfo* info = texture >= 0 ? textures.getInfo(texture) : nullptr;
    return info ? static_cast<std::uint32_t>(info->frameFlagByte) << 8 : 0;
}

Vector3 GameMap::wrapPosition(const Vector3& p) const
{
    if (!wrapping())
        return p;
    // Width and height count tiles, hence the 128; z is never wrapped.
    return Vector3(wrapInto(p.x, static_cast<float>(terrain_.width * 128)),
                   wrapInto(p.y, static_cast<float>(terrain_.height * 128)), p.z);
}

Vector3 GameMap::wrapDelta(const Vector3& a, const Vector3& b) const
{
    Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    if (!wrapping())
        return d;
    d.x = shortest(d.x, static_cast<float>(terrain_.width * 128));
    d.y = shortest(d.y, static_cast<float>(terrain_.height * 128));
    return d;
}
