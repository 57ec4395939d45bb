/*
 * Checks how a map loads its terrain file and answers queries about heights, tile words, textures,
 * water and wrapping, and how the map table hands maps out. Each test writes terrain into the
 * fixture's temporary folder, builds a GameMap over it through context() and compares the answers
 * with values worked out here. The maps read the game mode through a pointer to mode_, so a test
 * can change it after loading. A log sink gathers error traces, which lets the failure tests tell
 * refusals that are traced from silent ones.
 */
#include "world/GameMap.h"

#include <filesystem>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "render/BitmapInfo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tools/StartupData.h"
#include "world/GameMapTable.h"
#include "world/fastarea/TerrainCell.h"

namespace {

using testsupport::TerrainWriter;

constexpr int Width = 32;
constexpr int Height = 16;

// Corner heights in world units; chunk (0, 0) is left flat at 0 so that it is the filler chunk.
int fixtureHeight(int tx, int ty)
{
    if (tx < 16)
        return 0;
    // Gives multiples of 4 from 4 to 4000, because a tile word keeps the height divided by 4 in
    // its low 12 bits. Corner (20, 3): 20 * 37 + 3 * 91 = 1013, modulo 1000 is 13, so the height
    // is 56 and the word holds 14.
    return ((tx * 37 + ty * 91) % 1000) * 4 + 4;
}

bool fixtureSplit(int tx, int ty)
{
    // Alternates the diagonal between neighbouring tiles so that both triangle layouts are
    // sampled: (20, 3) sums to 63 and is split, (19, 3) sums to 60 and is not.
    return tx >= 16 && (tx * 3 + ty) % 2 == 1;
}

// Computed from the fixture's functions, not from the file.
int expectedHeight(int x, int y)
{
    const int tx = x / 128;
    const int ty = y / 128;
    const int u = x % 128;
    // v runs against y, from 127 at the near row down to 0 at the far one. It never reaches 128,
    // so even y % 128 == 0 lies 1/128 of the way to the far row.
    const int v = 127 - y % 128;
    // The modulo makes the last column and row of tiles borrow their outer corners from column 0
    // and row 0.
    auto corner = [](int i, int j) { return fixtureHeight(i % Width, j % Height); };
    const int c = corner(tx, ty);
    const int d = corner(tx + 1, ty);
    const int a = corner(tx, ty + 1);
    const int b = corner(tx + 1, ty + 1);
    // A split tile is cut from A to D, the other kind from C to B. Each branch first interpolates
    // along a row by u, then toward the triangle's third corner by v. The divisions are integer
    // ones that drop the fraction, so regrouping the terms would change results by a unit.
    if (fixtureSplit(tx % Width, ty % Height)) {
        // Points on the diagonal and one unit past it (v - u of 0 or 1) belong to the A, B, D
        // triangle below.
        if (v - u > 1) {
            const int m = c + (d - c) * u / 128;
            return m + (a - m) * (128 - v) / 128;
        }
        const int m = b + (a - b) * (128 - u) / 128;
        return m + (d - m) * v / 128;
    }
    if (u + v > 128) {
        const int m = d + (c - d) * (128 - u) / 128;
        return m + (b - m) * (128 - v) / 128;
    }
    const int m = a + (b - a) * u / 128;
    return m + (c - m) * v / 128;
}

class GameMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Errors only: a map's load also traces that it loaded.
        previousSink_ = setLogSink([this](const char* text) {
            if (std::string_view(text).substr(0, 4) != "Map ")
                log_.push_back(text);
        });
    }
    // The sink's lambda holds this, so it must be gone before the fixture is destroyed.
    void TearDown() override { setLogSink(previousSink_); }

    TerrainDataWriter fixture() const
    {
        TerrainDataWriter terrain = TerrainWriter::fromHeights(Width, Height, fixtureHeight, fixtureSplit);
        terrain.waterHeight = 900;
        terrain.waveAmplitude = 3.5f;
        terrain.setTexture(20, 3, 17, 2);
        return terrain;
    }

    // Hands out the address of mode_, not its value; maps already built see later changes.
    GameMapContext context() { return GameMapContext{folder_.path(), &mode_, true}; }

    testsupport::TempDir folder_;
    int mode_ = 1;
    std::vector<std::string> log_;
    LogSink previousSink_;
};

TEST_F(GameMapTest, HeightsFollowTheTileCornersAcrossTheWholeMapAndItsEdge)
{
    TerrainWriter::write(folder_.path(), 4, fixture());
    GameMap map(4, context());
    ASSERT_TRUE(map.load());
    EXPECT_TRUE(map.loaded);
    EXPECT_TRUE(log_.empty());
    ASSERT_EQ(map.terrain().width, static_cast<std::uint32_t>(Width));
    ASSERT_EQ(map.terrain().height, static_cast<std::uint32_t>(Height));

    // Steps of 7 and 5 share no factor with 128, so the samples pass through every row and column
    // offset inside a tile.
    for (int y = 0; y < Height * 128; y += 7)
        for (int x = 0; x < Width * 128; x += 5)
            ASSERT_EQ(map.getHeight(x, y), expectedHeight(x, y)) << x << "," << y;
    // Two corners past each edge, to show that indices wrap: corner 32 reads as 0 and 33 as 1.
    for (int ty = 0; ty < Height + 2; ++ty)
        for (int tx = 0; tx < Width + 2; ++tx)
            ASSERT_EQ(map.getCornerHeight(tx, ty), fixtureHeight(tx % Width, ty % Height)) << tx << "," << ty;
}

TEST_F(GameMapTest, CornerPointsAndTheFarRowOfATile)
{
    TerrainDataWriter terrain(16, 16);
    terrain.setHeight(2, 2, 400);  // C
    terrain.setHeight(3, 2, 800);  // D
    terrain.setHeight(2, 3, 1424); // A
    terrain.setHeight(3, 3, 2000); // B
    terrain.setSplit(2, 2, true);
    TerrainWriter::write(folder_.path(), 0, terrain);
    GameMap map(0, context());
    ASSERT_TRUE(map.load());
    // The near corner is already 1/128 of the way to the far row.
    EXPECT_EQ(map.getHeight(256, 256), 400 + (1424 - 400) / 128);
    // y mod 128 = 127 lies on the far row: A to B.
    EXPECT_EQ(map.getHeight(256, 383), 1424);
    EXPECT_EQ(map.getHeight(320, 383), 1424 + (2000 - 1424) * 64 / 128);
    // Integer division rounds toward zero: (1424 - 2000) / 128 is -4.5, cut to -4, which gives
    // 1996.
    EXPECT_EQ(map.getHeight(383, 383), 2000 + (1424 - 2000) * 1 / 128);
}

TEST_F(GameMapTest, TileWordsTexturesAndTheFillerChunk)
{
    TerrainWriter::write(folder_.path(), 0, fixture());
    GameMap map(0, context());
    ASSERT_TRUE(map.load());
    // Tile (3, 3) lies in the flat filler chunk, reported as -1. Tile (20, 3) lies in the next
    // chunk, whose words start after one chunk of 16 x 16 = 256 words.
    EXPECT_EQ(map.chunkWordOffset(3, 3), -1);
    EXPECT_EQ(map.chunkWordOffset(20, 3), 256);
    int index = 0;
    int frame = 0;
    map.getTileTexture(20, 3, index, frame);
    EXPECT_EQ(index, 17);
    EXPECT_EQ(frame, 2);
    // One whole map further on both axes, so the lookup has to wrap (52, 19) back to (20, 3).
    const std::uint32_t word = map.getTileWord(20 + Width, 3 + Height);
    // The upper half packs the frame in its low six bits and the texture above them: 2 + 17 * 64 =
    // 1090.
    EXPECT_EQ(word >> 16, 2u + 17u * 64u);
    EXPECT_EQ((word & 0x0FFF) * 4, static_cast<std::uint32_t>(fixtureHeight(20, 3)));
    const std::uint8_t* words = map.getTileWordPointer(20, 3);
    ASSERT_NE(words, nullptr);
    // The bytes lie lowest first, so the pointer must lead to the same word that getTileWord
    // returns.
    EXPECT_EQ(static_cast<std::uint32_t>(words[0] | words[1] << 8 | words[2] << 16 | words[3] << 24), word);
}

// The ground's surface flags are those its tile's texture carries in its flag byte.
TEST_F(GameMapTest, SurfaceFlagsComeFromTheTilesTexture)
{
    // Knows texture 17 alone and answers null for the rest, which has to come out as no flags. The
    // flag byte 0x01 appears in the result as 0x100, eight bits higher.
    struct Textures : BitmapInfoSource {
        BitmapInfo growing;
        const BitmapInfo* getInfo(int id) const override { return id == 17 ? &growing : nullptr; }
    } textures;
    textures.growing.valid = 1;
    textures.growing.frameFlagByte = 0x01;
    TerrainWriter::write(folder_.path(), 0, fixture());
    GameMap map(0, context());
    ASSERT_TRUE(map.load());
    EXPECT_EQ(map.getSurfaceFlags(20 * 128 + 1.0f, 3 * 128 + 127.0f, textures), 0x100u); // tile (20, 3): texture 17
    EXPECT_EQ(map.getSurfaceFlags(20 * 128 - 1.0f, 3 * 128 + 5.0f, textures), 0u);         // tile (19, 3)
    // A mesh triangle's texture carries them alike; an untextured one (-1) carries none.
    EXPECT_EQ(GameMap::surfaceFlagsOf(17, textures), 0x100u);
    EXPECT_EQ(GameMap::surfaceFlagsOf(-1, textures), 0u);
    // Changed after the load, to show that the flags are looked up at each call and not kept by
    // the map.
    textures.growing.frameFlagByte = 0;
    EXPECT_EQ(map.getSurfaceFlags(20 * 128 + 1.0f, 3 * 128 + 5.0f, textures), 0u);
}

TEST_F(GameMapTest, WaterComesFromTheFileOrTheCellBeingBuilt)
{
    // A map that has not been loaded answers with defaults, 1200 for the water height and 6.5 for
    // the waves.
    GameMap unloaded(9, context());
    EXPECT_EQ(unloaded.getWaterHeight(10.0f, 10.0f), 1200.0f);
    EXPECT_EQ(unloaded.getWaveHeight(10.0f, 10.0f), 6.5f);

    TerrainWriter::write(folder_.path(), 0, fixture());
    GameMap map(0, context());
    ASSERT_TRUE(map.load());
    EXPECT_EQ(map.getWaterHeight(3000.0f, 100.0f), 900.0f);
    EXPECT_EQ(map.getWaveHeight(3000.0f, 100.0f), 3.5f);
    EXPECT_EQ(map.getCellAttribute(3000.0f, 100.0f), 0);

    TerrainCell cell(1, 0, TerrainCell::Context{&map, nullptr, nullptr, {}, false});
    cell.flags = 0x20;
    // Cells are 8 x 8 tiles, so tile (10, 5) belongs to cell (1, 0). Its slot counts x first: 2 *
    // 8 + 5 = 21.
    const int slot = (10 & 7) * 8 + (5 & 7); // tile (10, 5)
    cell.waterHeight[slot] = 321.5f;
    cell.waveAmplitude[slot] = 2.25f;
    // From here the cell's own values take precedence over the file's 900 and 3.5 for points
    // inside it.
    map.cellUnderConstruction = &cell;
    EXPECT_EQ(map.getWaterHeight(10 * 128 + 5.0f, 5 * 128 + 70.0f), 321.5f);
    EXPECT_EQ(map.getWaveHeight(10 * 128 + 5.0f, 5 * 128 + 70.0f), 2.25f);
    EXPECT_EQ(map.getCellAttribute(10 * 128 + 5.0f, 5 * 128 + 70.0f), 2);
}

TEST_F(GameMapTest, WrappingHappensOnlyOnWrappingMapsDuringPlay)
{
    TerrainDataWriter terrain = fixture();
    terrain.flags = GameMap::FlagWraps;
    TerrainWriter::write(folder_.path(), 1, terrain);
    TerrainWriter::write(folder_.path(), 2, fixture());
    GameMap wrapping(1, context());
    GameMap flat(2, context());
    ASSERT_TRUE(wrapping.load());
    ASSERT_TRUE(flat.load());
    EXPECT_EQ(wrapping.flags, GameMap::FlagWraps);

    const Vector3 nearEnd(Width * 128 - 10.0f, 5.0f, 7.0f);
    const Vector3 nearStart(20.0f, Height * 128 - 30.0f, 0.0f);
    // The shorter way round is taken on each axis: x is 4086 - 20 = 4066, less 4096 gives -30; y
    // is 5 - 2018 = -2013, plus 2048 gives 35. z is left alone.
    Vector3 d = wrapping.wrapDelta(nearEnd, nearStart);
    EXPECT_FLOAT_EQ(d.x, -30.0f);
    EXPECT_FLOAT_EQ(d.y, 35.0f);
    EXPECT_FLOAT_EQ(d.z, 7.0f);
    // Positions may lie several maps away: y is three whole heights plus 4 and comes back as 4.
    Vector3 p = wrapping.wrapPosition(Vector3(-10.0f, Height * 128 * 3 + 4.0f, 9.0f));
    EXPECT_FLOAT_EQ(p.x, Width * 128 - 10.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);

    d = flat.wrapDelta(nearEnd, nearStart);
    EXPECT_FLOAT_EQ(d.x, Width * 128 - 30.0f);
    // Mode 3 switches wrapping off even for a map whose file asks for it.
    mode_ = 3;
    d = wrapping.wrapDelta(nearEnd, nearStart);
    EXPECT_FLOAT_EQ(d.x, Width * 128 - 30.0f);
    EXPECT_FLOAT_EQ(wrapping.wrapPosition(Vector3(-10.0f, 0.0f, 0.0f)).x, -10.0f);
}

// Each case damages the written fixture; every one is refused and traced.
TEST_F(GameMapTest, DamagedTerrainFilesAreRefusedWithATrace)
{
    const std::vector<std::uint8_t> good = fixture().bytes();
    // The fixture has two chunks, so its table is two entries of two bytes. A chunk takes 256
    // words of 4 bytes, which is why 1000 bytes after the table are still too few for one.
    const std::size_t tableEnd = TerrainFile::HeaderSize + 2 * 2;
    // Takes the bytes by value, so each case damages its own copy and good stays intact.
    auto patch32 = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
        for (int n = 0; n < 4; ++n)
            bytes[at + static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(value >> (8 * n));
        return bytes;
    };
    auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> badChunk = good;
    badChunk[TerrainFile::HeaderSize + 2] = 9; // entry 1 names chunk 9 of 2
    std::filesystem::create_directories(folder_.file("static"));
    const std::vector<Case> cases = {
        {"shorter than the extents", cut(6)},
        {"shorter than the header", cut(TerrainFile::HeaderSize - 1)},
        {"cut inside the chunk table", cut(TerrainFile::HeaderSize + 3)},
        {"no chunk after the table", cut(tableEnd + 1000)},
        {"last chunk cut short", cut(good.size() - 1)},
        {"width not a power of two", patch32(good, 0, 48)},
        {"width below one chunk", patch32(good, 0, 8)},
        {"height beyond the table", patch32(good, 4, 1u << 20)},
        {"huge width", patch32(good, 0, 0x80000000u)},
        {"chunk number beyond the file", badChunk},
    };
    for (const Case& c : cases) {
        // Each case must leave exactly one trace, so the previous one's is dropped first.
        log_.clear();
        const std::string path = folder_.file("static/terrain.7");
        testsupport::writeWholeFile(path, std::string(c.bytes.begin(), c.bytes.end()));
        GameMap map(7, context());
        EXPECT_FALSE(map.load()) << c.name;
        EXPECT_FALSE(map.loaded) << c.name;
        ASSERT_EQ(log_.size(), 1u) << c.name;
        EXPECT_EQ(log_[0], "Error loading " + map.terrainPath()) << c.name;
        EXPECT_EQ(map.getHeight(100, 100), 0) << c.name;
        EXPECT_EQ(map.getTileWordPointer(1, 1), nullptr) << c.name;

        // The parser has to refuse the same bytes by itself, without the map around it.
        TerrainFile parsed;
        EXPECT_FALSE(parsed.parse(c.bytes.data(), c.bytes.size())) << c.name;
    }
}

// Unlike damaged files, an absent file and one whose width field is zero fail silently: load
// returns false and the log stays empty.
TEST_F(GameMapTest, MissingOrEmptyTerrainFailsWithoutATrace)
{
    GameMap missing(5, context());
    EXPECT_FALSE(missing.load());
    std::vector<std::uint8_t> zero = fixture().bytes();
    std::memset(zero.data(), 0, 4);
    TerrainWriter::write(folder_.path(), 0, TerrainDataWriter(16, 16));
    testsupport::writeWholeFile(folder_.file("static/terrain.6"), std::string(zero.begin(), zero.end()));
    GameMap zeroWidth(6, context());
    EXPECT_FALSE(zeroWidth.load());
    EXPECT_TRUE(log_.empty());
}

TEST_F(GameMapTest, TableLoadsMapsOnceAndRefusesWhatCannotBeHad)
{
    TerrainWriter::write(folder_.path(), 0, fixture());
    TerrainWriter::write(folder_.path(), 3, fixture());
    // Gives map 3 a texture archive while map 0 has none, so hasTextures must differ between the
    // two.
    ASSERT_TRUE(StartupData::writeEmptyArchive(folder_.file("static/texture16.3")));
    GameMapTable table(context());
    EXPECT_EQ(gameMapTable, &table);
    table.init();
    ASSERT_NE(table.npcPossessionsMap, nullptr);
    EXPECT_EQ(table.npcPossessionsMap, table.getMap(0));
    EXPECT_FLOAT_EQ(table.waveTable[16][0], 0.5f);
    EXPECT_FLOAT_EQ(table.waveTable[16][16], 1.0f);
    EXPECT_NEAR(table.waveTable[48][16], 0.0f, 1e-6f);

    EXPECT_EQ(table.getMap(-1), nullptr);
    EXPECT_EQ(table.getMap(GameMapTable::mapCount), nullptr);
    // The number is in range but has no terrain file, so the table yields null.
    EXPECT_EQ(table.getMap(8), nullptr);
    GameMap* three = table.getMap(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->number, 3);
    EXPECT_TRUE(three->hasTextures());
    EXPECT_FALSE(table.getMap(0)->hasTextures());
    EXPECT_EQ(table.getMap(3), three);

    table.destroyAll();
    EXPECT_EQ(table.npcPossessionsMap, nullptr);
    // With mode 0 the reloaded map 3 has no textures although its archive is still there. The maps
    // had to be destroyed first, since the table would otherwise return the one it holds.
    mode_ = 0;
    GameMap* again = table.getMap(3);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->hasTextures());
}

} // namespace
