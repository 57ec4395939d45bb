/*
 * Checks File, FileLock and the free file functions against real files in a temporary folder. Most
 * tests write a file with the support helpers, work on it through File and read it back whole
 * afterwards, closing the File first where it wrote the data. Positions are passed with each read,
 * write and line call, and -1 carries on where the last one stopped. The later tests cover copying
 * and moving, byte-range locks between two handles, and the queries that take a path instead of an
 * open file.
 */
#include "core/File.h"
#include "core/FileLock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace filetest {

using testsupport::readWholeFile;
using testsupport::TempDir;
using testsupport::writeWholeFile;

constexpr win::DWORD ReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;

class FileTest : public ::testing::Test {
protected:
    // Opens path read-write, exclusive, open-always.
    static bool openRw(File& file, const std::string& path)
    {
        return file.open(path.c_str(), ReadWrite, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL);
    }

    std::string pattern(int count) const
    {
        // Each run of 26 bytes starts one letter later than the one before: byte 0 is 'A' and byte
        // 26 is 'B'. The sequence repeats only after 6 * 26 = 156 bytes, so data copied to the
        // wrong place rarely looks right.
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>('A' + i % 26 + (i / 26) % 6);
        return bytes;
    }

    TempDir dir;
};

TEST_F(FileTest, TypedValuesAreLittleEndianAndMinusOneMeansTheCurrentPosition)
{
    const std::string path = dir.file("typed.bin");
    File file;
    ASSERT_TRUE(openRw(file, path));
    // The long fills bytes 0 to 3, the short 4 and 5, the byte 6, so the file holds 01 to 07 in
    // order. A long read at 5 then finds only 06 and 07 and gives 0x0706.
    EXPECT_EQ(file.writeLong(0x04030201u, 0), 4u);
    EXPECT_EQ(file.writeShort(0x0605, -1), 2u);
    EXPECT_EQ(file.writeByte(0x07, -1), 1u);
    EXPECT_EQ(file.tell(), 7u);
    EXPECT_EQ(file.size(), 7u);
    EXPECT_EQ(file.readLong(0), 0x04030201u);
    EXPECT_EQ(file.readShort(-1), 0x0605);
    EXPECT_EQ(file.readByte(-1), 0x07);
    EXPECT_TRUE(file.atEnd());
    // Bytes that are not there read as 0.
    EXPECT_EQ(file.readLong(5), 0x0706u);
    // Closed first, so that the helper reads what has really reached the file.
    file.close();
    EXPECT_EQ(readWholeFile(path), std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
}

TEST_F(FileTest, OpenKeepsParametersAndClosedFilesAnswerNothing)
{
    File file;
    EXPECT_FALSE(file.open(nullptr, ReadWrite, 0, win::OPEN_ALWAYS, 0x80));
    // One character over the limit is refused, not shortened.
    EXPECT_FALSE(file.open(std::string(File::MaxPathLength + 1, 'a').c_str(), ReadWrite, 0, win::OPEN_ALWAYS, 0x80));
    EXPECT_FALSE(file.open(dir.file("missing").c_str(), win::GENERIC_READ, 1, win::OPEN_EXISTING, 0x80));
    EXPECT_FALSE(file.open(dir.path().c_str(), win::GENERIC_READ, 1, win::OPEN_EXISTING, 0x80)) << "a folder is no file";
    EXPECT_FALSE(file.isOpen());
    EXPECT_STREQ(file.getName(), "");

    // Closing a file that never opened is allowed. The calls after it must answer with false, 0 or
    // null and must not create the target of a copy.
    file.close();
    EXPECT_FALSE(file.copyTo(dir.file("copy").c_str()));
    EXPECT_FALSE(file.moveTo(dir.file("moved").c_str()));
    EXPECT_EQ(file.getAttributes(), 0u);
    EXPECT_EQ(file.getLastWriteTime(), 0u);
    EXPECT_EQ(file.readLine(nullptr, 10, -1), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy")));

    File opened(dir.file("new.bin").c_str(), ReadWrite, 0, win::OPEN_ALWAYS, 0x80);
    EXPECT_TRUE(opened.isOpen());
    EXPECT_EQ(opened.getName(), dir.file("new.bin"));
    EXPECT_NE(opened.getLastWriteTime(), 0u);
    // A plain new file reports the archive attribute although 0x80 was passed when it was opened.
    EXPECT_EQ(opened.getAttributes(), win::FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileTest, StoredNamesOpenWithEitherSeparatorInAnyCase)
{
    std::filesystem::create_directories(dir.file("Static/Sub"));
    writeWholeFile(dir.file("Static/Sub/Types.DAT"), "types");
    File file;
    // The request mixes both separators and differs in case from the disk in each part, yet has to
    // reach the one stored file.
    ASSERT_TRUE(file.open((dir.path() + "\\STATIC\\sub/types.dat").c_str(), win::GENERIC_READ, 1, win::OPEN_EXISTING, 0x80));
    // One byte longer than the text and filled with zeros, so the five bytes read form a
    // terminated string.
    char text[6] = {};
    EXPECT_EQ(file.read(text, 5, 0), 5u);
    EXPECT_STREQ(text, "types");
}

struct LineCase {
    const char* name;
    std::string bytes;
    // Includes the terminating zero, so a capacity of 4 returns at most three characters at a
    // time.
    int capacity;
    std::vector<std::string> lines;
};

TEST_F(FileTest, ReadLineSplitsDosTextWithoutLosingCharacters)
{
    // A CR ends the line and takes the next byte with it, whatever that is: "ab\rcd" gives "ab"
    // and "d". When the text fills the buffer just before a CR, the line end is still consumed, so
    // "abc\r\nxy" at capacity 4 yields no empty line in between. The Ctrl-Z literal is split in
    // two because the hex escape would otherwise take in the "ef" as more digits.
    const std::vector<LineCase> cases = {
        {"CR LF and Ctrl-Z end lines", std::string("ab\r\ncd\x1A" "ef", 9), 16, {"ab", "cd", "ef"}},
        {"a bare LF is an ordinary character", "ab\ncd", 16, {"ab\ncd"}},
        {"a long line comes in pieces", "abcdefghij", 4, {"abc", "def", "ghi", "j"}},
        {"a CR in the buffer's last byte", "abc\r\nxy", 4, {"abc", "xy"}},
        {"a line exactly filling the buffer", "abcd\r\nz", 4, {"abc", "d", "z"}},
        {"the byte after a CR is skipped", "ab\rcd", 16, {"ab", "d"}},
        {"empty lines", "\r\n\r\nx", 8, {"", "", "x"}},
        {"a CR at the end of the file", "ab\r", 8, {"ab"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("lines.txt");
        writeWholeFile(path, c.bytes);
        File file;
        ASSERT_TRUE(openRw(file, path));
        std::vector<char> buffer(static_cast<std::size_t>(c.capacity));
        std::vector<std::string> lines;
        // Each call continues behind the line before it, and null at the end of the file stops the
        // loop. An empty line is an empty string, not null.
        while (const char* line = file.readLine(buffer.data(), c.capacity, -1)) {
            lines.emplace_back(line);
            // No case has more than four lines, so reaching 20 means that readLine() has stopped
            // moving forward.
            ASSERT_LT(lines.size(), 20u) << "no progress";
        }
        EXPECT_EQ(lines, c.lines);
        // With no room even for the terminator the answer is null, although position 0 has text.
        EXPECT_EQ(file.readLine(buffer.data(), 0, 0), nullptr);
    }
}

TEST_F(FileTest, ReadLineStartsAtAGivenPosition)
{
    const std::string path = dir.file("lines.txt");
    writeWholeFile(path, "one\r\ntwo\r\n");
    File file;
    ASSERT_TRUE(openRw(file, path));
    char buffer[16];
    // "one" and its CR LF take five bytes, so position 5 is the start of the second line. The call
    // after it shows that a position may also go backwards.
    ASSERT_NE(file.readLine(buffer, 16, 5), nullptr);
    EXPECT_STREQ(buffer, "two");
    ASSERT_NE(file.readLine(buffer, 16, 0), nullptr);
    EXPECT_STREQ(buffer, "one");
}

struct CopyCase {
    const char* name;
    std::int32_t from;
    std::int32_t to;
    std::uint32_t count;
};

TEST_F(FileTest, CopyRangeInsideOneFileKeepsOverlappingBytesWithASmallBuffer)
{
    const std::vector<CopyCase> cases = {
        {"towards a higher overlapping place", 0, 10, 100},
        {"towards a lower overlapping place", 10, 0, 100},
        {"apart", 0, 150, 100},
        {"onto itself", 20, 20, 100},
    };
    // With at most 25 bytes at a time, copying 100 takes several rounds, and then their order
    // matters. Going from 0 to 10 front to back, the first round would write bytes 10 to 34 and
    // spoil 25 to 34 before the second round reads them.
    File::setCopyBufferLimit(25);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("copy.bin");
        const std::string original = pattern(260);
        writeWholeFile(path, original);
        File file;
        ASSERT_TRUE(openRw(file, path));
        // A null source means that the file copies within itself.
        EXPECT_EQ(file.copyRange(c.from, c.to, c.count, nullptr), c.count);
        file.close();
        std::string expected = original;
        // The source range is taken from the untouched original, so the expectation is a copy made
        // as if all bytes had been read before any was written.
        expected.replace(static_cast<std::size_t>(c.to), c.count, original.substr(static_cast<std::size_t>(c.from), c.count));
        EXPECT_EQ(readWholeFile(path), expected);
    }
    // The limit is shared by all File objects and outlives this test, so it must not stay at 25.
    File::setCopyBufferLimit(64u << 20);
}

TEST_F(FileTest, CopyRangeBetweenFilesStopsWhereTheSourceEnds)
{
    writeWholeFile(dir.file("src.bin"), pattern(40));
    File source;
    File target;
    ASSERT_TRUE(openRw(source, dir.file("src.bin")));
    ASSERT_TRUE(openRw(target, dir.file("dst.bin")));
    EXPECT_EQ(target.copyRange(10, 0, 20, &source), 20u);
    // The source has 40 bytes, so from position 30 only ten are left. Together with the 20 copied
    // before, the target ends up with bytes 10 to 39 of the source.
    EXPECT_EQ(target.copyRange(30, 20, 50, &source), 10u) << "only what the source holds";
    EXPECT_EQ(target.copyRange(0, 0, 0, &source), 0u);
    target.close();
    EXPECT_EQ(readWholeFile(dir.file("dst.bin")), pattern(40).substr(10));

    ASSERT_TRUE(openRw(target, dir.file("whole.bin")));
    // Filled after the target was opened and longer than the source, so copyFrom() has to cut the
    // file from 100 to 40 bytes and not just overwrite its start.
    writeWholeFile(dir.file("whole.bin"), std::string(100, 'x'));
    EXPECT_EQ(target.copyFrom(&source), 40u);
    target.close();
    EXPECT_EQ(readWholeFile(dir.file("whole.bin")), pattern(40)) << "cut after the copy";
}

TEST_F(FileTest, CopyFileCopiesExactlyAndLosesNoDestinationItCannotReplace)
{
    const std::string source = dir.file("a.dat");
    writeWholeFile(source, pattern(1000));
    ASSERT_TRUE(copyFile(source.c_str(), dir.file("b.dat").c_str()));
    EXPECT_EQ(readWholeFile(dir.file("b.dat")), pattern(1000));

    // An existing shorter file is replaced as a whole; copyFile() does not refuse it as moveTo()
    // does.
    writeWholeFile(dir.file("b.dat"), "old");
    ASSERT_TRUE(copyFile(source.c_str(), dir.file("b.dat").c_str()));
    EXPECT_EQ(readWholeFile(dir.file("b.dat")), pattern(1000));

    std::filesystem::create_directory(dir.file("folder"));
    writeWholeFile(dir.file("folder/keep"), "kept");
    // A folder cannot be replaced by a file. The copy fails and what is in the folder stays.
    EXPECT_FALSE(copyFile(source.c_str(), dir.file("folder").c_str()));
    EXPECT_EQ(readWholeFile(dir.file("folder/keep")), "kept");
    EXPECT_EQ(readWholeFile(source), pattern(1000));

    EXPECT_FALSE(copyFile(dir.file("missing").c_str(), dir.file("c.dat").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.dat")));
    // A source that is missing or cannot be opened leaves the destination as it was.
    writeWholeFile(dir.file("c.dat"), "kept");
    // The first name does not exist; the second exists but is a folder and so cannot be opened as
    // a source. In both cases the destination must not have been emptied before the failure is
    // noticed.
    for (const char* from : {"missing", "folder"}) {
        EXPECT_FALSE(copyFile(dir.file(from).c_str(), dir.file("c.dat").c_str())) << from;
        EXPECT_EQ(readWholeFile(dir.file("c.dat")), "kept") << from;
    }

    // Copying zero bytes is a success here, not a failed read.
    writeWholeFile(dir.file("empty"), "");
    EXPECT_TRUE(copyFile(dir.file("empty").c_str(), dir.file("empty2").c_str()));
}

TEST_F(FileTest, CopyToAndMoveToKeepWhatIsAlreadyThere)
{
    const std::string path = dir.file("file.bin");
    writeWholeFile(path, "content");
    writeWholeFile(dir.file("other.bin"), "other");
    File file;
    // The file stays open while it is copied and moved, so both must work on a file that is in use
    // by this very object.
    ASSERT_TRUE(openRw(file, path));
    EXPECT_TRUE(file.copyTo(dir.file("copy.bin").c_str()));
    EXPECT_EQ(readWholeFile(dir.file("copy.bin")), "content");

    EXPECT_FALSE(file.moveTo(dir.file("other.bin").c_str())) << "a move never replaces a file";
    EXPECT_EQ(readWholeFile(dir.file("other.bin")), "other");
    // A refused move must not change the stored name, or later calls would be about the wrong
    // file.
    EXPECT_EQ(file.getName(), path);

    EXPECT_TRUE(file.moveTo(dir.file("renamed.bin").c_str()));
    EXPECT_EQ(file.getName(), dir.file("renamed.bin"));
    // The write goes through the handle opened under the old name and lands in the renamed file,
    // turning "content" into "Content".
    EXPECT_EQ(file.write("C", 1, 0), 1u) << "still open after the move";
    file.close();
    EXPECT_EQ(readWholeFile(dir.file("renamed.bin")), "Content");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileTest, TruncateSeekAndAttributes)
{
    const std::string path = dir.file("t.bin");
    File file;
    ASSERT_TRUE(openRw(file, path));
    file.write("0123456789", 10, 0);
    EXPECT_TRUE(file.truncate(4));
    EXPECT_EQ(file.size(), 4u);
    // An origin of 2 counts from the end, so -1 in a file of 4 bytes gives 3. An origin of 0
    // counts from the start, and a target before it returns all bits set instead of a position.
    EXPECT_EQ(file.seek(-1, 2), 3u);
    EXPECT_EQ(file.seek(-10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(file.read(nullptr, 4, 0), 0u);
    EXPECT_TRUE(file.flush());

    // Read-only is added to the archive bit, not put in its place, and setting the normal
    // attribute takes away read-only alone.
    EXPECT_TRUE(file.setAttributes(win::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(file.getAttributes(), win::FILE_ATTRIBUTE_ARCHIVE | win::FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(file.setAttributes(win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(file.getAttributes(), win::FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileTest, ByteRangeLocksHoldAgainstOtherHandles)
{
    const std::string path = dir.file("locked.bin");
    writeWholeFile(path, pattern(64));
    File first;
    File second;
    ASSERT_TRUE(openRw(first, path));
    ASSERT_TRUE(openRw(second, path));
    // The length comes first, then the position: this covers bytes 0 to 9. Byte 5 is therefore
    // refused to the other handle, while ten bytes from 10 on are free.
    ASSERT_TRUE(first.lock(10, 0));
    EXPECT_FALSE(second.lock(1, 5));
    EXPECT_TRUE(second.lock(10, 10)) << "ranges apart do not conflict";
    {
        // The guard wants four bytes from 2 on, which the first handle still holds, so it ends up
        // without a lock and has to be asked with held().
        FileLock guard(&second, 4, 2, 3);
        EXPECT_FALSE(guard.held());
    }
    EXPECT_TRUE(first.unlock(10, 0));
    {
        // With the range free, the guard covers bytes 2 to 5, so byte 3 is refused to the first
        // handle until the block ends and the destructor gives the lock back.
        FileLock guard(&second, 4, 2, 3);
        EXPECT_TRUE(guard.held());
        EXPECT_FALSE(first.lock(1, 3));
    }
    EXPECT_TRUE(first.lock(1, 3)) << "the guard unlocked";
    // A guard without a file is allowed and simply holds nothing.
    FileLock nothing(nullptr, 1, 0, -1);
    EXPECT_FALSE(nothing.held());
}

TEST_F(FileTest, OpenLockedHoldsByteZeroUntilClosed)
{
    const std::string path = dir.file("shared.bin");
    File holder;
    ASSERT_TRUE(holder.openLocked(path.c_str()));
    File other;
    // Opening the file a second time still succeeds; what keeps others out is the lock on its
    // first byte, so they must ask for that byte themselves.
    ASSERT_TRUE(openRw(other, path));
    EXPECT_FALSE(other.lock(1, 0));
    holder.close();
    EXPECT_TRUE(other.lock(1, 0));
}

TEST_F(FileTest, ExistenceQueriesTakeWildcardsAndFolders)
{
    std::filesystem::create_directory(dir.file("Saves"));
    writeWholeFile(dir.file("Saves/Q7GAME1.SAV"), "x");
    writeWholeFile(dir.file("older.txt"), "y");
    // Set back by an hour so that the comparison does not hang on two files written almost at
    // once.
    std::filesystem::last_write_time(dir.file("older.txt"),
                                     std::filesystem::last_write_time(dir.file("Saves/Q7GAME1.SAV")) - std::chrono::hours(1));

    EXPECT_TRUE(fileExists((dir.path() + "\\saves\\q7game1.sav").c_str()));
    EXPECT_TRUE(fileExists((dir.path() + "/saves/*.sav").c_str()));
    EXPECT_TRUE(fileExists((dir.path() + "/SAVES").c_str()));
    EXPECT_FALSE(fileExists((dir.path() + "/saves/*.dat").c_str()));
    EXPECT_FALSE(fileExists(nullptr));
    EXPECT_TRUE(isDirectory((dir.path() + "/saves").c_str()));
    EXPECT_FALSE(isDirectory((dir.path() + "/older.txt").c_str()));
    EXPECT_FALSE(isDirectory((dir.path() + "/none").c_str()));

    const std::string newer = dir.path() + "/saves/q7game1.sav";
    const std::string older = dir.path() + "/older.txt";
    // A missing file counts as older than one that exists, and is itself never newer, as the last
    // two checks show.
    EXPECT_TRUE(isNewerFile(newer.c_str(), older.c_str()));
    EXPECT_FALSE(isNewerFile(older.c_str(), newer.c_str()));
    EXPECT_TRUE(isNewerFile(older.c_str(), dir.file("missing").c_str()));
    EXPECT_FALSE(isNewerFile(dir.file("missing").c_str(), older.c_str()));
}

TEST_F(FileTest, TagEqualsComparesEightBytes)
{
    // The two texts differ only from the ninth byte on and so count as equal, while in the next
    // line the eighth byte decides. A null tag equals nothing and is not read.
    EXPECT_TRUE(tagEquals("FLEXFILEmore", "FLEXFILEother"));
    EXPECT_FALSE(tagEquals("FLEXFILX", "FLEXFILE"));
    EXPECT_FALSE(tagEquals(nullptr, "FLEXFILE"));
}

} // namespace filetest
