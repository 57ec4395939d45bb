// The seer's reading in the game on the sample world, then a save and a load: the post starts her
// talk, the first option shown answers every choice (so Humility wins), and once the talk is over
// the game is saved; the virtue and the avatar's levels are then spoiled and the save loaded, which
// brings back flag 480 and levels 0 (30 hit points, 10 mana). Her trigger 1 ran its marker script.

#include "core/CrashBox.h"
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

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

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

TEST_F(SeerReadingSave, TheChosenVirtueAndLevelZeroOutliveASaveAndLoad)
{
    useScript(testsupport::seerReadingScript());
    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    });
    const auto talkOver = [&] {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("speech closed"); });
    };
    int phase = 0;
    Levels atSave{}, atLoad{};
    int virtueAtSave = -1, virtueAtLoad = -1, markerAtSave = -1;
    int markerFlag = -1;
    const int seersMarker = markerValue(SeersTriggerScript, markerFlag);
    ASSERT_GT(seersMarker, 0);
    testsupport::runGameFrames([&](int frame) {
        switch (phase) {
        case 0:   // the reading, answered by the script
            if (GlobalFlags::get(CreationDone) == 0 || !talkOver())
                break;
            virtueAtSave = GlobalFlags::get(ChosenVirtue);
            markerAtSave = GlobalFlags::get(markerFlag);
            atSave = avatarLevels();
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
            virtueAtLoad = GlobalFlags::get(ChosenVirtue);
            atLoad = avatarLevels();
            return false;
        }
        return frame < 20000;
    }, 24000);
    setLogSink(std::move(previous));
    std::string flags;
    for (const std::string& line : lines)
        if (line.starts_with("flag:") || line.starts_with("talk: Gypsy"))
            flags += line;
    ASSERT_EQ(phase, 2) << "the reading did not end" << flags;
    EXPECT_EQ(virtueAtSave, Humility) << flags;
    const Levels zero{0, 0, 0, 30, 30, 10, 10};
    EXPECT_EQ(atSave, zero);
    EXPECT_EQ(markerAtSave, seersMarker) << "the seer's trigger 1 ran its script" << flags;
    EXPECT_EQ(virtueAtLoad, Humility) << "flag 480 did not come back with the load";
    EXPECT_EQ(atLoad, zero) << "strength " << atLoad.strength << ", hit points " << atLoad.maxHitPoints << ", mana "
                            << atLoad.maxMana;
}

// In q7, started beside the seer's post with levels 1, 2 and 1 and 60 hit points, the reading sets
// them to 0; the game saved then from the journal's save pages (Ctrl+s, a label, Enter) and loaded in
// this process holds Humility and levels 0, not the levels the game started with.
TEST_F(SeerReadingSave, TheReadingSavedFromTheJournalLoadsWithLevelZero)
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
    const std::string script = testsupport::seerReadingScript() + "0 give 946\n0 screenshot\n0 wait Screenshot\n" +
                               testsupport::ctrlKeyPress(0x53, 0x1F) + "0 wait book: section 6 spread 0\n" +
                               testsupport::typedLine("seer") + "0 wait book: closed\n0 quit\n";
    ASSERT_EQ(testsupport::runStagedQ7(played, testsupport::startHereOptions, script, log), 0) << log;
    ASSERT_EQ(log.find("Q7_SCRIPT"), std::string::npos) << log;
    ASSERT_NE(log.find("flag: 480 0 -> 7"), std::string::npos) << log;
    // The played folder, its save named by start.dat, starts the game in this process.
    std::filesystem::copy(played.path(), game_.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    GlobalFlags::clear();
    Levels loaded{-1, -1, -1, -1, -1, -1, -1};
    testsupport::runGameFrames(
        [&](int) {
            if (!npcData || !npcData->liveItem(0))
                return true;
            loaded = avatarLevels();
            return false;
        },
        3000);
    EXPECT_EQ(GlobalFlags::get(ChosenVirtue), Humility);
    EXPECT_EQ(loaded, (Levels{0, 0, 0, 30, 30, 10, 10}))
        << "strength " << loaded.strength << ", dexterity " << loaded.dexterity << ", hit points "
        << loaded.maxHitPoints;
}

} // namespace
