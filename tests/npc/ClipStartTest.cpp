// Where the beasts' clips start: a clip request's start is milliseconds into the clip, so a start
// chosen within a clip (the chicken's peck, the swan's stroke, the small rat's idle) must stay
// within it or its markers never fire.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "creatures/ChickenCombatant.h"
#include "creatures/ChickenMovementController.h"
#include "creatures/SmallRatCombatant.h"
#include "creatures/SmallRatMovementController.h"
#include "creatures/SwanCombatant.h"
#include "creatures/SwanMovementController.h"
#include "tests/npc/BeastWorld.h"

namespace {

// The starts (ms) of the clips of the animation that the beast requested.
std::vector<std::int32_t> startsOf(const std::vector<AnimRequest>& clips, int animation)
{
    std::vector<std::int32_t> starts;
    for (const AnimRequest& r : clips)
        if (r.animationId == animation)
            starts.push_back(r.startTime);
    return starts;
}

// Runs the idle choice many times, each from a still controller, and answers every start of the
// animation's clips.
template <typename B, typename F>
std::vector<std::int32_t> idleStarts(B& beast, QOMovementCon& con, int animation, F choose)
{
    seedRandom15(11);
    for (int n = 0; n < 200; ++n) {
        con.resetCommands(true);
        con.setStateBits(QOMovementCon::Turning, false);
        choose(beast);
    }
    return startsOf(beast.clips, animation);
}

void expectWithin(const std::vector<std::int32_t>& starts, std::int32_t latest, const char* what)
{
    ASSERT_FALSE(starts.empty()) << what << " never played";
    for (std::int32_t start : starts) {
        EXPECT_GE(start, 0) << what;
        EXPECT_LE(start, latest) << what << " starts past its random start range";
    }
}

class ChickenClips : public BeastWorld<ChickenCombatant, ChickenMovementController> {};
class SwanClips : public BeastWorld<SwanCombatant, SwanMovementController> {};
class SmallRatClips : public BeastWorld<SmallRatCombatant, SmallRatMovementController> {};

TEST_F(ChickenClips, APeckStartsWithinItsFirst300Ms)
{
    const auto starts = idleStarts(*beast, *con, ChickenCombatant::PeckAnimation, [](Beast& b) {
        b.ready = 1;
        b.waitLength = 0;
        b.updateIdle();
    });
    expectWithin(starts, 300, "peck");
}

TEST_F(SwanClips, AStrokeStartsWithinItsFirst300Ms)
{
    const auto starts = idleStarts(*beast, *con, SwanCombatant::StrokeAnimation, [](Beast& b) {
        b.ready = 1;
        b.updateIdle();
    });
    expectWithin(starts, 300, "stroke");
}

TEST_F(SmallRatClips, TheIdleStartsWithinItsFirstSecond)
{
    const auto starts = idleStarts(*beast, *con, SmallRatCombatant::IdleAnimation, [](Beast& b) {
        b.eatStarted = 1;
        b.eating = 0;
        b.eat();
    });
    expectWithin(starts, 1000, "idle");
}

} // namespace
