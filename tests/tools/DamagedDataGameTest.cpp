// A game folder whose data files are damaged: q7 starts all the same, and the start-up report on
// standard error names each file and its fault (a character file placed outside the map, an NPC
// placed outside the world, a road network cut short, a damaged schedule entry, a book archive
// that is no archive). An NPC archive that cannot be written stops the start, saying why; a slot
// whose header names a map the game lacks is refused and a new game starts; a damaged appearance
// is named once and its items are not tried at every spot of the world.

#include "core/FlexFile.h"
#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Overwrites four bytes of the file at the position.
void patchWord(const std::string& path, std::int64_t at, std::uint32_t value)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(at);
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    file.write(bytes, 4);
}

// The first of entries 1 to count - 1 of the archive that holds bytes, or -1, with its place.
int firstEntryWithBytes(const std::string& path, int count, FlexEntry& entry)
{
    FlexFile archive(path.c_str(), win::GENERIC_READ, 0, 1);
    for (int n = 1; archive.isOpen() && n < count; ++n)
        if (entry = archive.getEntry(n); entry.size > 0)
            return n;
    return -1;
}

// Whether a line of the start-up report (caption, colon, the report) holds the text.
bool reported(const std::string& log, const std::string& text)
{
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("Error!: ") != std::string::npos && line.find(text) != std::string::npos)
            return true;
    return false;
}

// Where a slot's header keeps its map: after the tag, the first text and the label (u32 length and
// bytes each), the position, the orientation and the three camera angles.
std::int64_t headerMapAt(const std::string& slot)
{
    std::size_t at = 6;
    for (int text = 0; text < 2 && at + 4 <= slot.size(); ++text) {
        std::uint32_t length = 0;
        std::memcpy(&length, slot.data() + at, 4);
        at += 4 + length;
    }
    return static_cast<std::int64_t>(at + 4 * (3 + 4 + 3));
}

} // namespace

TEST(DamagedDataGame, EachDamagedFileIsReportedByNameAndTheGameGoesOn)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    testsupport::writeStartHere(game, 14, 2147483647, 9715, 1942, 800);

    // The first NPC with a body is placed on map 0x7fffffff.
    const std::string npcs = game.file("RUNTIME/npc.flx");
    FlexEntry records;
    int placed = -1;
    {
        FlexFile archive(npcs.c_str(), win::GENERIC_READ, 0, 1);
        ASSERT_TRUE(archive.isOpen());
        records = archive.getEntry(0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records.size));
        ASSERT_EQ(archive.readEntry(0, bytes.data(), records.size, 0), records.size);
        for (int npc = 1; placed < 0 && (npc + 1) * NPCRecord::recordSize <= records.size; ++npc) {
            NPCRecord record;
            std::memcpy(static_cast<void*>(&record), bytes.data() + npc * NPCRecord::recordSize, NPCRecord::recordSize);
            if (record.bodyItemOffset != 0)
                placed = npc;
        }
    }
    ASSERT_GE(placed, 1);
    const auto mapAt = static_cast<std::int64_t>(offsetof(NPCRecord, mapNumber));
    patchWord(npcs, records.offset + std::int64_t{placed} * NPCRecord::recordSize + mapAt, 0x7FFFFFFF);
    // A schedule entry claims more records than its bytes hold.
    const std::string schedules = game.file("static/activity.flx");
    FlexEntry schedule;
    const int scheduled = firstEntryWithBytes(schedules, 352, schedule);
    ASSERT_GE(scheduled, 0);
    patchWord(schedules, schedule.offset, 0xFFFFFFFF);
    testsupport::writeWholeFile(game.file("static/highway.dat"), std::string("\x03\x00", 2));
    testsupport::writeWholeFile(game.file("static/books-en.flx"), "not an archive");

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, "0 quit\n", log), 0) << log;
    for (const std::string& text : std::vector<std::string>{
             "start-here.ini is refused: its place 2147483647, 9715, 1942 is outside the map",
             "npc.flx is damaged: NPC " + std::to_string(placed) + " is placed on map 2147483647",
             "activity.flx is damaged: entry " + std::to_string(scheduled) + " claims 4294967295 records",
             std::string("highway.dat is damaged: it is shorter than its two counts"),
             std::string("books-en.flx is damaged"),
         })
        EXPECT_TRUE(reported(log, text)) << text << "\n" << log;
}

// An intact npc.flx that the game may read but not write. Root passes permission bits through its
// override capabilities, so as root the game runs without them, as an ordinary user does.
TEST(DamagedDataGame, AnNpcArchiveThatCannotBeWrittenStopsTheStartSayingWhy)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    ASSERT_EQ(chmod(game.file("RUNTIME/npc.flx").c_str(), 0444), 0);
    std::string program = "q7";
    if (geteuid() == 0) {
        program = "q7-without-override";
        testsupport::writeWholeFile(game.file(program),
                                    "#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search ./q7\n");
        ASSERT_EQ(chmod(game.file(program).c_str(), 0755), 0);
    }

    std::string log;
    EXPECT_NE(testsupport::runStagedQ7(game, nullptr, "0 quit\n", log, program), 0) << log;
    EXPECT_TRUE(reported(log, "NPC data manager failed.")) << log;
    EXPECT_TRUE(reported(log, "npc.flx cannot be written: Permission denied")) << log;
    EXPECT_FALSE(reported(log, "npc.flx is damaged")) << log;
}

// start.dat names a slot whose header names a map out of range, or one the game has no terrain
// for: the start refuses the slot naming it, begins a new game and drops start.dat, so the next
// start begins too; the slot and the player's other slot stay on disk.
TEST(DamagedDataGame, ASlotWhoseHeaderNamesNoMapIsRefusedAndTheGameStartsAnew)
{
    const struct {
        std::int32_t map;
        int starts;
    } cases[] = {{-16777202, 2}, {99, 1}};
    for (const auto& [map, starts] : cases) {
        SCOPED_TRACE(map);
        testsupport::TempDir game;
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
        std::string output;
        ASSERT_EQ(testsupport::makeStartSlot(game.path(), 1, 14, 7003, output), 0) << output;
        const std::string slot = game.file("savegame/q7game1.sav");
        const std::string other = game.file("savegame/q7game2.sav");
        std::filesystem::copy_file(slot, other);
        patchWord(slot, headerMapAt(testsupport::readWholeFile(slot)), static_cast<std::uint32_t>(map));
        ASSERT_TRUE(std::filesystem::exists(game.file("savegame/start.dat")));

        const std::string refusal = "q7game1.sav: its header names map " + std::to_string(map) + ", which does not exist";
        for (int start = 0; start < starts; ++start) {
            std::string log;
            EXPECT_EQ(testsupport::runStagedQ7(game, nullptr, "0 quit\n", log), 0) << log;
            EXPECT_EQ(log.find(refusal) != std::string::npos, start == 0) << log;
        }
        EXPECT_FALSE(std::filesystem::exists(game.file("savegame/start.dat")));
        EXPECT_TRUE(std::filesystem::exists(slot));
        EXPECT_TRUE(std::filesystem::exists(other));
    }
}

// The first appearance of sappear.flx claims 0x7fffffff nodes: a new game starts, naming the file
// once, and the weapon a character is given in that appearance is tried in one place, not at every
// spot of the loaded cells (each try logging that it has no instance).
TEST(DamagedDataGame, ADamagedAppearanceIsNamedOnceAndItsItemIsNotTriedEverywhere)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string appearances = game.file("static/sappear.flx");
    FlexEntry first;
    {
        FlexFile archive(appearances.c_str(), win::GENERIC_READ, 0, 1);
        ASSERT_TRUE(archive.isOpen());
        first = archive.getEntry(0);
    }
    ASSERT_GT(first.size, 0);
    patchWord(appearances, first.offset, 0x7FFFFFFF);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, "0 quit\n", log), 0) << log.substr(0, 4000);
    std::size_t named = 0, tries = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        named += line.find("Error!: ") != std::string::npos && line.find("sappear.flx is damaged: appearance 0") != std::string::npos;
        tries += line.find("without an instance") != std::string::npos;
    }
    EXPECT_EQ(named, 1u) << log.substr(0, 4000);
    EXPECT_LT(tries, 50u) << "an item without an instance was tried at " << tries << " spots";
}
