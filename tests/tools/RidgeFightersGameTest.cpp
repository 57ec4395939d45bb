// Fighters of the stone ridge's row (map 2) in the game, met as a player does: the player
// character starts 400 units from one and casts a bolt at it, and it takes up the fight. The mage
// (NPC 315) casts its known spells at the player character, which hurt it; the gargoyle (NPC 323)
// now and then strikes in a flurry of quick blows without a pause between them.

#include "creatures/humanoid/SpellcasterCombatant.h"
#include "creatures/humanoid/StaffFighterCombatant.h"
#include "magic/Spell.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int ridgeFightersMap = 2;

class RidgeFightersGame : public SampleGame {
protected:
    // The game started next puts the player character `away` units north of (x, y) (south when
    // negative), facing south, with hit points enough to outlast the fight; the script's `provoke`
    // lines make the fighter (NPC npc) take it for its target, which the script then waits for.
    void startBefore(int npc, int x, int y, int away, const std::string& provoke)
    {
        std::string error;
        SampleWorld world;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        const SampleWorld::Map* map = world.findMap(ridgeFightersMap);
        ASSERT_NE(map, nullptr);
        const int startY = y - away;
        testsupport::writeStartHere(game_, ridgeFightersMap, x, startY,
                                    map->heightAt(x / 128.0, startY / 128.0) + 2, 1200,
                                    "CurrentHP=30000\r\nMaxHP=30000\r\n");
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
        const std::string script = provoke + "0 seen combat: NPC " + std::to_string(npc) + " targets NPC 0\n";
        useScript(script);
    }
};

TEST_F(RidgeFightersGame, TheMageCastsItsKnownSpellsAtThePlayerCharacterAndTheyHurt)
{
    constexpr int mage = 315;
    // A bolt cast at it from 400 units south, where its attack spells weigh more than its melee
    // and the ridge's archer is out of sight.
    ASSERT_NO_FATAL_FAILURE(startBefore(mage, 2000, 3700, -400, "0 cast 10 0 2000 3700\n"));
    std::set<int> castAtThePlayer;
    int hitPointsAtTheFirstCast = -1, hitPointsLater = -1, manaAtStart = -1, manaLater = -1;
    testsupport::runGameFrames(
        [&](int frame) {
            Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
            auto* caster = combatSystem ? dynamic_cast<SpellcasterCombatant*>(combatSystem->getCombatant(mage))
                                        : nullptr;
            if (!ScriptTargets::playerInWorld() || !npcData || !avatar || !caster)
                return frame < 6000;
            const NPCRecord& record = npcTable[mage];
            if (manaAtStart < 0)
                manaAtStart = record.mana;
            const int hitPoints = npcTable[0].hitPoints;
            if (const auto* spell = dynamic_cast<const Spell*>(caster->runningSpell());
                spell && spell->getTarget().get() == avatar) {
                if (castAtThePlayer.insert(spell->getSpellId()).second && hitPointsAtTheFirstCast < 0)
                    hitPointsAtTheFirstCast = hitPoints;
            }
            if (hitPointsAtTheFirstCast >= 0) {
                hitPointsLater = hitPoints;
                manaLater = record.mana;
            }
            return hitPointsLater < 0 || hitPointsLater >= hitPointsAtTheFirstCast;
        },
        6000);
    ASSERT_FALSE(castAtThePlayer.empty()) << "the mage never cast a spell at the player character";
    for (int spell : castAtThePlayer)
        EXPECT_TRUE(spell == 10 || spell == 15) << "spell " << spell << " is none of its attack spells";
    EXPECT_LT(hitPointsLater, hitPointsAtTheFirstCast) << "its spell did not hurt the player character";
    EXPECT_LT(manaLater, manaAtStart);
}

// A flurry is three to five more blows after the one that starts it, each with no wait before the
// next; the blow after it draws again. Struck by the bolt, the gargoyle comes to fight and fights on
// until a whole flurry and the draw after it have been seen.
TEST_F(RidgeFightersGame, TheGargoyleStrikesInFlurriesOfQuickBlows)
{
    constexpr int gargoyle = 323;
    ASSERT_NO_FATAL_FAILURE(startBefore(gargoyle, 2800, 3700, -400, "0 cast 10 0 2800 3700\n"));
    enum { Waiting, InFlurry, Drawn } phase = Waiting;
    int previous = 0, started = 0;
    std::vector<int> flurry;
    std::vector<int> delays;
    int delayBefore = 0;
    bool drewWithADelay = false;
    testsupport::runGameFrames(
        [&](int frame) {
            auto* fighter = combatSystem ? dynamic_cast<GargoyleCombatant*>(combatSystem->getCombatant(gargoyle))
                                         : nullptr;
            if (!ScriptTargets::playerInWorld() || !fighter)
                return frame < 8000;
            const int left = fighter->flurry;
            const int delay = fighter->attackDelay;
            switch (phase) {
            case Waiting:
                if (left >= 3 && previous <= 0) {
                    started = left;
                    flurry.push_back(left);
                    delays.push_back(delay);
                    phase = InFlurry;
                }
                break;
            case InFlurry:
                if (left != previous) {
                    flurry.push_back(left);
                    delays.push_back(delay);
                    if (left <= 0)
                        phase = Drawn;
                }
                break;
            case Drawn:
                // The blow after the flurry waits before the next (or starts another flurry).
                if (delay > delayBefore + 400 || (left >= 3 && previous <= 0)) {
                    drewWithADelay = true;
                    return false;
                }
                break;
            }
            previous = left;
            delayBefore = delay;
            return frame < 8000;
        },
        8000);
    ASSERT_NE(phase, Waiting) << "the gargoyle never began a flurry";
    EXPECT_GE(started, 3);
    EXPECT_LE(started, 5);
    // One blow a step, down to the last, none skipped and none waited for.
    std::vector<int> expected;
    for (int n = started; n >= 0; --n)
        expected.push_back(n);
    EXPECT_EQ(flurry, expected);
    for (int delay : delays)
        EXPECT_LE(delay, 0) << "a blow of the flurry waited before the next";
    EXPECT_TRUE(drewWithADelay) << "the blow after the flurry did not draw again";
}

} // namespace
