// The character file's reader: the version gate, the clock time, items and their grid places,
// clamped levels, points, sets and bar mode, and story flags by name. The writer's layout and its
// round trip through the reader, a file that cannot be written, and the statistics the loader
// gives record 0.

#include "shell/CharacterFile.h"

#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "talk/GlobalFlags.h"
#include "world/TerrainFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A failed parse is recorded without ending the test, and the caller then goes on with a default
// file. The text is printed with the failure.
CharacterFile parsed(const std::string& text)
{
    CharacterFile file;
    EXPECT_TRUE(parseCharacterFile(text, file)) << text;
    return file;
}

} // namespace

TEST(CharacterFileTest, OnlyVersion100IsRead)
{
    CharacterFile file;
    // 77 is a marker: a refused text must leave the caller's file as it was, so the value is
    // checked again after the loop. The texts cover an empty file, a wrong version, no version,
    // and the right version in the wrong section.
    file.map = 77;
    for (const char* text : {"", "[Init]\nVersion=99\nMap=3\n", "[Init]\nMap=3\n", "[Other]\nVersion=100\n"})
        EXPECT_FALSE(parseCharacterFile(text, file)) << text;
    EXPECT_EQ(file.map, 77);
    // A file with nothing but its version is valid and yields the defaults. The CRLF line ends
    // here must be read like the bare LF ones above.
    const CharacterFile defaults = parsed("[Init]\r\nVersion=100\r\n");
    EXPECT_EQ(defaults.map, 9);
    EXPECT_EQ(defaults.backpack[0].type, 0);
    EXPECT_EQ(defaults.hudMode, 0);
}

TEST(CharacterFileTest, InitValuesAreClampedToWhatTheRecordHolds)
{
    const CharacterFile file = parsed("[Init]\nVersion=100\nMap=14\nX=5000\nY=-7\nZ=300\nYaw=90\nDay=3\n"
                                      "Time=1430\nStrength=-2\nDexterity=2\nIntelligence=5\nRangedLevel=9\n"
                                      "FistLevel=1\nCurrentHP=500\nMaxHP=0\nCurrentMana=70000\nMaxMana=-4\n"
                                      "Gold=250\nArrows=-3\n");
    EXPECT_EQ(file.map, 14);
    EXPECT_EQ(file.y, -7);
    EXPECT_EQ(file.yaw, 90);
    EXPECT_EQ(file.day, 3);
    // 14:30 is 870 minutes, and the clock counts 9000 units to a minute: 870 * 9000 = 7830000.
    EXPECT_EQ(file.timeOfDay(), 7830000u);
    // Attributes and weapon levels are held between 0 and 3: -2 becomes 0, 5 and 9 become 3. Index
    // 0 of the weapon levels is the fist, index 4 the ranged weapon.
    EXPECT_EQ(file.strength, 0);
    EXPECT_EQ(file.dexterity, 2);
    EXPECT_EQ(file.intelligence, 3);
    EXPECT_EQ(file.weaponLevels[4], 3);
    EXPECT_EQ(file.weaponLevels[0], 1);
    // Hit points and mana are 16-bit: larger values are the largest, negative ones none.
    EXPECT_EQ(file.currentHp, 500);
    // The reader keeps a maximum of 0 beside a current value of 500. Fitting the two together is
    // left to applyCharacterStatistics.
    EXPECT_EQ(file.maxHp, 0);
    EXPECT_EQ(file.currentMana, 65535);
    EXPECT_EQ(file.maxMana, 0);
    EXPECT_EQ(file.gold, 250);
    EXPECT_EQ(file.arrows, 0);
}

TEST(CharacterFileTest, APlaceNoMapHoldsIsRefusedWithItsReason)
{
    // One unit past the limit is the smallest x that has to be refused; the extreme 32-bit values
    // check the same limit far outside it. Z has a limit of its own, that of a signed 16-bit
    // number.
    const std::string bigX = std::to_string(TerrainFile::MaxWorldUnits + 1);
    for (const std::string& place : std::vector<std::string>{"X=2147483647", "X=-2147483648", "Y=2147483647", "X=" + bigX,
                                                             "Z=32768", "Z=-32769"}) {
        CharacterFile file;
        file.map = 77;
        std::string refusal;
        EXPECT_FALSE(parseCharacterFile("[Init]\nVersion=100\nMap=14\n" + place + "\n", file, &refusal)) << place;
        EXPECT_NE(refusal.find("outside the map"), std::string::npos) << place << ": " << refusal;
        // A refusal gives its reason and still leaves the caller's file unchanged, although Map=14
        // came before the bad place in the text.
        EXPECT_EQ(file.map, 77) << place;
    }
    // The limits themselves are allowed, on the negative side too.
    const std::string edge = std::to_string(TerrainFile::MaxWorldUnits);
    const CharacterFile file = parsed("[Init]\nVersion=100\nX=" + edge + "\nY=-" + edge + "\nZ=-32768\n");
    EXPECT_EQ(file.x, TerrainFile::MaxWorldUnits);
    EXPECT_EQ(file.z, -32768);
}

TEST(CharacterFileTest, ItemsTakeTheirTypePropertyAndGridPlace)
{
    // An item reads as type, property, value. The text mixes good slots with a word in place of
    // numbers, a type of 0, a type alone, and a slot number past 19; none of these may make the
    // parse fail.
    const CharacterFile file = parsed("[Init]\nVersion=100\n[Backpack]\nSlot7=1042,0,0\nSlot19=908,17,40\n"
                                      "Slot3=bogus\nSlot4=0,17,5\nSlot5=1042\nSlot20=1042,17,1\n"
                                      "[Toolbelt]\nSlot11=574,7,120\n");
    EXPECT_EQ(file.backpack[7].type, 1042);
    EXPECT_EQ(file.backpack[7].property, 0);
    // Five slots make a row: slot 7 is 1 * 5 + 2, so row 1, column 2.
    EXPECT_EQ(CharacterFile::backpackRow(7), 1);
    EXPECT_EQ(CharacterFile::backpackColumn(7), 2);
    EXPECT_EQ(file.backpack[19].type, 908);
    EXPECT_EQ(file.backpack[19].property, 17);
    EXPECT_EQ(file.backpack[19].value, 40);
    // A slot that gives no usable type stays empty, while Slot5 with its type alone is accepted.
    EXPECT_EQ(file.backpack[3].type, 0);
    EXPECT_EQ(file.backpack[4].type, 0);
    EXPECT_EQ(file.backpack[5].type, 1042);
    EXPECT_EQ(file.toolbelt[11].type, 574);
    EXPECT_EQ(file.toolbelt[11].value, 120);
}

TEST(CharacterFileTest, ArmourInterfaceAndFlagsAreReadByName)
{
    // The armour places are indexed helmet, gauntlets, grieves, vambraces, chest, boots. Chest=11
    // is kept, while 12 and -1 lie outside the table on either side.
    const CharacterFile file = parsed("[Init]\nVersion=100\n[Armor]\nHelmet=7\nGauntlets=12\nBoots=-1\nChest=11\n"
                                      "[Interface]\nCompass=1\nManaBar=5\nState=7\n[Flags]\nGLOBAL_TRIGGER_TEST=1\n"
                                      "MAYORDAUGHTER_SAVED=258\nSENTINEL_SAID_STEP_HAND_C=3\n");
    EXPECT_EQ(file.armour[0], 7);
    // Sets the table does not have are no armour.
    EXPECT_EQ(file.armour[1], 0);
    EXPECT_EQ(file.armour[5], 0);
    EXPECT_EQ(file.armour[4], 11);
    EXPECT_TRUE(file.interface[0]);
    EXPECT_FALSE(file.interface[1]);
    // A switch is on for a value other than 1 as well: ManaBar=5 reads as true. State=7, in
    // contrast, is limited to 2.
    EXPECT_TRUE(file.interface[6]);
    EXPECT_EQ(file.hudMode, 2);
    EXPECT_EQ(file.flags[0], 1);
    // Only the low byte is kept: 258 - 256 = 2. Limiting the value would give 255 instead.
    EXPECT_EQ(file.flags[5], 2);   // one byte
    EXPECT_EQ(file.flags[479], 3);
    EXPECT_STREQ(GlobalFlags::name(479), "SENTINEL_SAID_STEP_HAND_C");
}

namespace {

// The values lie within the reader's limits, so a round trip must return them unchanged. Slots 0,
// 7 and 19 and flags 0, 5 and 479 cover both ends and the middle, and 255 is the largest flag
// value a byte holds.
CharacterFile everyValueSet()
{
    CharacterFile file;
    file.map = 14;
    file.x = 61550;
    file.y = -101;
    file.z = 1942;
    file.yaw = 271;
    file.day = 12;
    file.time = 1430;
    file.strength = 2;
    file.dexterity = 3;
    file.intelligence = 1;
    file.currentHp = 55;
    file.maxHp = 90;
    file.currentMana = 4;
    file.maxMana = 30;
    file.weaponLevels = {0, 3, 1, 2, 3};
    file.gold = 250;
    file.arrows = 37;
    file.flags[0] = 1;
    file.flags[5] = 255;
    file.flags[479] = 3;
    file.backpack[0] = {1042, 17, 0};
    file.backpack[7] = {574, 17, 3};
    file.backpack[19] = {1298, 17, 12};
    file.toolbelt[11] = {575, 17, 1};
    file.armour = {7, 0, 11, 1, 7, 11};
    file.interface = {true, false, true, true, false, true, true};
    file.hudMode = 1;
    return file;
}

} // namespace

TEST(CharacterFileWriterTest, WritesTheReadersKeysInOrderAndReadsBackTheSameValues)
{
    const CharacterFile file = everyValueSet();
    const std::string text = formatCharacterFile(file);
    // The whole text is compared, which fixes key order, spelling and CRLF line ends. Flags of 0
    // and empty slots are left out, but armour and interface entries are written even when 0.
    EXPECT_EQ(text, "[Init]\r\nVersion=100\r\nMap=14\r\nX=61550\r\nY=-101\r\nZ=1942\r\nYaw=271\r\nDay=12\r\n"
                         "Time=1430\r\nStrength=2\r\nDexterity=3\r\nIntelligence=1\r\nCurrentHP=55\r\nMaxHP=90\r\n"
                         "CurrentMana=4\r\nMaxMana=30\r\nFistLevel=0\r\nOneHandedLevel=3\r\nTwoHandedLevel=1\r\n"
                         "StaffLevel=2\r\nRangedLevel=3\r\nGold=250\r\nArrows=37\r\n"
                         "[Flags]\r\nGLOBAL_TRIGGER_TEST=1\r\nMAYORDAUGHTER_SAVED=255\r\nSENTINEL_SAID_STEP_HAND_C=3\r\n"
                         "[Backpack]\r\nSlot0=1042,17,0\r\nSlot7=574,17,3\r\nSlot19=1298,17,12\r\n"
                         "[Toolbelt]\r\nSlot11=575,17,1\r\n"
                         "[Armor]\r\nHelmet=7\r\nGauntlets=0\r\nGrieves=11\r\nVambraces=1\r\nChest=7\r\nBoots=11\r\n"
                         "[Interface]\r\nCompass=1\r\nBackpack=0\r\nToolbelt=1\r\nJournal=1\r\nSpellbook=0\r\n"
                         "HealthBar=1\r\nManaBar=1\r\nState=1\r\n");

    const testsupport::TempDir dir;
    const std::string path = dir.file("saved.ini");
    // The old file sets a flag that the new one lacks, so a writer that merged the two would fail
    // the comparison below.
    testsupport::writeWholeFile(path, "[Flags]\nDRAWN_TO_GORVATH=1\n");
    std::string error;
    ASSERT_TRUE(writeCharacterFile(path, file, error)) << error;
    // The old file is replaced, not merged: none of its keys survive.
    EXPECT_EQ(parsed(testsupport::readWholeFile(path)), file);

    // A new game's file: no flags, items or gold, so those sections are left out, and it reads back
    // the same.
    const CharacterFile fresh;
    const std::string freshText = formatCharacterFile(fresh);
    for (const char* absent : {"[Flags]", "[Backpack]", "[Toolbelt]"})
        EXPECT_EQ(freshText.find(absent), std::string::npos) << absent;
    EXPECT_EQ(parsed(freshText), fresh);
}

TEST(CharacterFileWriterTest, ClockUnitsBecomeHoursAndMinutes)
{
    // Part minutes are dropped: 8999 units more than 14:30 is still 1430, and 539999 is one unit
    // short of an hour, so 59. A full day, 1440 * 9000 = 12960000, gives 2400, and larger counts
    // stay there.
    const struct {
        std::uint32_t units;
        int time;
    } cases[] = {{0, 0}, {7830000, 1430}, {7830000 + 8999, 1430}, {539999, 59}, {12960000, 2400}, {0xFFFFFFFFu, 2400}};
    for (const auto& c : cases)
        EXPECT_EQ(CharacterFile::clockTime(c.units), c.time) << c.units;
}

TEST(CharacterFileWriterTest, AFileThatCannotBeWrittenIsRefusedWithNothingLeftBehind)
{
    const testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    // Three ways to fail: the parent folder does not exist, the path names a folder, and the path
    // is empty.
    for (const std::string& path : {dir.file("missing/saved.ini"), dir.file("folder"), std::string()}) {
        std::string error;
        EXPECT_FALSE(writeCharacterFile(path, everyValueSet(), error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
    // The count would also reveal a "missing" folder created along the way, as well as a leftover
    // partial file beside the target.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);   // only the folder: no temporary file stays
}

TEST(CharacterFileLoaderTest, PointsOf0KeepANewGamesAndCurrentValuesStayWithinTheMaximum)
{
    // A 0 in the file, or no entry, means keep what the record has. In the second row the maximum
    // stays 60 and the current 500 is cut to it; in the third, 80 replaces 60 and is the limit; in
    // the fourth, CurrentMana=0 leaves the 3.
    const struct {
        const char* init;
        int hitPoints, maxHitPoints, mana, maxMana;
    } cases[] = {
        // A new game's record (strength 2, intelligence 1: maxima 60 and 10), hurt to 25 and 3.
        {"", 25, 60, 3, 10},
        {"CurrentHP=500\nMaxHP=0\n", 60, 60, 3, 10},
        {"CurrentHP=500\nMaxHP=80\nCurrentMana=7\nMaxMana=0\n", 80, 80, 7, 10},
        {"CurrentHP=20\nMaxHP=80\nCurrentMana=0\nMaxMana=40\n", 20, 80, 3, 40},
    };
    for (const auto& c : cases) {
        NPCRecord avatar;
        // Strength and intelligence determine the maxima the record starts from, 60 and 10, which
        // the rows with no maximum of their own expect to see again.
        avatar.setStrength(2);
        avatar.setIntelligence(1);
        avatar.hitPoints = 25;
        avatar.mana = 3;
        // The row's keys are appended last so that they fall into the [Init] section. The file
        // lowers strength to 1, yet the maximum of 60 that came with strength 2 is expected to
        // stay.
        applyCharacterStatistics(parsed(std::string("[Init]\nVersion=100\nStrength=1\nRangedLevel=9\n") + c.init),
                                 avatar);
        EXPECT_EQ(avatar.hitPoints, c.hitPoints) << c.init;
        EXPECT_EQ(avatar.maxHitPoints, c.maxHitPoints) << c.init;
        // The base maximum must follow the current one, also when the file supplies a new value.
        EXPECT_EQ(avatar.baseMaxHitPoints, c.maxHitPoints) << c.init;
        EXPECT_EQ(avatar.mana, c.mana) << c.init;
        EXPECT_EQ(avatar.maxMana, c.maxMana) << c.init;
        EXPECT_EQ(avatar.strength, 1) << c.init;
        // RangedLevel=9 arrives as 3, since the reader has already limited it.
        EXPECT_EQ(avatar.skills[4], 3) << c.init;
    }
}
