// The NPC record's spells, kept in its stored bytes, and the NPC archive npc.flx.

#include "npc/NPCRecord.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/SaveStream.h"
#include "npc/NPCDataManager.h"
#include "npc/NpcFieldPointers.h"

namespace {

// Checks that NPC records keep their data in a fixed byte layout and that this layout survives the
// save stream, the npc.flx archive and saved field offsets. The tests share the global npcTable: a
// manager fills it from an archive or stream, and the checks then read the records directly.
// Archive tests build a file in a scratch folder, close it, then open a manager on it, so the
// order of the inner blocks matters. Log and fault sinks are set just around the manager's
// construction and taken off again, because they write to local vectors.
TEST(NpcRecordSpells, LearnedSpellsAndTheCircleAreBitsAndAByteOfTheSavedRecord)
{
    NPCDataManager npcs;
    NPCRecord& avatar = npcTable[0];
    // Spell n is bit n % 8 of byte 280 + n / 8, so 38 is bit 6 (0x40) of byte 284. The numbers -1,
    // 47 and 96 lie outside 0 to 46 and must leave no bit: 47 would turn byte 285 from 0x40 into
    // 0xC0.
    for (int spell : {0, 1, 9, 38, 46, -1, 47, 96})
        avatar.learnSpell(spell);
    avatar.setHighestSpellCircle(8);
    const std::uint8_t* bytes = npcs.record(0);
    EXPECT_EQ(bytes[37], 8);
    EXPECT_EQ(bytes[280], 0x03);      // spells 0 and 1
    EXPECT_EQ(bytes[281], 0x02);      // 9
    EXPECT_EQ(bytes[284], 0x40);      // 38
    EXPECT_EQ(bytes[285], 0x40);      // 46
    for (int i = 286; i < 292; ++i)   // nothing beyond spell 46, nor in the next field
        EXPECT_EQ(bytes[i], 0) << i;
    for (int spell = -1; spell <= 47; ++spell) {
        const bool learned = spell == 0 || spell == 1 || spell == 9 || spell == 38 || spell == 46;
        EXPECT_EQ(avatar.knowsSpell(spell), learned) << spell;
    }
    EXPECT_FALSE(npcTable[1].knowsSpell(1));

    // They travel with the table through the save stream.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The scope ends before the file is rewound, so that writing is over when the second
        // manager starts reading at the beginning.
        SaveStreamScope scope(file);
        ASSERT_TRUE(npcs.saveTable());
    }
    std::rewind(file);
    NPCDataManager loaded;
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(loaded.loadTable());
    }
    std::fclose(file);
    EXPECT_TRUE(avatar.knowsSpell(38));
    EXPECT_EQ(avatar.highestSpellCircle(), 8);
}

TEST(NpcRecordSpells, ARecordOutsideTheTableKeepsItsOwnSpells)
{
    // This record is no element of npcTable, so its spells must land in its own bytes and not in
    // those of record 0.
    NPCRecord outside;
    outside.learnSpell(3);
    outside.setHighestSpellCircle(2);
    EXPECT_TRUE(outside.knowsSpell(3));
    EXPECT_EQ(outside.highestSpellCircle(), 2);
    EXPECT_FALSE(npcTable[0].knowsSpell(3));
}

} // namespace

namespace {

// Gives a path in a folder named after the running test, so tests that use the same file name do
// not share a file. It must be called inside a test, since current_test_info() is null elsewhere.
// The folder outlives the run, which is why callers remove an old file first.
std::string scratchFile(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("npc-archive-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

TEST(NpcArchive, AMissingArchiveIsCreatedWithZeroRecords)
{
    const std::string path = scratchFile("npc.flx");
    std::filesystem::remove(path);
    {
        // A value left in memory beforehand shows that making a new archive also clears the table.
        npcTable[5].hitPoints = 9;
        NPCDataManager npcs(path);
        ASSERT_TRUE(npcs.isOpen());
        EXPECT_EQ(npcData, &npcs);
        EXPECT_EQ(npcTable[5].hitPoints, 0);
    }
    FlexFile archive;
    ASSERT_TRUE(archive.open(path.c_str(), win::GENERIC_READ, -1, 1));
    EXPECT_EQ(archive.getEntryCount(), 352);
    // The entry is 352 records of 316 bytes, 111232 in all. Filling the buffer with 0xEE first
    // means the zeros found later must have come from the read.
    std::vector<std::uint8_t> bytes(111232 + 16, 0xEE);
    EXPECT_EQ(archive.getEntry(0).size, 111232);
    ASSERT_EQ(archive.readEntry(0, bytes.data(), -1, 0), 111232);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 111232, [](std::uint8_t b) { return b == 0; }));
}

TEST(NpcArchive, AShortEntryFillsWhatItHoldsAndAPartRecordStaysUnused)
{
    const std::string path = scratchFile("npc.flx");
    std::filesystem::remove(path);
    {
        FlexFile archive;
        ASSERT_TRUE(archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 352, 1));
        std::vector<NPCRecord> records(3);
        records[1].hitPoints = 40;
        records[1].setName("Tamsin");
        records[2].hitPoints = 12;
        // Two whole records and half of the third.
        const auto size = static_cast<std::int32_t>(2 * sizeof(NPCRecord) + sizeof(NPCRecord) / 2);
        ASSERT_EQ(archive.writeEntry(0, records.data(), size, AllocAtEnd), size);
    }
    std::vector<std::string> log;
    const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
    NPCDataManager npcs(path);
    setLogSink(previous);
    ASSERT_TRUE(npcs.isOpen());
    EXPECT_EQ(npcTable[1].hitPoints, 40);
    EXPECT_EQ(npcTable[1].getName(), "Tamsin");
    EXPECT_EQ(npcTable[2].hitPoints, 0);
    // Stops the test here when nothing was logged, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("holds"), std::string::npos) << log.front();
}

TEST(NpcArchive, AFolderThatCannotHoldTheArchiveLeavesTheManagerUnpublished)
{
    const std::string file = scratchFile("not-a-folder");
    // An ordinary file takes the place of the folder, so no archive can be opened or created
    // beneath it.
    std::fclose(std::fopen(file.c_str(), "w"));
    NPCDataManager npcs(file + "/npc.flx");
    EXPECT_FALSE(npcs.isOpen());
    // A manager publishes itself through npcData only when its archive opens.
    EXPECT_EQ(npcData, nullptr);
}

// Each fault of npc.flx reaches the player naming the file; a record whose place no map holds is
// emptied, and a missing file made anew is told, since no character acts then.
TEST(NpcArchive, FaultsAreReportedNamingTheFile)
{
    // Writes a full archive in which record 7 is in use, its body offset being non-zero, then lets
    // the caller alter the records before they are stored. A failed ASSERT leaves only this
    // lambda, not the test that called it.
    const auto withRecords = [](const std::string& path, void (*spoil)(std::vector<NPCRecord>&)) {
        FlexFile archive;
        ASSERT_TRUE(archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 352, 1));
        std::vector<NPCRecord> records(NPCDataManager::storedNpcCount);
        records[7].bodyItemOffset = 2;
        records[7].hitPoints = 30;
        spoil(records);
        const auto size = static_cast<std::int32_t>(records.size() * sizeof(NPCRecord));
        ASSERT_EQ(archive.writeEntry(0, records.data(), size, AllocAtEnd), size);
    };
    const struct Case {
        const char* what;
        void (*prepare)(const std::string& path);
        const char* fault;
        bool opens;
    } cases[] = {
        {"missing", [](const std::string& path) { std::filesystem::remove(path); },
         " was missing and is made anew without characters: no character acts", true},
        {"no archive",
         [](const std::string& path) {
             std::FILE* f = std::fopen(path.c_str(), "wb");
             std::fputs("not an archive at all", f);
             std::fclose(f);
         },
         " is damaged", false},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path); },
         " is a folder, not a file", false},
    };
    for (const Case& c : cases) {
        const std::string path = scratchFile((std::string(c.what) + ".flx").c_str());
        // An earlier run may have left a folder at this path, as the third case makes one, so the
        // removal has to be recursive.
        std::filesystem::remove_all(path);
        c.prepare(path);
        std::vector<std::string> reported;
        FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
        {
            NPCDataManager npcs(path);
            EXPECT_EQ(npcs.isOpen(), c.opens) << c.what;
        }
        FileProblems::setSink(nullptr);
        // Exactly one line is expected for each fault; the ASSERT also guards the access to
        // reported[0] below.
        ASSERT_EQ(reported.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the path and the fault.
        EXPECT_EQ(reported[0].rfind(path + c.fault, 0), 0u) << reported[0];
    }

    const struct Place {
        std::int32_t map, x, y;
    } places[] = {{0x7fffffff, 100, 100}, {-1, 100, 100}, {14, 0x7fffffff, 9715}, {14, 5000, -0x7fffffff - 1}};
    // Each place breaks one value: map too high, map below 0, x too far, y at the lowest 32-bit
    // number. That last is written as a subtraction because 0x80000000 would be an unsigned
    // literal.
    for (const Place& place : places) {
        const std::string path = scratchFile("npc.flx");
        std::filesystem::remove(path);
        // The lambda below must convert to a plain function pointer and so cannot capture; it
        // reaches the place through this static, which is set anew on each round.
        static Place spoiled;
        spoiled = place;
        withRecords(path, [](std::vector<NPCRecord>& records) {
            records[7].mapNumber = spoiled.map;
            records[7].positionX = spoiled.x;
            records[7].positionY = spoiled.y;
            // Record 9 is a second record in use, with a valid place. It shows that only the
            // faulty record is emptied and that the others are still loaded.
            records[9].bodyItemOffset = 3;
            records[9].mapNumber = 14;
            records[9].positionX = 8000;
        });
        std::vector<std::string> reported;
        FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
        NPCDataManager npcs(path);
        FileProblems::setSink(nullptr);
        ASSERT_TRUE(npcs.isOpen());
        const std::string expected = path + " is damaged: NPC 7 is placed on map " + std::to_string(place.map) + " at " +
                                     std::to_string(place.x) + ", " + std::to_string(place.y) +
                                     ", outside the world; the NPC is left out";
        // Comparing the whole vector also proves that nothing was reported about NPC 9.
        EXPECT_EQ(reported, std::vector<std::string>{expected});
        EXPECT_FALSE(npcTable[7].inUse());
        EXPECT_EQ(npcTable[7].hitPoints, 0);
        EXPECT_EQ(npcTable[9].positionX, 8000) << "an NPC in the world stays";
    }
}

// Saved records name a record's 32-bit field by index x 316 + its stored offset; only listed
// fields can be named, and anything else is refused both ways.
TEST(NpcFieldPointers, ListedFieldsRoundTripAndOthersAreRefused)
{
    struct Case {
        std::int32_t* field;
        std::int32_t offset;
    };
    // Each offset is the index times 316 plus the field's place in the record: dexterity of record
    // 3 is 948 + 44 = 992, and the last skill of record 511 is 161476 + 308 = 161784.
    const Case listed[] = {
        {&npcTable[0].strength, 40},           {&npcTable[0].intelligence, 48},
        {&npcTable[3].dexterity, 3 * 316 + 44}, {&npcTable[3].skills[0], 3 * 316 + 292},
        {&npcTable[511].skills[4], 511 * 316 + 308},
    };
    for (const Case& c : listed) {
        EXPECT_EQ(npcFieldSaveOffset(c.field), c.offset);
        std::int32_t* back = nullptr;
        EXPECT_TRUE(npcFieldFromSaveOffset(c.offset, back)) << c.offset;
        EXPECT_EQ(back, c.field) << c.offset;
    }
    // Starts as a real pointer, so the null checked below must have been written by the call.
    // Offset -1 stands for a null pointer in both directions, while -2 means the field is refused.
    std::int32_t* none = &npcTable[0].strength;
    EXPECT_EQ(npcFieldSaveOffset(nullptr), -1);
    EXPECT_TRUE(npcFieldFromSaveOffset(-1, none));
    EXPECT_EQ(none, nullptr);

    std::int32_t outside = 0;
    EXPECT_EQ(npcFieldSaveOffset(&outside), -2);
    EXPECT_EQ(npcFieldSaveOffset(&npcTable[2].creatureType), -2) << "a 32-bit field that is not listed";
    // In turn: an unlisted field of record 0, one byte into the strength of record 1, the refusal
    // value itself, the first byte past record 511, a strength offset in a record 512 that does
    // not exist, and the largest 32-bit number.
    for (std::int32_t offset : {52, 316 + 41, -2, 512 * 316, 512 * 316 + 40, 0x7FFFFFFF}) {
        // Pointing at a real variable first shows that a refusal sets the pointer to null instead
        // of leaving it alone.
        std::int32_t* field = &outside;
        EXPECT_FALSE(npcFieldFromSaveOffset(offset, field)) << offset;
        EXPECT_EQ(field, nullptr) << offset;
    }
}

} // namespace
