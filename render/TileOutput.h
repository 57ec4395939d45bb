#pragma once
// The tile buffer of the software rasterizer (16 x 16 words of depth key, shade level and palette
// index) and its output: each finished tile is converted through the shade table into destination
// pixels of 1, 2 or 4 bytes, optionally widened (each pixel twice) or on every second row, and
// reset to the background word in the same pass. Finished tiles can instead be kept as words in an
// internal store of 41 x 31 tiles, and the direct mode reloads each tile from that store before it
// is drawn, so that a later pass draws over the kept words, nearest word first.

#include <array>
#include <cstdint>
#include <vector>

class ShadeTable;

class TileOutput {
public:
    static constexpr int TileSize = 16;
    static constexpr int StoreColumns = 41;
    static constexpr int StoreRows = 31;
    // Words in one pixel row of the store (2624 bytes).
    static constexpr int StoreRowWords = StoreColumns * TileSize;
    using Buffer = std::array<std::uint32_t, TileSize * TileSize>;

    TileOutput();

    // The background word for a palette index and a brightness (level trunc(brightness * 64),
    // 0 below 1, 63 above 62); the tile buffer is filled with it.
    void setBackground(int colour, float brightness);
    std::uint32_t background() const { return background_; }
    static std::uint32_t backgroundWord(int colour, float brightness);

    // Destination of the next tiles: pixel memory, row length in bytes, and its size in pixels
    // and rows, outside which nothing is written.
    void beginTileOutput(std::uint8_t* destination, int rowBytes, int widthPixels, int rows);
    // 1, 2 or 4 bytes a pixel; other values are refused.
    bool setOutputFormat(int bytesPerPixel);
    int format() const { return bytesPerPixel_; }
    void setOutputFlags(bool widen, bool skipLines);
    // The clip rectangle in tiles, inclusive: tiles outside it are only reset.
    void setTileClip(int lastColumn, int lastRow);

    // Converts the tile buffer into the tile at (column, row), or keeps its words in the store in
    // the tile-store mode, and resets it.
    void output(const ShadeTable& table, int column, int row);

    // The store starts filled with the background word of the moment it is first used.
    void setTileStore(bool on);
    bool tileStore() const { return tileStore_; }
    void setDirect(bool on);
    bool direct() const { return direct_; }
    // Direct mode: the tile buffer takes the stored words of the tile at (column, row).
    void load(int column, int row);
    // The stored word of pixel (x, y); the background word where nothing was stored.
    std::uint32_t storedWord(int x, int y) const;

    Buffer& buffer() { return buffer_; }
    const Buffer& buffer() const { return buffer_; }

private:
    void reset();
    void makeStore();
    static bool inStore(int column, int row)
    {
        return column >= 0 && row >= 0 && column < StoreColumns && row < StoreRows;
    }

    alignas(64) Buffer buffer_{};
    std::uint32_t background_ = 0xFFFFC000;
    std::uint8_t* destination_ = nullptr;
    int rowBytes_ = 0;
    int widthPixels_ = 0;
    int rows_ = 0;
    int bytesPerPixel_ = 1;
    bool widen_ = false;
    bool skipLines_ = false;
    int lastColumn_ = -1;
    int lastRow_ = -1;
    bool tileStore_ = false;
    bool direct_ = false;
    std::vector<std::uint32_t> store_; // StoreRowWords x StoreRows * TileSize, once used
};
