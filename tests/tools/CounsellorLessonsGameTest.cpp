// The counsellor's lessons in the game on the sample world: two counsel bells by his orb make him teach
// the player character spells 44 and 45, one a bell.

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Places the player character on map 14 at the ground height read from the parsed world source,
// scripts both bell uses, then polls the spells frame by frame until both are known.
class CounsellorLessons : public SampleGame {};

TEST_F(CounsellorLessons, TheTwoBellsTeachSpells44And45)
{
    constexpr int x = 5225, y = 8650;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* map = world.findMap(14);
    ASSERT_NE(map, nullptr);
    testsupport::writeWholeFile(game_.file("options.ini"), testsupport::startHereOptions);
    // heightAt takes positions in units of 128, so x 5225 becomes about 40.8; dividing by 128.0
    // keeps the fraction.
    testsupport::writeStartHere(game_, 14, x, y, map->heightAt(x / 128.0, y / 128.0) + 2, 1200);
    // Waiting after each use keeps the second bell from being used during the first lesson.
    const std::string ended = "0 wait talk: RuvuzoriConversationProcess ended\n";
    useScript("0 use 6924\n" + ended + "0 use 6925\n" + ended);
    bool knewBefore = true;
    testsupport::runGameFrames(
        [&](int) {
            if (!npcData || !npcData->liveItem(0))
                return true;
            // Clears once a frame finds neither spell known and then stays false, so spells known
            // from the start fail the test.
            if (knewBefore)
                knewBefore = npcTable[0].knowsSpell(44) || npcTable[0].knowsSpell(45);
            return !(npcTable[0].knowsSpell(44) && npcTable[0].knowsSpell(45));
        },
        20000);
    EXPECT_FALSE(knewBefore);
    EXPECT_TRUE(npcTable[0].knowsSpell(44));
    EXPECT_TRUE(npcTable[0].knowsSpell(45));
}

} // namespace
