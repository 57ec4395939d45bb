// The seer's reading in the game on the sample world, then a save and a load: the post starts her
// talk, the first option shown answers every choice (so Humility wins), and once the talk is over
// the game is saved; the virtue and the avatar's levels are then spoiled and the save loaded, which
// brings back flag 480 and levels 0 (30 hit points, 10 mana). Her trigger 1 ran its marker script.

#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkScripts.h"
#include "tools/JsonSource.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
