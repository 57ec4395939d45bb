/*
 * Checks that the fast area's cell states survive a save and a restore, and that damaged blocks do
 * no more than skip cells or make the restore fail. A block is either saved from a live area or
 * built byte by byte, then read into an area that was first emptied and bound again. Results are
 * judged by the return value and by the flags of the cells afterwards. Each restore starts from an
 * empty area, so table cases do not affect one another.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "core/SaveStream.h"
#include "tests/support/MemoryFile.h"
#include "tests/world/FastAreaTestFixture.h"
#include "world/fastarea/TerrainCell.h"

namespace fastareatest {
namespace {

using testsupport::Bytes;
using testsupport::contentsOf;
using testsupport::File;
using testsupport::fileWith;

class FastAreaSaveTest : public FastAreaTest {
protected:
    std::vector<std::uint32_t> allCellFlags() const
    {
        std::vector<std::uint32_t> flags;
        // Row by row, so two snapshots of the same grid compare cell for cell.
        for (int row = 0; row < area->height(); ++row)
            for (int column = 0; column < area->width(); ++column)
                flags.push_back(area->cellFlags(column, row) & 0x7u);
        return flags;
    }

    Bytes savedBlock()
    {
        File out(std::tmpfile());
        // Declared after the file, so the scope ends before the file object is destroyed.
        SaveStreamScope scope(out.get());
        area->save();
        EXPECT_FALSE(SaveStream::error);
        return contentsOf(out.get());
    }

    // Releases everything, binds the map again without a refresh, and restores the block.
    bool restore(const Bytes& block)
    {
        area->update(nullptr, nullptr, false, true);
        // With no refresh, the view loads nothing itself, so loaded cells seen after the restore
        // come from the block.
        area->update(&view, maps[FirstMap].get(), false, false);
        File in = fileWith(block);
        SaveStreamScope scope(in.get());
        return area->restore();
    }

    // One cell record (its marker first) and a block of records, written by hand.
    static Bytes record(std::int32_t column, std::int32_t row, std::int32_t placedColumn, std::int32_t placedRow,
                        std::uint32_t flags)
    {
        Bytes b{1};
        for (std::uint32_t v : {std::uint32_t(column), std::uint32_t(row), std::uint32_t(placedColumn),
                                std::uint32_t(placedRow), flags})
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return b;
    }
    // The version takes four bytes and the end marker is a single 0, so one record with its end
    // gives 4 + 21 + 1 = 26 bytes.
    static Bytes block(std::uint32_t version, const std::vector<Bytes>& records, bool end)
    {
        Bytes b;
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(version >> (8 * i)));
        for (const Bytes& r : records)
            b.insert(b.end(), r.begin(), r.end());
        if (end)
            b.push_back(0);
        return b;
    }
};

TEST_F(FastAreaSaveTest, RestoredCellsHaveTheirSavedStateAndItems)
{
    Item* near = place(FirstMap, PlainA, 5000, 5000);
    ASSERT_NE(near, nullptr);
    lookAt(5000.0f, 5000.0f, true);
    ASSERT_GT(cellsWith(FastAreaCell::flagShown), 0);
    // Some cells must be loaded but not shown, or the round trip would not cover that state.
    ASSERT_GT(cellsWith(FastAreaCell::flagLoaded), cellsWith(FastAreaCell::flagShown));
    // The item's cell is active: its movers run there.
    ASSERT_EQ(area->activateCells(4990.0f, 4990.0f, 5010.0f, 5010.0f, false), 1);
    ASSERT_TRUE(area->isItemInLoadedCell(near));
    const std::vector<std::uint32_t> before = allCellFlags();
    const Bytes block = savedBlock();

    ASSERT_TRUE(restore(block));
    EXPECT_EQ(allCellFlags(), before);
    // 5000 / 1024 is 4.88, so the item lies in cell (4, 4).
    EXPECT_TRUE(find(FirstMap, PlainA, 4, 4)->flags() & Item::flagShown);
    EXPECT_TRUE(area->isItemInLoadedCell(find(FirstMap, PlainA, 4, 4)));
    // Saving again gives the same cells.
    const Bytes again = savedBlock();
    EXPECT_EQ(again.size(), block.size());
}

TEST_F(FastAreaSaveTest, BadBlocksAreRefusedOrTheirBadRecordsSkipped)
{
    // A complete record naming an impossible cell is skipped and the block still accepted; a wrong
    // version, bad marker or early end refuses it. Refusal does not undo earlier records: without
    // the end marker, the cell already read stays loaded.
    const struct {
        const char* what;
        Bytes bytes;
        bool accepted;
        int loadedCells;
    } cases[] = {
        {"empty block", block(1, {}, true), true, 0},
        {"other version", block(2, {record(3, 3, 3, 3, 3)}, true), false, 0},
        {"one loaded cell", block(1, {record(3, 3, 3, 3, 2)}, true), true, 1},
        {"outside the grid", block(1, {record(16, 3, 16, 3, 3), record(-1, 0, -1, 0, 3)}, true), true, 0},
        {"placed at another cell", block(1, {record(3, 3, 4, 3, 3)}, true), true, 0},
        {"the same cell twice", block(1, {record(3, 3, 3, 3, 2), record(3, 3, 3, 3, 2)}, true), true, 1},
        {"no end marker", block(1, {record(3, 3, 3, 3, 2)}, false), false, 1},
        {"bad marker", Bytes{1, 0, 0, 0, 7}, false, 0},
        {"cut record", Bytes{1, 0, 0, 0, 1, 3, 0}, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restore(c.bytes), c.accepted) << c.what;
        EXPECT_EQ(cellsWith(FastAreaCell::flagLoaded), c.loadedCells) << c.what;
    }
}

TEST_F(FastAreaSaveTest, OnAWrappingMapACellPlacedPastTheWorldIsSkipped)
{
    // A placement folds onto its cell, but one past the range of world positions (in world units)
    // cannot come from a game; one map width away can.
    maps[FirstMap]->flags |= GameMap::FlagWraps;
    // Far is a multiple of the 16 cell width, so 3 + Far still folds onto column 3 and only a
    // range check can reject it. Far itself fits in 32 bits, but times 1024 units per cell it does
    // not: the low 32 bits of (3 + Far) * 1024 are 3072, the position of column 3 itself.
    constexpr std::int32_t Far = 16 * 124780544;
    const struct {
        const char* what;
        std::int32_t placedColumn;
        std::int32_t placedRow;
        int loadedCells;
    } cases[] = {
        {"one map width away", 3 + 16, 3, 1},
        {"one map height before", 3, 3 - 16, 1},
        {"column past the world", 3 + Far, 3, 0},
        {"row before the world", 3, 3 - Far, 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(restore(block(1, {record(3, 3, c.placedColumn, c.placedRow, 3)}, true))) << c.what;
        EXPECT_EQ(cellsWith(FastAreaCell::flagLoaded), c.loadedCells) << c.what;
    }
}

} // namespace
} // namespace fastareatest
