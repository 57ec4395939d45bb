// The seer's reading in the game on the sample world, then saves and loads: the post starts her
// talk, the first option shown answers every choice (so Humility wins), and once the talk is over
// the game is saved; the virtue is then spoiled and the save loaded, which brings back flag 480 and
// levels 0 (30 hit points, 10 mana). Her trigger 1 ran its marker script.

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkScripts.h"
#include "tools/JsonSource.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int ChosenVirtue = 480;
constexpr int CreationDone = 69;
constexpr int Humility = 7;
constexpr int SeersTriggerScript = 190;

// The value the opening's marker list gives the script: it sets flag markerFlag to it.
int markerValue(int script, int& markerFlag)
{
    std::string text, error;
    if (!jsonsource::readSource(OPENING_MARKERS_SOURCE, text, error))
        return -1;
    const jsonsource::Json list = jsonsource::Json::parse(text);
    markerFlag = list.at("flag").get<int>();
    for (const jsonsource::Json& marker : list.at("markers"))
        if (marker.at("script").get<int>() == script)
            return marker.at("value").get<int>();
    return -1;
}

class SeerReadingSave : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

struct Levels {
    int strength, dexterity, intelligence, maxHitPoints, hitPoints, maxMana, mana;
    bool operator==(const Levels&) const = default;
};

Levels avatarLevels()
{
    const NPCRecord& a = npcTable[0];
    return {a.strength, a.dexterity, a.intelligence, a.maxHitPoints, a.hitPoints, a.maxMana, a.mana};
}

// One run of q7, started beside the seer's post with levels 1, 2 and 1 and 60 hit points. Using the
// post starts her talk at her welcome; answering every choice with the first option shown (key 1)
// prepares, readies and answers the seven questions, so Humility wins the reading, flag 480 becomes 7,
// creation is done (flag 69) and the levels become 0. The game is then saved from the journal's save
// page (Ctrl+s, a typed label, Enter; the save key waits for a frame drawn after the journal is given,
// which puts it on the interface bar, and the keys wait until the talk's camera has given the view
// back), the virtue spoiled and the save loaded from the load page
// (Ctrl+l, the save's load button): the script's next change of flag 480 starts from Humility again.
// The played folder, its save named by start.dat, then starts the game in this process: it holds
// Humility, levels 0 (30 hit points, 10 mana), not the levels the game started with, and the value
// her trigger 1's marker script set. Saved there in slot 0, spoiled and loaded, it comes back with
// flag 480 and levels 0.
TEST_F(SeerReadingSave, TheReadingsVirtueAndLevelZeroOutliveTheJournalsAndAQuickSaveAndLoad)
{
    SampleWorld world;
    std::string error, log;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const int x = 5950, y = 8650;
    testsupport::TempDir played;
    ASSERT_TRUE(testsupport::stageBookGame(played, error)) << error;
    std::filesystem::create_directories(played.file("savegame"));
    testsupport::writeStartHere(played, 14, x, y, world.findMap(14)->heightAt(x / 128.0, y / 128.0) + 2, 1200,
                                "Strength=1\r\nDexterity=2\r\nIntelligence=1\r\nCurrentHP=60\r\nMaxHP=60\r\n");
    // The only save's load button lies about (280, 268) on the screen, on the left page.
    const std::string clickLoad = "0 WM_MOUSEMOVE 0 0x010C0118\n0 WM_LBUTTONDOWN 1 0x010C0118\n0 WM_LBUTTONUP 0 0x010C0118\n";
    const std::string script =
        testsupport::seerReadingScript("0 wait talk: GypsyConversationProcess state 11\n0 screenshot\n") +
        "0 seen camera: saved view released\n0 give 946\n0 screenshot\n0 wait Screenshot\n" + testsupport::ctrlKeyPress(0x53, 0x1F) +
        "0 wait book: section 6 spread 0\n" + testsupport::typedLine("seer") + "0 wait save: slot\n0 flag 480 2\n" +
        testsupport::ctrlKeyPress(0x4C, 0x26) + "0 wait book: section 6 spread 2\n" + clickLoad +
        "0 wait book: closed\n0 wait Map 14 loaded\n0 flag 480 3\n0 quit\n";
    ASSERT_EQ(testsupport::runStagedQ7(played, testsupport::startHereOptions, script, log), 0) << log;
    ASSERT_EQ(log.find("Q7_SCRIPT"), std::string::npos) << log;
    EXPECT_NE(log.find("talk: GypsyConversationProcess state 101"), std::string::npos) << log;
    std::size_t at = 0;
    for (const char* line : {"flag: 480 0 -> 7", "flag: 69 0 -> 1", "book: closed", "flag: 480 7 -> 2", "book: closed",
                             "flag: 480 7 -> 3"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    // Both screenshots are written: the one taken during the reading and the one after the journal.
    for (const char* file : {"q7-0.tga", "q7-1.tga"}) {
        EXPECT_NE(log.find(std::string("Screenshot ") + file), std::string::npos) << file << "\n" << log;
        EXPECT_TRUE(std::filesystem::exists(played.file(file))) << file;
    }
    EXPECT_NE(testsupport::readWholeFile(played.file("savegame/q7game1.sav")).find("seer"), std::string::npos);

    std::filesystem::copy(played.path(), game_.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    GlobalFlags::clear();
    int markerFlag = -1;
    const int seersMarker = markerValue(SeersTriggerScript, markerFlag);
    ASSERT_GT(seersMarker, 0);
    int phase = 0;
    Levels loaded{-1, -1, -1, -1, -1, -1, -1}, atQuickLoad{-1, -1, -1, -1, -1, -1, -1};
    int virtueLoaded = -1, markerLoaded = -1, virtueAtQuickLoad = -1;
    testsupport::runGameFrames(
        [&](int frame) {
            switch (phase) {
            case 0:   // the journal's save, loaded as the game starts; then saved in slot 0
                if (!npcData || !npcData->liveItem(0))
                    break;
                loaded = avatarLevels();
                virtueLoaded = GlobalFlags::get(ChosenVirtue);
                markerLoaded = GlobalFlags::get(markerFlag);
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = 1;
                break;
            case 1:   // the save is written in the frame after the request; then spoil what it holds
                if (SaveGameManager::quickSavePending)
                    break;
                GlobalFlags::set(ChosenVirtue, 2);
                npcTable[0].setStrength(3);
                npcTable[0].setDexterity(2);
                npcTable[0].setIntelligence(1);
                SaveGameManager::requestQuickLoad(0, 0x20);
                phase = 2;
                break;
            default:
                if (SaveGameManager::loadPending)
                    break;
                virtueAtQuickLoad = GlobalFlags::get(ChosenVirtue);
                atQuickLoad = avatarLevels();
                return false;
            }
            return frame < 3000;
        },
        4000);
    const Levels zero{0, 0, 0, 30, 30, 10, 10};
    EXPECT_EQ(virtueLoaded, Humility);
    EXPECT_EQ(loaded, zero) << "strength " << loaded.strength << ", dexterity " << loaded.dexterity
                            << ", hit points " << loaded.maxHitPoints;
    EXPECT_EQ(markerLoaded, seersMarker) << "the seer's trigger 1 ran its script";
    ASSERT_EQ(phase, 2) << "the quick save and load did not end";
    EXPECT_EQ(virtueAtQuickLoad, Humility) << "flag 480 did not come back with the load";
    EXPECT_EQ(atQuickLoad, zero) << "strength " << atQuickLoad.strength << ", hit points " << atQuickLoad.maxHitPoints
                                 << ", mana " << atQuickLoad.maxMana;
}

} // namespace
