// The character file's reader: the version gate, the clock time, items and their grid places,
// clamped levels, points, sets and bar mode, and story flags by name.

#include "shell/CharacterFile.h"

#include "talk/GlobalFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    file.map = 77;
    for (const char* text : {"", "[Init]\nVersion=99\nMap=3\n", "[Init]\nMap=3\n", "[Other]\nVersion=100\n"})
        EXPECT_FALSE(parseCharacterFile(text, file)) << text;
    EXPECT_EQ(file.map, 77);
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
    EXPECT_EQ(file.timeOfDay(), 7830000u);
    EXPECT_EQ(file.strength, 0);
    EXPECT_EQ(file.dexterity, 2);
    EXPECT_EQ(file.intelligence, 3);
    EXPECT_EQ(file.weaponLevels[4], 3);
    EXPECT_EQ(file.weaponLevels[0], 1);
    // Hit points and mana are 16-bit: larger values are the largest, negative ones none.
    EXPECT_EQ(file.currentHp, 500);
    EXPECT_EQ(file.maxHp, 0);
    EXPECT_EQ(file.currentMana, 65535);
    EXPECT_EQ(file.maxMana, 0);
    EXPECT_EQ(file.gold, 250);
    EXPECT_EQ(file.arrows, 0);
}

TEST(CharacterFileTest, ItemsTakeTheirTypePropertyAndGridPlace)
{
    const CharacterFile file = parsed("[Init]\nVersion=100\n[Backpack]\nSlot7=1042,0,0\nSlot19=908,17,40\n"
                                      "Slot3=bogus\nSlot4=0,17,5\nSlot5=1042\nSlot20=1042,17,1\n"
                                      "[Toolbelt]\nSlot11=574,7,120\n");
    EXPECT_EQ(file.backpack[7].type, 1042);
    EXPECT_EQ(file.backpack[7].property, 0);
    EXPECT_EQ(CharacterFile::backpackRow(7), 1);
    EXPECT_EQ(CharacterFile::backpackColumn(7), 2);
    EXPECT_EQ(file.backpack[19].type, 908);
    EXPECT_EQ(file.backpack[19].property, 17);
    EXPECT_EQ(file.backpack[19].value, 40);
    EXPECT_EQ(file.backpack[3].type, 0);
    EXPECT_EQ(file.backpack[4].type, 0);
    EXPECT_EQ(file.backpack[5].type, 1042);
    EXPECT_EQ(file.toolbelt[11].type, 574);
    EXPECT_EQ(file.toolbelt[11].value, 120);
}

TEST(CharacterFileTest, ArmourInterfaceAndFlagsAreReadByName)
{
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
    EXPECT_TRUE(file.interface[6]);
    EXPECT_EQ(file.hudMode, 2);
    EXPECT_EQ(file.flags[0], 1);
    EXPECT_EQ(file.flags[5], 2);   // one byte
    EXPECT_EQ(file.flags[479], 3);
    EXPECT_STREQ(GlobalFlags::name(479), "SENTINEL_SAID_STEP_HAND_C");
}
