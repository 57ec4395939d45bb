// Bella's approach watch in the game on the sample world: the player character, started south of
// her out of her far range, walks north toward her until her approach remark shows; the game is
// then saved and loaded through the save manager, and the story flag her valve question set is
// still set.

#include "core/CrashBox.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int PipeQuestReceived = 19;
constexpr int WaterPipeFixed = 112;
constexpr int startX = 4190, startY = 9500;

class BellaApproach : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

bool anyLineStarts(const std::vector<std::string>& lines, std::mutex& mutex, const std::string& start)
{
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

TEST_F(BellaApproach, HerRemarkShowsOnTheWayInAndTheValveFlagOutlivesASaveAndLoad)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const SampleWorld::Map& m) { return m.number == 14; });
    ASSERT_NE(map, world.maps.end());
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game_.file("static"));
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;
    const Vector3 start(startX, startY, static_cast<float>(map->heightAt(startX / 128.0, startY / 128.0)));

    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    });
    int phase = 0;
    bool remarked = false, flagSaved = false, flagLoaded = false, fixedLoaded = true;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller)
            return frame < 3000;
        switch (phase) {
        case 0: { // her valve question was asked in an earlier talk; the walk starts south of her,
                  // facing north (+y), 630 units off: beyond her far range of 500
            if (!controller->isIdle())
                break;
            GlobalFlags::set(PipeQuestReceived, 1);
            const Quaternion north(1.0f, 0.0f, 0.0f, 0.0f);
            gameApp->changeMap(14, nullptr, false, &start, &north, false);
            phase = 1;
            break;
        }
        case 1:
            if ((Vector3::fromPosition(avatar->getWorldPosition()) - start).length() < 64.0f && controller->isIdle())
                phase = 2;
            break;
        case 2:   // a step forward each frame, as a held key does, until she speaks
            remarked = anyLineStarts(lines, mutex, "speech: Look at the state of this place");
            if (!remarked) {
                controller->moveForward(-1, 0);
                break;
            }
            flagSaved = GlobalFlags::get(PipeQuestReceived) != 0;
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = 3;
            break;
        case 3:   // the save is written in the frame after the request
            if (SaveGameManager::quickSavePending)
                break;
            GlobalFlags::set(PipeQuestReceived, 0);
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = 4;
            break;
        default:
            if (SaveGameManager::loadPending)
                break;
            flagLoaded = GlobalFlags::get(PipeQuestReceived) != 0;
            fixedLoaded = GlobalFlags::get(WaterPipeFixed) != 0;
            return false;
        }
        return frame < 5000;
    }, 6000);
    setLogSink(std::move(previous));
    std::string talk = "\nthe talk and speech lines:\n";
    for (const std::string& line : lines)
        if (line.starts_with("talk:") || line.starts_with("speech"))
            talk += line;
    EXPECT_TRUE(remarked) << "her approach remark did not show" << talk;
    EXPECT_TRUE(anyLineStarts(lines, mutex, "talk: BellaConversationProcess state 2")) << talk;
    EXPECT_FALSE(anyLineStarts(lines, mutex, "talk: BellaConversationProcess state 5")) << "the walk opened her talk";
    EXPECT_TRUE(flagSaved);
    EXPECT_TRUE(flagLoaded) << "flag 19 did not come back with the load";
    EXPECT_FALSE(fixedLoaded);
}

} // namespace
