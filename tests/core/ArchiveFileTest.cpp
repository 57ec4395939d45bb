/*
 * Exercises FlexFile, FlexTable and FlexEntry on real archive files in a temporary directory. Many
 * of the tests build an archive's bytes in memory, write them to the fixture's path, open them and
 * compare entries, offsets and raw file bytes. The layout numbers follow from a 128-byte header, a
 * table of 8 bytes per entry holding offset and size, and data rounded up to the archive's
 * alignment, so three entries at alignment 1 put the first data byte at 152. An archive has to be
 * closed before its final file is judged, because closing can lengthen the file and rewrite header
 * fields.
 */
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/FlexTable.h"

#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace archivefiletest {

using namespace testsupport;

constexpr win::DWORD ReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;

// Builds test data that carries its own positions: tag "a" with size 5 gives "a0;a3", the second
// number being the offset where that piece starts. Bytes shifted or taken from another entry
// therefore compare unequal, which a constant filler would hide.
std::string entryBytes(const std::string& tag, std::size_t size)
{
    std::string bytes;
    while (bytes.size() < size)
        bytes += tag + std::to_string(bytes.size()) + ';';
    // The loop overshoots to the end of a piece, so the text is cut back to the exact size. For
    // size 0 the loop does not run and the result is empty.
    bytes.resize(size);
    return bytes;
}

std::string readEntryText(FlexFile& archive, int index)
{
    // entrySize answers -1 for index -1, so the size is clamped to 0 before the cast, which would
    // otherwise turn it into a huge allocation.
    std::string bytes(static_cast<std::size_t>(std::max(archive.entrySize(index), 0)), '\0');
    const std::int32_t got = archive.readEntry(index, bytes.data(), -1, 0);
    // The string shrinks to the count that readEntry returned, so a short or failed read shows up
    // as a shorter string and not as trailing zero bytes.
    bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
    return bytes;
}

// Google Test makes a fresh fixture for each test, so no test sees an archive left by another. The
// default name in path() lets a test close an archive and reopen the same file without passing the
// name around.
class ArchiveFileTest : public ::testing::Test {
protected:
    std::string path(const char* name = "test.flx") const { return dir.file(name); }

    // Replaces the file at path() and opens it. An archive still open on that path has to be
    // closed first, since the file is overwritten before the new FlexFile exists.
    std::unique_ptr<FlexFile> openBytes(const std::string& bytes, win::DWORD access = ReadWrite)
    {
        writeWholeFile(path(), bytes);
        // The entry count 0 and alignment 1 do not describe the file: for an existing archive both
        // come from its header, as the placement walk shows by reading back an alignment of 16.
        return std::make_unique<FlexFile>(path().c_str(), access, 0, 1);
    }

    // A failed ASSERT_EQ leaves only this helper, so a wrong entry count stops the comparison
    // below while the calling test goes on.
    static void expectEntries(FlexFile& archive, const std::vector<std::string>& expected)
    {
        ASSERT_EQ(archive.getEntryCount(), static_cast<std::int32_t>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(readEntryText(archive, static_cast<int>(i)), expected[i]) << "entry " << i;
    }

    TempDir dir;
};

// The inner scope separates two states of the same file: as created and still open, and as left by
// the destructor's close.
TEST_F(ArchiveFileTest, CreatingWritesTheHeaderAndAnEmptyTableAndClosingAlignsTheFile)
{
    {
        // Header and table take 128 + 3 * 8 = 152 bytes, and rounding up to a multiple of 16 puts
        // the data end at 160.
        FlexFile archive(path().c_str(), ReadWrite, 3, 16);
        ASSERT_TRUE(archive.isOpen());
        EXPECT_EQ(archive.getDataEnd(), 160);
        const std::string bytes = readWholeFile(path());
        ASSERT_EQ(bytes.size(), 152u);
        EXPECT_EQ(bytes.substr(0, 76), std::string(76, ' '));
        EXPECT_EQ(readLongAt(bytes, 76), 0);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::EntryCountOffset), 3);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::VersionOffset), 2);
        // The saved end holds the file's real length, 152, while the data end already holds the
        // aligned 160. The two fields agree once the archive has been closed.
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::SavedEndOffset), 152);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::DataEndOffset), 160);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::ChecksumOffset), 0);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::UserValueOffset), 0);
        EXPECT_EQ(readLongAt(bytes, FlexFileHeader::AlignmentOffset), 16);
        // The 44 zero bytes are the 20 left in the header after offset 108 and the 24 of the three
        // empty table pairs.
        EXPECT_EQ(bytes.substr(108), std::string(44, '\0'));

        // A file that has not reached its data end yet opens as it is.
        writeWholeFile(path("copy.flx"), bytes);
        FlexFile copy(path("copy.flx").c_str(), win::GENERIC_READ, 0, 1);
        EXPECT_TRUE(copy.isOpen());
    }
    const std::string closed = readWholeFile(path());
    EXPECT_EQ(closed.size(), 160u);
    EXPECT_EQ(readLongAt(closed, FlexFileHeader::SavedEndOffset), 160);
}

// Four opens fail for different reasons: a missing file without write access, a negative entry
// count, an alignment of 0 and a null path. The last check proves that a refused open leaves no
// file behind.
TEST_F(ArchiveFileTest, MissingArchivesAreCreatedOnlyWhenThatIsAllowed)
{
    // One object is reused for the four attempts, so a failed open must also leave it fit for the
    // next one.
    FlexFile archive;
    EXPECT_FALSE(archive.open(path().c_str(), win::GENERIC_READ, 3, 1));
    EXPECT_FALSE(archive.open(path().c_str(), ReadWrite, -1, 1));
    EXPECT_FALSE(archive.open(path().c_str(), ReadWrite, 3, 0));
    EXPECT_FALSE(archive.open(nullptr, ReadWrite, 3, 1));
    EXPECT_FALSE(archive.isOpen());
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(ArchiveFileTest, TheWorkedPlacementWalkWithAlignment)
{
    FlexFile archive(path().c_str(), ReadWrite, 3, 16);
    ASSERT_TRUE(archive.isOpen());
    const std::string a = entryBytes("a", 40);
    const std::string b = entryBytes("b", 5);

    // The first entry starts at the data end, 160. Its 10 bytes end at 170, and rounding to 16
    // moves the data end to 176.
    EXPECT_EQ(archive.writeEntry(0, a.data(), 10, AllocAtEnd), 10);
    EXPECT_EQ(archive.getEntry(0), (FlexEntry{160, 10}));
    EXPECT_EQ(archive.getDataEnd(), 176);

    // Nothing follows entry 0, so it grows where it is: 160 + 20 = 180, which rounds up to 192.
    EXPECT_EQ(archive.writeEntry(0, a.data(), 20, AllocInPlace), 20);
    EXPECT_EQ(archive.getEntry(0), (FlexEntry{160, 20}));
    EXPECT_EQ(archive.getDataEnd(), 192);

    EXPECT_EQ(archive.writeEntry(1, b.data(), 5, AllocAtEnd), 5);
    EXPECT_EQ(archive.getEntry(1), (FlexEntry{192, 5}));
    EXPECT_EQ(archive.getDataEnd(), 208);

    // Entry 0 would now end at 200, beyond the start of entry 1 at 192, so in-place mode moves it
    // to the data end at 208. It ends at 248 and the data end becomes 256.
    EXPECT_EQ(archive.writeEntry(0, a.data(), 40, AllocInPlace), 40);
    EXPECT_EQ(archive.getEntry(0), (FlexEntry{208, 40}));
    EXPECT_EQ(archive.getDataEnd(), 256);

    // The move left a gap from 160 to 192. Its 32 bytes hold the 30 requested, so first fit reuses
    // it and the data end stays put.
    EXPECT_EQ(archive.allocateSpace(2, 30, AllocFirstFit), (FlexEntry{160, 30}));
    EXPECT_EQ(archive.getDataEnd(), 256);

    EXPECT_EQ(readEntryText(archive, 0), a);
    EXPECT_EQ(readEntryText(archive, 1), b);
    EXPECT_TRUE(archive.checkConsistency());
    // An offset belongs to an entry from its first byte up to but not including its end. Entry 1
    // covers 192 to 196, so 200 is alignment padding, and 247 is the last byte of entry 0.
    EXPECT_EQ(archive.findEntryAt(165), 2);
    EXPECT_EQ(archive.findEntryAt(200), -1) << "inside the gap after entry 1";
    EXPECT_EQ(archive.findEntryAt(140), -1) << "inside the entry table";
    EXPECT_EQ(archive.findEntryAt(247), 0);
    archive.close();

    // Closing first makes the offsets below come from the file and not from the old object's
    // memory.
    FlexFile reopened(path().c_str(), ReadWrite, 0, 1);
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_EQ(reopened.getEntry(0), (FlexEntry{208, 40}));
    EXPECT_EQ(reopened.getEntry(1), (FlexEntry{192, 5}));
    EXPECT_EQ(reopened.getEntry(2), (FlexEntry{160, 30}));
    EXPECT_EQ(reopened.getAlignment(), 16);
    EXPECT_EQ(std::filesystem::file_size(path()), 256u);
}

struct RoundTripCase {
    int alignment;
    FlexAllocMode mode;
};

TEST_F(ArchiveFileTest, ArchivesReadBackAndRewriteByteExact)
{
    // Empty entries stand in the middle, and the sizes 1, 77 and 3000 leave ends that need padding
    // at the larger alignments, while 16 fits them exactly.
    const std::vector<std::string> entries = {entryBytes("x", 1), "", entryBytes("long", 3000), entryBytes("m", 77), "",
                                              entryBytes("z", 16)};
    for (const RoundTripCase& c : std::vector<RoundTripCase>{{1, AllocAtEnd}, {16, AllocAtEnd}, {4, AllocBestFit}, {8, AllocInPlace}}) {
        SCOPED_TRACE("alignment " + std::to_string(c.alignment) + " mode " + std::to_string(c.mode));
        ArchiveWriter writer(static_cast<int>(entries.size()));
        writer.alignment(c.alignment).mode(c.mode).title("Fixture archive").userValue(1234).withChecksum();
        for (std::size_t i = 0; i < entries.size(); ++i)
            writer.entry(static_cast<int>(i), entries[i]);
        const std::string first = writer.bytes();
        ASSERT_FALSE(first.empty());

        // The table is parsed straight from the bytes first, so a failure here separates a
        // malformed archive from trouble in FlexFile's own file handling.
        FlexTable table;
        ASSERT_TRUE(table.parse(std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()), first.size()))
            << table.getFailure();

        auto archive = openBytes(first, win::GENERIC_READ);
        ASSERT_TRUE(archive->isOpen());
        expectEntries(*archive, entries);
        // The title field is 76 bytes with no promise of a terminator. This short title is padded
        // with zero bytes, which is what allows passing the array on as a C string below.
        char title[76];
        ASSERT_TRUE(archive->getTitle(title));
        std::int32_t user = 0;
        ASSERT_TRUE(archive->getUserValue(&user));
        EXPECT_EQ(user, 1234);
        EXPECT_TRUE(archive->verifyChecksum(nullptr));

        // The second writer gets its alignment, title, user value and entries from the archive
        // just read, so byte equality shows that reading lost nothing. The placement mode is
        // passed again from the case.
        ArchiveWriter again(archive->getEntryCount());
        again.alignment(archive->getAlignment()).mode(c.mode).title(title).userValue(user).withChecksum();
        for (int i = 0; i < archive->getEntryCount(); ++i)
            again.entry(i, readEntryText(*archive, i));
        // The archive is closed before its file is read, so the last comparison also covers what
        // closing does to an archive opened for reading.
        archive.reset();
        EXPECT_EQ(again.bytes(), first);
        EXPECT_EQ(readWholeFile(path()), first) << "reading changed nothing";
    }
}

// Runs one list of changes under each of the four modes and two alignments, keeping a plain vector
// of strings as the expected contents. Comparing the whole archive after each step catches a move
// that overwrites a neighbour at the step that caused it.
TEST_F(ArchiveFileTest, EveryPlacementModeKeepsTheOtherEntriesBytes)
{
    struct Step {
        const char* what;
        int index;
        enum { Write, WriteAt, Resize } kind;
        std::size_t size;  // the new size; for WriteAt the bytes written at the old end
    };
    // The order matters, because shrinks and moves leave the gaps that later steps may reuse, and
    // sizes carry over: entry 3 is appended to at its old end, and entry 5 is filled to 33 bytes
    // before it grows to 500.
    const std::vector<Step> steps = {
        {"grow a middle entry", 2, Step::Write, 300},  {"shrink it", 2, Step::Write, 20},
        {"grow the first entry", 0, Step::Write, 90},  {"rewrite same size", 2, Step::Write, 20},
        {"resize up", 4, Step::Resize, 250},           {"resize down", 1, Step::Resize, 7},
        {"append past the end", 3, Step::WriteAt, 64}, {"fill an empty entry", 5, Step::Write, 33},
        {"grow the last entry", 5, Step::Resize, 500}, {"shrink the first", 0, Step::Resize, 1},
    };
    for (const FlexAllocMode mode : {AllocInPlace, AllocAtEnd, AllocFirstFit, AllocBestFit}) {
        for (const int alignment : {1, 16}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " alignment " + std::to_string(alignment));
            std::vector<std::string> model = {entryBytes("e0", 40), entryBytes("e1", 60), entryBytes("e2", 50),
                                              entryBytes("e3", 30), entryBytes("e4", 70), ""};
            ArchiveWriter writer(static_cast<int>(model.size()));
            writer.alignment(alignment);
            for (std::size_t i = 0; i < model.size(); ++i)
                writer.entry(static_cast<int>(i), model[i]);
            auto archive = openBytes(writer.bytes());
            ASSERT_TRUE(archive->isOpen());

            int round = 0;
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                std::string& entry = model[static_cast<std::size_t>(step.index)];
                // The round number in the tag makes the new bytes differ from those of earlier
                // steps, so stale data of the right size cannot pass.
                const std::string fresh = entryBytes("n" + std::to_string(round++) + "-", step.size);
                if (step.kind == Step::Write) {
                    EXPECT_EQ(archive->writeEntry(step.index, fresh.data(), static_cast<std::int32_t>(fresh.size()), mode),
                              static_cast<std::int32_t>(fresh.size()));
                    entry = fresh;
                } else if (step.kind == Step::WriteAt) {
                    // The write starts at the entry's current size, so it appends: entry 3 goes
                    // from 30 to 94 bytes and its first 30 must survive even if the entry moves.
                    EXPECT_EQ(archive->writeEntryAt(step.index, fresh.data(), static_cast<std::int32_t>(fresh.size()),
                                                    static_cast<std::int32_t>(entry.size()), mode),
                              static_cast<std::int32_t>(fresh.size()));
                    entry += fresh;
                } else {
                    EXPECT_TRUE(archive->resizeEntry(step.index, static_cast<std::int32_t>(step.size), mode));
                    // Growing says nothing about the content of the added bytes, so the model
                    // takes those from the archive itself. Entry 4 going from 70 to 250 keeps 70
                    // bytes from the model and accepts the other 180 as read, so the old bytes are
                    // still checked.
                    const std::size_t kept = std::min(entry.size(), step.size);
                    std::string grown = entry.substr(0, kept);
                    grown += readEntryText(*archive, step.index).substr(kept);
                    entry = grown;
                }
                expectEntries(*archive, model);
                EXPECT_TRUE(archive->checkConsistency());
                EXPECT_EQ(archive->getDataEnd() % alignment, 0);
            }
            // closeArchive brings the stored checksum up to date, which verifyChecksum relies on
            // after the reopen.
            archive->closeArchive();

            auto reopened = std::make_unique<FlexFile>(path().c_str(), win::GENERIC_READ, 0, 1);
            ASSERT_TRUE(reopened->isOpen());
            expectEntries(*reopened, model);
            EXPECT_TRUE(reopened->verifyChecksum(nullptr));
            // After the close the file ends exactly at the data end, with neither missing padding
            // nor leftover bytes.
            EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(path())), reopened->getDataEnd());
        }
    }
}

// Supplies one fixed layout with known gaps, so that placement results can be given as plain
// offsets. Eight entries put the first data byte at 128 + 64 = 192.
class ArchiveGapTest : public ArchiveFileTest {
protected:
    // Entries 0, 2, 4 and 6 of 10 bytes at 192, 222, 244 and 266, with gaps of 20, 12 and 12
    // bytes between them (entries 1, 3 and 5 were emptied); entry 7 is empty. Alignment 1; the
    // data ends at 276.
    std::unique_ptr<FlexFile> gapped()
    {
        std::string bytes = archiveBytes({entryBytes("A", 10), std::string(20, '-'), entryBytes("B", 10),
                                          std::string(12, '-'), entryBytes("C", 10), std::string(12, '-'),
                                          entryBytes("D", 10), ""});
        // Zeroing both fields of a pair frees the space but leaves the '-' bytes in the file. The
        // neighbours keep their offsets, so the gaps are exactly the former entries.
        for (const int emptied : {1, 3, 5}) {
            bytes = patchLong(bytes, entryPairOffset(emptied), 0);
            bytes = patchLong(bytes, entrySizeOffset(emptied), 0);
        }
        return openBytes(bytes);
    }
};

TEST_F(ArchiveGapTest, FirstFitTakesTheFirstGapAndBestFitTheTightestEarliestOne)
{
    struct Case {
        FlexAllocMode mode;
        std::int32_t size;
        std::int32_t offset;
    };
    // Two gaps hold 12 bytes, at 232 and 254, and best fit takes the earlier one. For 15 bytes
    // only the 20-byte gap at 202 is large enough, and 21 bytes fit no gap and go to the data end
    // at 276. The mode value 7, which is not one of the named modes, places like best fit.
    const std::vector<Case> cases = {
        {AllocFirstFit, 10, 202}, {AllocBestFit, 10, 232}, {AllocBestFit, 12, 232},
        {AllocBestFit, 15, 202},  {AllocFirstFit, 21, 276}, {AllocInPlace, 10, 276},
        {AllocAtEnd, 10, 276},    {static_cast<FlexAllocMode>(7), 10, 232},
    };
    // Each case opens a new copy of the layout, because a placed entry fills a gap that the next
    // case counts on.
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " size " + std::to_string(c.size));
        auto archive = gapped();
        ASSERT_TRUE(archive->isOpen());
        EXPECT_EQ(archive->getEntry(6), (FlexEntry{266, 10}));
        const std::string data = entryBytes("new", static_cast<std::size_t>(c.size));
        EXPECT_EQ(archive->writeEntry(7, data.data(), c.size, c.mode), c.size);
        EXPECT_EQ(archive->getEntry(7).offset, c.offset);
        EXPECT_EQ(readEntryText(*archive, 7), data);
        EXPECT_EQ(readEntryText(*archive, 0), entryBytes("A", 10));
        EXPECT_EQ(readEntryText(*archive, 6), entryBytes("D", 10));
        EXPECT_TRUE(archive->checkConsistency());
    }
}

// The limit is strict: 192 + 29 = 221 stays, while 192 + 30 = 222 would merely touch entry 2 and
// still moves.
TEST_F(ArchiveGapTest, GrowingInPlaceNeedsRoomBeforeTheNextEntry)
{
    auto archive = gapped();
    ASSERT_TRUE(archive->isOpen());
    const std::string grown = entryBytes("G", 30);
    // Entry 0 at 192 grows in place while it ends before entry 2 at 222; ending there moves it.
    EXPECT_EQ(archive->writeEntry(0, grown.data(), 29, AllocInPlace), 29);
    EXPECT_EQ(archive->getEntry(0), (FlexEntry{192, 29}));
    EXPECT_EQ(archive->writeEntry(0, grown.data(), 30, AllocInPlace), 30);
    EXPECT_EQ(archive->getEntry(0), (FlexEntry{276, 30}));
    EXPECT_EQ(archive->getDataEnd(), 306);
    EXPECT_EQ(readEntryText(*archive, 2), entryBytes("B", 10));

    // Writing nothing keeps the entry as it was.
    EXPECT_EQ(archive->writeEntry(2, grown.data(), 0, AllocAtEnd), 0);
    EXPECT_EQ(archive->getEntry(2), (FlexEntry{222, 10}));
    EXPECT_EQ(readEntryText(*archive, 2), entryBytes("B", 10));
}

TEST_F(ArchiveGapTest, WriteAtThatMovesAnEntryTakesItsBytesAlong)
{
    auto archive = gapped();
    ASSERT_TRUE(archive->isOpen());
    // Entry 2 cannot grow where it is (entry 4 follows after 12 bytes): it moves to the end.
    EXPECT_EQ(archive->writeEntryAt(2, "tail", 4, 20, AllocInPlace), 4);
    // Writing 4 bytes at position 20 makes the entry 24 bytes long, and 222 + 24 = 246 would run
    // into entry 4 at 244. Bytes 10 to 19 lie between the old end and the new text, so they are
    // not compared.
    EXPECT_EQ(archive->getEntry(2), (FlexEntry{276, 24}));
    const std::string entry = readEntryText(*archive, 2);
    EXPECT_EQ(entry.substr(0, 10), entryBytes("B", 10));
    EXPECT_EQ(entry.substr(20), "tail");

    // Writing inside the entry changes those bytes only.
    EXPECT_EQ(archive->writeEntryAt(2, "xy", 2, 3, AllocInPlace), 2);
    EXPECT_EQ(readEntryText(*archive, 2).substr(0, 6), entryBytes("B", 10).substr(0, 3) + "xy" + entryBytes("B", 10).substr(5, 1));
}

TEST_F(ArchiveGapTest, ReserveLeavesThePositionAtTheEntryForDirectWrites)
{
    auto archive = gapped();
    ASSERT_TRUE(archive->isOpen());
    ASSERT_TRUE(archive->reserveEntry(7, 12));
    EXPECT_EQ(archive->getEntry(7), (FlexEntry{276, 12})) << "in place: an empty entry goes to the data end";
    EXPECT_EQ(archive->tell(), 276u);
    // The offset argument -1 writes at the current position, which reserveEntry left at 276. A
    // seek in between would send these bytes elsewhere.
    EXPECT_EQ(archive->write("reserved1234", 12, -1), 12u);
    EXPECT_EQ(readEntryText(*archive, 7), "reserved1234");
    EXPECT_EQ(readEntryText(*archive, 4), entryBytes("C", 10));
    // A size of 0 and index 8, one past the last of the eight entries, are both refused.
    EXPECT_FALSE(archive->reserveEntry(7, 0));
    EXPECT_FALSE(archive->reserveEntry(8, 4));
}

TEST_F(ArchiveFileTest, TitleUserValueAndPresence)
{
    FlexFile archive(path().c_str(), ReadWrite, 3, 1);
    ASSERT_TRUE(archive.isOpen());
    ASSERT_TRUE(archive.setTitle("abc"));
    ASSERT_TRUE(archive.setUserValue(-7));
    std::int32_t user = 0;
    ASSERT_TRUE(archive.getUserValue(&user));
    EXPECT_EQ(user, -7);
    char title[76];
    ASSERT_TRUE(archive.getTitle(title));
    // The field holds at most 75 title bytes, zero-filled, and ends with the byte 0x1A: 3 + 72 + 1
    // = 76. A title of 100 characters is cut to 75, leaving no zero byte, which is why the
    // comparisons pass the length explicitly.
    EXPECT_EQ(std::string(title, 76), "abc" + std::string(72, '\0') + "\x1A");
    EXPECT_TRUE(archive.setTitle(std::string(100, 't').c_str()));
    ASSERT_TRUE(archive.getTitle(title));
    EXPECT_EQ(std::string(title, 76), std::string(75, 't') + "\x1A");

    archive.writeEntry(0, "zero", 4, AllocAtEnd);
    archive.writeEntry(2, "two", 3, AllocAtEnd);
    // The 9s show which flags were written. Entry 1 has no data, so its flag is 0 between the two
    // entries that were filled.
    std::uint8_t flags[4] = {9, 9, 9, 9};
    archive.getEntryPresence(flags, 0, -1);
    EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{1, 0, 1}));
    // Flags are stored from the start of the array, not by entry index: the first is entry 1 and
    // the second entry 2. The last two lie past the three-entry table and are written as 0.
    archive.getEntryPresence(flags, 1, 5);
    EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{0, 1, 0, 0}));

    EXPECT_EQ(archive.getEntry(-1), (FlexEntry{-1, -1}));
    EXPECT_EQ(archive.getEntry(3), (FlexEntry{-1, -1}));
    // The two out-of-range answers differ: index -1 gives -1, while an index past the table gives
    // 0. Callers that use the result as a length have to allow for the negative one.
    EXPECT_EQ(archive.entrySize(-1), -1);
    EXPECT_EQ(archive.entrySize(3), 0);
    EXPECT_FALSE(archive.setEntry(3, {0, 0}));
    EXPECT_FALSE(archive.seekToEntry(3));
    EXPECT_FALSE(archive.resizeEntry(3, 4, AllocAtEnd));
    char buffer[8];
    EXPECT_EQ(archive.readEntry(1, buffer, -1, 0), 0);
    EXPECT_EQ(archive.readEntry(5, buffer, 4, 0), 0);
    EXPECT_EQ(archive.writeEntry(3, "x", 1, AllocAtEnd), 0);
    EXPECT_EQ(archive.allocateSpace(3, 4, AllocAtEnd), (FlexEntry{-1, -1}));
    // Asking for no space at a valid index gives the empty pair {0, 0}, which differs from the
    // {-1, -1} returned for a bad index.
    EXPECT_EQ(archive.allocateSpace(1, 0, AllocAtEnd), (FlexEntry{0, 0}));
}

// The sum covers the entry table and the data, and bytes count as signed: 01 02 FF 80 adds 1 + 2 -
// 1 - 128 = -126. Summing them as unsigned would give a different value, so the sample uses bytes
// of 0x80 and above.
TEST_F(ArchiveFileTest, TheChecksumSumsSignedBytesAfterTheHeaderAndFollowsEveryChange)
{
    const std::string bytes = ArchiveWriter(2).entry(0, "\x01\x02\xFF\x80").entry(1, "zz").withChecksum().bytes();
    std::int32_t expected = 0;
    for (std::size_t i = FlexFileHeader::Size; i < bytes.size(); ++i)
        expected += static_cast<signed char>(bytes[i]);
    EXPECT_EQ(readLongAt(bytes, FlexFileHeader::ChecksumOffset), expected);

    auto archive = openBytes(bytes);
    ASSERT_TRUE(archive->isOpen());
    std::int32_t sum = 0;
    EXPECT_TRUE(archive->verifyChecksum(&sum));
    EXPECT_EQ(sum, expected);
    // Same size, new bytes: the data end does not change, the checksum must.
    EXPECT_EQ(archive->writeEntry(1, "yy", 2, AllocInPlace), 2);
    // Replacing "zz" by "yy" lowers the sum by 2, but the header keeps the old value until the
    // archive is closed.
    EXPECT_FALSE(archive->verifyChecksum(nullptr));
    archive->closeArchive();

    // The new FlexFile is built before the assignment destroys the old one, so the explicit
    // closeArchive above is what gets the new checksum into the file in time.
    archive = std::make_unique<FlexFile>(path().c_str(), win::GENERIC_READ, 0, 1);
    EXPECT_TRUE(archive->verifyChecksum(nullptr));
    archive.reset();

    // Two table pairs take 16 bytes, so the patch hits the first four data bytes. The archive
    // still opens, because a wrong checksum is found by verifyChecksum and is not a reason to
    // refuse it.
    const std::string patched = patchLong(readWholeFile(path()), FlexFileHeader::Size + 16, 0x41414141);
    archive = openBytes(patched, win::GENERIC_READ);
    ASSERT_TRUE(archive->isOpen());
    EXPECT_FALSE(archive->verifyChecksum(nullptr));
}

TEST_F(ArchiveFileTest, CopyEntryToPlacesTheCopyByBestFit)
{
    auto source = openBytes(archiveBytes({entryBytes("s", 100), "", entryBytes("t", 5)}));
    ASSERT_TRUE(source->isOpen());
    FlexFile target(path("target.flx").c_str(), ReadWrite, 4, 8);
    ASSERT_TRUE(target.isOpen());
    target.writeEntry(0, "keep", 4, AllocAtEnd);

    // The target index may differ from the source's, and -1 keeps the source index, so entry 2
    // lands in slot 2. Copying an empty entry succeeds and leaves the slot empty, while index 9 of
    // a four-entry target and a null target fail.
    EXPECT_TRUE(source->copyEntryTo(0, &target, 3));
    EXPECT_TRUE(source->copyEntryTo(2, &target, -1));
    EXPECT_TRUE(source->copyEntryTo(1, &target, 1));
    EXPECT_FALSE(source->copyEntryTo(0, &target, 9));
    EXPECT_FALSE(source->copyEntryTo(0, nullptr, 0));
    expectEntries(target, {"keep", "", entryBytes("t", 5), entryBytes("s", 100)});
    EXPECT_TRUE(target.checkConsistency());
}

struct DamageCase {
    const char* what;
    std::string bytes;
};

// One intact archive, then cut short or patched in each field a reader must not trust.
std::vector<DamageCase> damagedArchives()
{
    // Entry 0 lies at 152 to 182, entry 1 is empty and entry 2 lies at 182 to 222. The patched
    // values below are chosen against these bounds, so changing a size here means checking them
    // again.
    const std::string good = archiveBytes({entryBytes("a", 30), "", entryBytes("b", 40)});
    const std::size_t length = good.size();  // 128 + 24 + 70 = 222
    const auto len = static_cast<std::int32_t>(length);
    const std::int32_t lastOffset = readLongAt(good, entryPairOffset(2));
    // Several values sit just past a limit: 12 table entries need 128 + 96 = 224 of 222 bytes, and
    // size 41 ends entry 2 at 223. The two 0x7FFFFFF0 values add up to -32 in 32-bit arithmetic,
    // which would look harmless, so the end has to be computed wider. Entry 0 at 152 is not a
    // multiple of 16, which breaks the patched alignment.
    return {
        {"an empty file", ""},
        {"a header cut short", cutBytes(good, 100)},
        {"a table cut short", cutBytes(good, 128 + 12)},
        {"data cut short before the last entry", cutBytes(good, 128 + 24 + 10)},
        {"a negative entry count", patchLong(good, FlexFileHeader::EntryCountOffset, -1)},
        {"an entry count past the file", patchLong(good, FlexFileHeader::EntryCountOffset, 12)},
        {"a huge entry count", patchLong(good, FlexFileHeader::EntryCountOffset, 0x7FFFFFFF)},
        {"alignment 0", patchLong(good, FlexFileHeader::AlignmentOffset, 0)},
        {"a negative alignment", patchLong(good, FlexFileHeader::AlignmentOffset, -16)},
        {"an offset past the file", patchLong(good, entryPairOffset(2), len + 10)},
        {"a size past the file", patchLong(good, entrySizeOffset(2), 41)},
        {"a negative size", patchLong(good, entrySizeOffset(0), -30)},
        {"a negative offset", patchLong(good, entryPairOffset(0), -5)},
        {"an offset inside the table", patchLong(good, entryPairOffset(0), 130)},
        {"an offset inside the header", patchLong(good, entryPairOffset(0), 4)},
        {"an end past 32 bits", patchLong(patchLong(good, entryPairOffset(2), 0x7FFFFFF0), entrySizeOffset(2), 0x7FFFFFF0)},
        {"an empty entry inside the table", patchLong(good, entryPairOffset(1), 140)},
        {"a data end of 0", patchLong(good, FlexFileHeader::DataEndOffset, 0)},
        {"a data end below the last entry", patchLong(good, FlexFileHeader::DataEndOffset, lastOffset + 20)},
        {"a negative data end", patchLong(good, FlexFileHeader::DataEndOffset, -1)},
        {"a data end beyond the file", patchLong(good, FlexFileHeader::DataEndOffset, len + 10)},
        {"a data end a megabyte beyond the file", patchLong(good, FlexFileHeader::DataEndOffset, len + (1 << 20))},
        {"an alignment the entries do not keep", patchLong(good, FlexFileHeader::AlignmentOffset, 16)},
        // The alignment lets the data end lie up to an alignment beyond the file: damaged with it,
        // an append would grow the file by gigabytes.
        {"a data end and alignment of a gigabyte",
         patchLong(patchLong(good, FlexFileHeader::AlignmentOffset, 1 << 30), FlexFileHeader::DataEndOffset, 1 << 30)},
        {"a data end and alignment near 2 GB",
         patchLong(patchLong(good, FlexFileHeader::AlignmentOffset, 0x7FFFFFFF), FlexFileHeader::DataEndOffset,
                   0x7FFFFFC0)},
    };
}

TEST_F(ArchiveFileTest, DamagedArchivesAreRefusedAndLeftUntouched)
{
    std::vector<std::string> logged;
    // The sink holds a reference to the local vector, so the previous one must be restored before
    // the test returns. The loop uses EXPECT checks, which do not leave early, so the restore is
    // reached.
    const LogSink previous = setLogSink([&](const char* text) { logged.emplace_back(text); });
    for (const DamageCase& c : damagedArchives()) {
        SCOPED_TRACE(c.what);
        logged.clear();
        FlexTable table;
        EXPECT_FALSE(table.parse(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.bytes.size()));
        EXPECT_FALSE(table.getFailure().empty());

        // Write access is tried as well, because that is where an open or a close could alter the
        // file. The inner block closes the archive before the file is examined.
        for (const win::DWORD access : {win::GENERIC_READ, ReadWrite}) {
            {
                auto archive = openBytes(c.bytes, access);
                EXPECT_FALSE(archive->isOpen());
                EXPECT_EQ(archive->getEntryCount(), 0);
                // The null buffer shows that a refused archive returns before it touches the
                // destination.
                EXPECT_EQ(archive->readEntry(0, nullptr, -1, 0), 0);
                EXPECT_EQ(archive->writeEntry(0, "x", 1, AllocAtEnd), 0);
            }
            // The size first: a file grown by an append is not read whole.
            const auto size = std::filesystem::file_size(path());
            EXPECT_EQ(size, c.bytes.size()) << "a refused archive is never written";
            if (size == c.bytes.size())
                EXPECT_EQ(readWholeFile(path()), c.bytes) << "a refused archive is never written";
        }
        EXPECT_TRUE(!logged.empty() && logged.front().find("refused") != std::string::npos)
            << (logged.empty() ? "nothing logged" : logged.front());
    }
    setLogSink(previous);
}

TEST_F(ArchiveFileTest, ArchivesWithRoomToSpareStillOpen)
{
    const std::string good = archiveBytes({entryBytes("a", 30), "", entryBytes("b", 40)});
    // With an alignment of 16 the data end may be the file's end aligned up, as a new archive's is:
    // an archive of that alignment whose file ends with its last entry.
    const std::string aligned = archiveBytes({entryBytes("a", 30), "", entryBytes("b", 40)}, 16);
    const auto alignedEnd = static_cast<std::int32_t>(aligned.size());
    // At alignment 16 the entries lie at 160 and 192, the last one ends at 232 and the file at
    // 240. The cut removes the 8 padding bytes, leaving a data end of 240 in a file of 232 bytes.
    const std::string cut = cutBytes(aligned, static_cast<std::size_t>(readLongAt(aligned, entryPairOffset(2)) + 40));
    ASSERT_LT(cut.size(), aligned.size());
    const std::string beyond = patchLong(cut, FlexFileHeader::SavedEndOffset, static_cast<std::int32_t>(cut.size()));
    const std::vector<DamageCase> accepted = {
        {"the archive as written", good},
        {"bytes after the data end", good + "trailing"},
        {"a stale saved end and checksum", patchLong(patchLong(good, FlexFileHeader::SavedEndOffset, 7), FlexFileHeader::ChecksumOffset, 99)},
        {"an emptied entry keeping its offset", patchLong(good, entrySizeOffset(0), 0)},
        {"an empty entry past the file", patchLong(good, entryPairOffset(1), 5000)},
        {"a data end at the aligned end beyond the file", beyond},
    };
    for (const DamageCase& c : accepted) {
        SCOPED_TRACE(c.what);
        auto archive = openBytes(c.bytes, win::GENERIC_READ);
        ASSERT_TRUE(archive->isOpen());
        // Entry 2 is the one compared because it is intact in each of these archives, whereas
        // entry 0 is emptied in one of them.
        EXPECT_EQ(readEntryText(*archive, 2), entryBytes("b", 40));
    }

    // Closed after writing, that archive grows to its data end and keeps its bytes; read-only it
    // is left as it was.
    const std::string beyondSaved = patchLong(beyond, FlexFileHeader::SavedEndOffset, alignedEnd);
    for (const std::string* bytes : {&beyond, &beyondSaved}) {
        for (const bool archiveClose : {false, true}) {
            SCOPED_TRACE(testing::Message() << (bytes == &beyond ? "saved end stale, " : "saved end too, ")
                                            << (archiveClose ? "closeArchive" : "close"));
            {
                auto archive = openBytes(*bytes, ReadWrite);
                ASSERT_TRUE(archive->isOpen());
                if (archiveClose)
                    archive->closeArchive();
            }
            const std::string grown = readWholeFile(path());
            ASSERT_EQ(grown.size(), static_cast<std::size_t>(alignedEnd));
            // The comparison starts after the header because closing rewrites the saved end there.
            // The table and data, 232 - 128 = 104 bytes, must be unchanged.
            EXPECT_EQ(grown.substr(FlexFileHeader::Size, beyond.size() - FlexFileHeader::Size),
                      beyond.substr(FlexFileHeader::Size));
            EXPECT_EQ(readLongAt(grown, FlexFileHeader::SavedEndOffset), static_cast<std::int32_t>(grown.size()));
        }
    }
    {
        auto archive = openBytes(beyond, win::GENERIC_READ);
        ASSERT_TRUE(archive->isOpen());
    }
    EXPECT_EQ(readWholeFile(path()), beyond);
}

// A size on an entry whose offset is 0 would describe bytes inside the header. Setting a positive
// size there fails, setting 0 is accepted, and an entry that has a place can be shortened, so
// "kept" becomes "kep".
TEST_F(ArchiveFileTest, AnEntryWithNoPlaceTakesNoSize)
{
    {
        FlexFile archive(path().c_str(), ReadWrite, 3, 1);
        ASSERT_TRUE(archive.isOpen());
        ASSERT_EQ(archive.writeEntry(0, "kept", 4, AllocAtEnd), 4);
        EXPECT_FALSE(archive.setEntrySize(1, 10));
        EXPECT_FALSE(archive.setEntrySize(2, -1));
        EXPECT_TRUE(archive.setEntrySize(2, 0));
        EXPECT_EQ(archive.getEntry(1), FlexEntry{});
        EXPECT_TRUE(archive.setEntrySize(0, 3));
    }
    FlexFile reopened(path().c_str(), win::GENERIC_READ, 0, 1);
    ASSERT_TRUE(reopened.isOpen()) << reopened.refusal();
    expectEntries(reopened, {"kep", "", ""});
}

// The file of an archive that stopped while an entry was appended: after the entry's placement
// wrote the header and its pair, after half its bytes, or cut inside its last entry. The other
// entries read as before; the cut entry reads as empty and is reported; opened for writing its pair
// is emptied and new data goes after its bytes, which stay in the file.
TEST_F(ArchiveFileTest, AnArchiveStoppedBetweenAnEntrysPairAndItsBytesOpensWithoutThatEntry)
{
    const std::string good = archiveBytes({entryBytes("a", 30), "", entryBytes("b", 40)});
    std::string placed, half;
    {
        writeWholeFile(path("growing.flx"), good);
        FlexFile growing(path("growing.flx").c_str(), ReadWrite, 0, 1);
        ASSERT_TRUE(growing.isOpen());
        // allocateSpace writes the header and the pair but no data: the entry is to end at 272
        // while the file still ends at 222.
        ASSERT_EQ(growing.allocateSpace(1, 50, AllocAtEnd), (FlexEntry{222, 50}));
        // Both snapshots are taken while the archive is open, since closing would extend the file
        // to its data end and remove the state under test.
        placed = readWholeFile(path("growing.flx"));
        ASSERT_EQ(growing.write(entryBytes("c", 50).data(), 25, 222), 25u);
        half = readWholeFile(path("growing.flx"));
    }
    struct Case {
        const char* what;
        std::string bytes;
        int cut;
    };
    // The last number is the index of the entry that is cut. In the third case the file has 221
    // bytes, so entry 2 lacks just its final byte.
    const Case cases[] = {
        {"placed, no byte written", placed, 1},
        {"half its bytes written", half, 1},
        {"cut inside its last entry", cutBytes(good, good.size() - 1), 2},
    };
    std::vector<std::string> reported;
    const auto collect = [&](const std::string& line) { reported.push_back(line); };
    const FileProblems::Sink previous = FileProblems::setSink(collect);
    for (const Case& c : cases) {
        for (const win::DWORD access : {win::GENERIC_READ, ReadWrite}) {
            SCOPED_TRACE(testing::Message() << c.what << (access == ReadWrite ? ", read-write" : ", read-only"));
            // Without a new sink for each round, a line already reported for this path would be
            // held back and the count of one below would fail.
            FileProblems::setSink(collect);  // passes each line on once per sink
            reported.clear();
            std::vector<std::string> expected = {entryBytes("a", 30), "", entryBytes("b", 40)};
            expected[static_cast<std::size_t>(c.cut)].clear();
            {
                auto archive = openBytes(c.bytes, access);
                ASSERT_TRUE(archive->isOpen()) << archive->refusal();
                expectEntries(*archive, expected);
                ASSERT_EQ(reported.size(), 1u);
                EXPECT_EQ(reported[0].find(path() + " is damaged: entry " + std::to_string(c.cut) + " {"), 0u) << reported[0];
                EXPECT_NE(reported[0].find("ends beyond the file"), std::string::npos) << reported[0];
                // The pair is already zero in the file before anything is written through the
                // archive, so opening for writing does the emptying itself.
                if (access == ReadWrite) {
                    const std::string file = readWholeFile(path());
                    EXPECT_EQ(readLongAt(file, entryPairOffset(c.cut)), 0);
                    EXPECT_EQ(readLongAt(file, entrySizeOffset(c.cut)), 0);
                    const std::int32_t dataEnd = archive->getDataEnd();
                    ASSERT_EQ(archive->writeEntry(c.cut, "anew", 4, AllocAtEnd), 4);
                    // New data has to start at or after the old data end, because the space before
                    // it may hold the part of the lost entry that did get written.
                    EXPECT_GE(archive->getEntry(c.cut).offset, dataEnd) << "written over the cut bytes";
                }
            }
            const std::string after = readWholeFile(path());
            if (access != ReadWrite) {
                EXPECT_EQ(after, c.bytes) << "a read-only archive is never written";
                continue;
            }
            // The bytes that were written stay; the next open finds nothing wrong.
            const std::size_t kept = std::min<std::size_t>(c.bytes.size(), 222) - 152;
            EXPECT_EQ(after.substr(152, kept), c.bytes.substr(152, kept));
            if (c.bytes == half) {
                EXPECT_EQ(after.substr(222, 25), entryBytes("c", 50).substr(0, 25));
            }
            reported.clear();
            expected[static_cast<std::size_t>(c.cut)] = "anew";
            auto reopened = openBytes(after, win::GENERIC_READ);
            ASSERT_TRUE(reopened->isOpen()) << reopened->refusal();
            expectEntries(*reopened, expected);
            // The message is evaluated only when the check fails, and then the list is not empty,
            // so front() is valid.
            EXPECT_TRUE(reported.empty()) << reported.front();
        }
    }
    FileProblems::setSink(previous);
}

} // namespace archivefiletest
