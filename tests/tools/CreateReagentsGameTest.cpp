// Create Reagents in the game: cast on the hollow's patch of texture 9 (reagent class 4, whose only
// reagent is sulfurous ash, type 2199), the spell's effect flies to a ground spot in front of the
// player character and leaves an ash lying there when the spell ends.

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "magic/spells/SpellCreateReagents.h"
#include "shell/GameSettings.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int SulfurousAsh = 2199;
constexpr int PatchX = 10368, PatchY = 12416;

class CreateReagentsGame : public SampleGame {
protected:
    void TearDown() override
    {
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "0");
        SampleGame::TearDown();
    }
};

bool reagentSpellRunning()
{
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (p->getProcType() == SpellCreateReagents::ProcType)
            return true;
    return false;
}

TEST_F(CreateReagentsGame, ACastOnTheAshPatchLeavesAnAshInFrontOfTheCharacter)
{
    testsupport::writeWholeFile(game_.file("start-here.ini"),
                                "[Init]\r\nVersion=100\r\nMap=14\r\nX=" + std::to_string(PatchX) +
                                    "\r\nY=" + std::to_string(PatchY) + "\r\nZ=1960\r\nYaw=0\r\nDay=1\r\nTime=1200\r\n");
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
    useScript("0 cast 5 1\n");
    bool started = false, ended = false;
    double distance = -1.0;
    testsupport::runGameFrames([&](int) {
        const bool running = reagentSpellRunning();
        started = started || running;
        if (!started || running)
            return true;
        ended = true;
        if (Item* ash = ScriptTargets::nearestShown(SulfurousAsh)) {
            const WorldPoint at = ash->getWorldPosition();
            distance = std::hypot(at.x - PatchX, at.y - PatchY);
        }
        return false;
    }, 3000);
    ASSERT_TRUE(started) << "no Create Reagents cast";
    ASSERT_TRUE(ended) << "the spell did not end";
    EXPECT_GE(distance, 0.0) << "no ash was left";
    // The spot lies at most four probe steps of 16 in front of the caster.
    EXPECT_LE(distance, 100.0);
}

} // namespace
