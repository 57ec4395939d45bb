// The saved games the save pages list, and deleting one with the start.dat that names it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"
#include "ui/SaveSlotList.h"

namespace {

// The stream is a temporary, so the file is closed when the statement ends and the code under test
// finds it complete. Binary mode keeps the bytes as given, whatever the platform does to line
// ends.
void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string startFile(std::int32_t slot)
{
    std::string bytes = "Q7STRT";
    // The slot follows the six letters as four bytes, lowest first: slot 7 gives 07 00 00 00, ten
    // bytes in all. The unsigned cast keeps the shift free of sign bits.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char(std::uint32_t(slot) >> (8 * i) & 0xFF));
    return bytes;
}

TEST(SaveSlotList, NamesGiveSlotsOnlyWhenTheSlotGivesTheName)
{
    struct Case {
        const char* name;
        int slot;
    };
    // Upper case is accepted, but a number must be spelled as the slot's own name spells it: "010"
    // would read as 10, whose file is q7game10.sav. Nine digits are the longest taken; ten are
    // refused even where the value would fit an int.
    for (const Case& c : {Case{"q7game12.sav", 12}, Case{"Q7GAME3.SAV", 3}, Case{"q7game0.sav", -1}, Case{"q7game010.sav", -1},
                          Case{"q7game0x10.sav", -1}, Case{"q7game-1.sav", -1}, Case{"q7game+1.sav", -1},
                          Case{"q7game.sav", -1}, Case{"q7game1234567890.sav", -1}, Case{"q7game123456789.sav", 123456789},
                          Case{"q7game7.sav.tmp", -1}, Case{"q7game7.tmp", -1}, Case{"start.dat", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveSlotList::slotOfName(c.name), c.slot);
    }
}

TEST(SaveSlotList, ListsReadableSavesHighestFirstAndTheNextSlot)
{
    testsupport::TempDir folder;
    // Three of the seven names (0, 010 and -1) give no slot, and the reader turns down 9, so 12, 7
    // and 3 remain.
    for (const char* name : {"q7game3.sav", "q7game12.sav", "q7game7.sav", "q7game0.sav", "q7game010.sav", "q7game9.sav", "q7game-1.sav"})
        write(folder.file(name), "x");
    auto reader = [](int slot, std::string& label) {
        label = "slot " + std::to_string(slot);
        return slot != 9;  // a header that cannot be read
    };
    int next = 0;
    const auto saves = SaveSlotList::list(folder.path(), reader, next);
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].slot, 12);
    EXPECT_EQ(saves[1].slot, 7);
    EXPECT_EQ(saves[2].slot, 3);
    EXPECT_EQ(saves[1].label, "slot 7");
    EXPECT_EQ(next, 13);

    // A save whose header cannot be read is not listed, but its slot is never given to a new save.
    write(folder.file("q7game13.sav"), "x");
    // This reader accepts slot 9, so 12, 9, 7 and 3 are listed, while next still counts the
    // refused 13 and becomes 14.
    auto unreadable13 = [](int slot, std::string&) { return slot != 13; };
    EXPECT_EQ(SaveSlotList::list(folder.path(), unreadable13, next).size(), 4u);
    EXPECT_EQ(next, 14);

    testsupport::TempDir empty;
    EXPECT_TRUE(SaveSlotList::list(empty.path(), reader, next).empty());
    // Numbering starts at 1, as slot 0 has no valid name.
    EXPECT_EQ(next, 1);
    // A folder that does not exist counts as one without saves.
    EXPECT_TRUE(SaveSlotList::list(empty.file("missing"), reader, next).empty());
}

TEST(SaveSlotList, DeletingTheStartSlotDeletesStartDat)
{
    struct Case {
        const char* what;
        std::string start;
        int deleted;
        bool startKept;
    };
    // The short file keeps eight of the ten bytes. Its first slot byte is already 7, so only the
    // length tells that it names no slot, and it must stay.
    const Case cases[] = {
        {"names the deleted slot", startFile(7), 7, false},
        {"names another slot", startFile(3), 7, true},
        {"too short to name one", startFile(7).substr(0, 8), 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        write(folder.file("q7game7.sav"), "x");
        write(folder.file("q7game3.sav"), "x");
        write(folder.file("start.dat"), c.start);
        SaveSlotList::deleteSave(folder.path(), c.deleted);
        EXPECT_FALSE(std::filesystem::exists(folder.file("q7game7.sav")));
        EXPECT_TRUE(std::filesystem::exists(folder.file("q7game3.sav")));
        EXPECT_EQ(std::filesystem::exists(folder.file("start.dat")), c.startKept);
    }
}

} // namespace
