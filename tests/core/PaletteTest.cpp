/*
 * Checks how a palette is read from file bytes, edited, saved and handed out as a Windows logical
 * palette record. The length of the data alone selects the file form, and a refused file must
 * leave the palette as it was. Most checks start from one generated set of 256 entries, so what
 * comes back can be compared with what went in. File cases work in a temporary folder of their
 * own.
 */
#include "core/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/window/Framework.h"
#include "platform/win/FileSystem.h"
#include "tests/support/SpriteFixtures.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Compares the flags as well as the colours, so a form that loses the fourth byte does not pass as
// equal.
bool sameEntry(const win::PALETTEENTRY& a, const win::PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

TEST(PaletteTest, ReadsTheThreeFileFormsBySize)
{
    std::vector<win::PALETTEENTRY> entries = makeTestPaletteEntries();
    const struct {
        const char* name;
        Bytes file;
        // False for the form with three bytes per entry, which has no flags to read and must leave
        // the old ones alone.
        bool flagsRead;
        int shiftLoss;   // the 768-byte form keeps 6 bits per component
    } cases[] = {
        {"1024 bytes", makePaletteFile(entries), true, 0},
        {"1048 bytes behind a header", makeRiffPaletteFile(entries), true, 0},
        {"768 bytes of 6-bit components", makeRgbPaletteFile(entries), false, 2},
    };
    for (const auto& c : cases) {
        Palette palette;
        ASSERT_TRUE(palette.setSize(256));
        // A marker in the flags before parsing: the 768-byte form must leave 0x55 in place, the
        // other two must overwrite it.
        for (auto& e : palette.entries())
            e.peFlags = 0x55;
        ASSERT_TRUE(palette.parse(c.file)) << c.name;
        ASSERT_EQ(palette.entries().size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const win::PALETTEENTRY& got = palette.entries()[i];
            // Clears the low bits the form cannot store. With a loss of 2 the mask is 0xFC, so a
            // component of 201 is expected back as 200; with 0 it is 0xFF and nothing is lost.
            const int mask = 0xFF & ~((1 << c.shiftLoss) - 1);
            EXPECT_EQ(got.peRed, entries[i].peRed & mask) << c.name << " entry " << i;
            EXPECT_EQ(got.peGreen, entries[i].peGreen & mask) << c.name << " entry " << i;
            EXPECT_EQ(got.peBlue, entries[i].peBlue & mask) << c.name << " entry " << i;
            EXPECT_EQ(got.peFlags, c.flagsRead ? entries[i].peFlags : 0x55) << c.name << " entry " << i;
        }
    }
}

TEST(PaletteTest, SixBitComponentsAndTheRiffHeaderOffset)
{
    Bytes rgb(768, 0);
    // Six-bit components are multiplied by 4 on reading: 63 becomes 252 and 32 becomes 128.
    rgb[0] = 63;
    rgb[1] = 0;
    rgb[2] = 32;
    Palette palette;
    ASSERT_TRUE(palette.parse(rgb));
    EXPECT_TRUE(sameEntry(palette.entries()[0], {252, 0, 128, 0}));

    Bytes riff(1048, 0);
    // The entries start at byte 24, behind the header: 24 + 256 * 4 = 1048. The header bytes are
    // all zero here, so the form is accepted on its length without a look at them.
    riff[24] = 1;
    riff[25] = 2;
    riff[26] = 3;
    riff[27] = 4;
    ASSERT_TRUE(palette.parse(riff));
    EXPECT_TRUE(sameEntry(palette.entries()[0], {1, 2, 3, 4}));
}

TEST(PaletteTest, FilesOfAnyOtherLengthAreRefusedAndChangeNothing)
{
    // One byte to either side of the three accepted lengths, with a few lengths far from them.
    for (const std::size_t size : {0, 3, 767, 769, 1023, 1025, 1047, 1049, 4096}) {
        Palette empty;
        EXPECT_FALSE(empty.parse(Bytes(size, 9))) << size;
        // A refused parse must not leave a half-made record behind in a palette that had none.
        EXPECT_EQ(empty.getRecord(), nullptr) << size;

        Palette held;
        ASSERT_TRUE(held.parse(makePaletteFile(makeTestPaletteEntries())));
        EXPECT_FALSE(held.parse(Bytes(size, 9))) << size;
        EXPECT_TRUE(sameEntry(held.entries()[10], makeTestPaletteEntries()[10])) << size;
    }
}

TEST(PaletteTest, LoadOfAMissingFileFailsWithoutCreatingIt)
{
    TempDir dir;
    const std::string path = dir.file("missing.pal");
    Palette palette;
    ASSERT_TRUE(palette.parse(makePaletteFile(makeTestPaletteEntries())));
    // The failed load must keep the entries parsed above, and opening the path for reading must
    // not bring a file into being.
    EXPECT_FALSE(palette.load(path.c_str()));
    EXPECT_FALSE(win::fileExists(path.c_str()));
    EXPECT_TRUE(sameEntry(palette.entries()[3], makeTestPaletteEntries()[3]));
    EXPECT_FALSE(palette.load(nullptr));
}

TEST(PaletteTest, SaveThenLoadGivesTheSameEntriesFlagsIncluded)
{
    TempDir dir;
    const std::string path = dir.file("game.pal");
    // Longer than the 1024 bytes saved over it, so any old tail left in the file would break the
    // comparison.
    writeWholeFile(path, std::string(5000, 'x'));   // replaced whole
    Palette saved;
    ASSERT_TRUE(saved.setEntries(makeTestPaletteEntries().data(), 256));
    ASSERT_TRUE(saved.save(path.c_str()));
    EXPECT_EQ(readWholeFile(path), asText(makePaletteFile(makeTestPaletteEntries())));

    Palette loaded;
    ASSERT_TRUE(loaded.load(path.c_str()));
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(sameEntry(loaded.entries()[i], saved.entries()[i])) << i;

    Palette none;
    // A palette without a record has nothing to save; the next line fails because the folder does
    // not exist.
    EXPECT_FALSE(none.save(dir.file("none.pal").c_str()));
    EXPECT_FALSE(saved.save(dir.file("no-such-folder/x.pal").c_str()));
}

TEST(PaletteTest, LoadFindsTheFileWhateverTheCaseOfItsStoredName)
{
    TempDir dir;
    writeWholeFile(dir.file("sorn.pal"), asText(makeRgbPaletteFile(makeTestPaletteEntries())));
    Palette palette;
    // Asks with a backslash and capitals for a file stored in lower case.
    EXPECT_TRUE(palette.load((dir.path() + "\\SORN.PAL").c_str()));
}

TEST(PaletteTest, RecordSizeAndEntryEditing)
{
    Palette palette;
    ASSERT_TRUE(palette.create(256));
    EXPECT_EQ(palette.getRecord()->palVersion, 0x300);
    EXPECT_EQ(palette.getRecord()->palNumEntries, 256);
    EXPECT_TRUE(sameEntry(palette.entries()[255], {}));   // a new record is cleared

    palette.setEntry(7, 1, 2, 3);
    // The lowest byte is red and the highest the flags, so 0x04030201 reads as 1, 2, 3 with flags
    // 4.
    palette.setEntryValue(8, 0x04030201);
    palette.entries()[7].peFlags = 9;
    palette.setEntry(256, 1, 1, 1);   // outside: ignored
    palette.setEntryValue(-1, 1);
    ASSERT_TRUE(palette.setSize(256));   // same size keeps the entries
    EXPECT_TRUE(sameEntry(palette.entries()[7], {1, 2, 3, 9}));
    EXPECT_TRUE(sameEntry(palette.entries()[8], {1, 2, 3, 4}));

    // The record counts its entries in 16 bits, so 65535 is the most it could state.
    EXPECT_FALSE(palette.setSize(70000));   // refused, record kept
    EXPECT_EQ(palette.entries().size(), 256u);

    Palette copy;
    ASSERT_TRUE(copy.copyFrom(palette.getRecord()));
    EXPECT_TRUE(sameEntry(copy.entries()[8], {1, 2, 3, 4}));
    EXPECT_FALSE(copy.copyFrom(nullptr));
    // Here the source is the palette's own record, so it must not be released before it has been
    // copied.
    EXPECT_TRUE(copy.copyFrom(copy.getRecord()));

    const std::uint8_t triplets[] = {10, 20, 30, 40, 50, 60};
    // Two triplets shrink the record from 256 entries to 2. Entry 1 takes bytes 3 to 5, and its
    // flags become 0.
    ASSERT_TRUE(copy.setEntriesRgb(triplets, 2));
    EXPECT_EQ(copy.entries().size(), 2u);
    EXPECT_TRUE(sameEntry(copy.entries()[1], {40, 50, 60, 0}));
    // Clearing zeroes the entries but keeps the record; free below drops the record itself.
    copy.clear();
    EXPECT_TRUE(sameEntry(copy.entries()[0], {}));

    copy.free();
    EXPECT_EQ(copy.getRecord(), nullptr);
    EXPECT_TRUE(copy.entries().empty());
}

TEST(PaletteTest, TheRecordIsWhatTheFrameworkBorrows)
{
    // A plain pointer to const: the framework reads the record in place and does not own it.
    static_assert(std::is_same_v<decltype(frameworkPalette), const win::LOGPALETTE*>);
    Palette palette;
    ASSERT_TRUE(palette.parse(makePaletteFile(makeTestPaletteEntries())));
    const win::LOGPALETTE* record = palette.getRecord();
    EXPECT_EQ(record->entries()[200].peRed, 200);
    // Both views give the same address, so an edit through the palette is seen at once by whoever
    // holds the record.
    EXPECT_EQ(static_cast<const void*>(record->entries()), static_cast<const void*>(palette.entries().data()));
}

} // namespace
