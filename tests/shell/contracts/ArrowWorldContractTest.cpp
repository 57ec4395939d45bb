// What a flying arrow relies on of its world's sweep (where it got, and the model, node and item it
// met), run against the arrow tests' stand-in and the game's own over shown bodies.

#include <memory>

#include <gtest/gtest.h>

#include "npc/ArrowWorld.h"
#include "npc/HumanoidCombatant.h"
#include "scene/ElementInstance.h"
#include "shell/GameArrowWorld.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/ShownBodies.h"
#include "tests/support/StandInArrowWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace arrowworldcontract {

// The bodies' own centre, so positions below are offsets from it.
constexpr std::int32_t Middle = contract::ShownBodies::Middle;
constexpr std::uint16_t Arrow = 1298;
constexpr std::uint16_t Target = 1300;

// Installs one side's ArrowWorld in the global slot and stands an arrow at the middle of a world
// of shown bodies, from which the promises sweep along x. What the installers replace is put back
// when the subject goes.
struct ArrowSubject {
    explicit ArrowSubject(contract::Side on) : side(on)
    {
        // A copy, taken before an installer overwrites the global.
        saved = ArrowWorld::get();
        if (side == contract::Side::StandIn)
            testsupport::StandInArrowWorld::install();
        else
            installGameArrowWorld();
        arrow = world.block(Arrow, Middle, Middle, 2.0f);
    }
    ~ArrowSubject()
    {
        ArrowWorld::get() = saved;
        HumanoidCombatant::setArrowLauncher(nullptr);
    }
    ArrowSubject(const ArrowSubject&) = delete;
    ArrowSubject& operator=(const ArrowSubject&) = delete;

    contract::Side side;
    ArrowWorld saved;
    // What else the game's installer sets (the launcher is unset in the tests).
    contract::Kept<decltype(HumanoidCombatant::refreshContainers)> refresh{HumanoidCombatant::refreshContainers};
    // Member initialisers run before the constructor body, so both of these take the static's
    // value from before the game's installer changes it.
    contract::Kept<decltype(HumanoidCombatant::avatarAim)> aim{HumanoidCombatant::avatarAim};
    contract::ShownBodies world;
    Item* arrow = nullptr;
};

std::unique_ptr<ArrowSubject> makeSubject(contract::Side side)
{
    auto subject = std::make_unique<ArrowSubject>(side);
    // A subject whose arrow could not be made is dropped here, and its destructor restores the
    // globals.
    return subject->arrow ? std::move(subject) : nullptr;
}

// The default height equals the size given to the arrow's block, so sweeps are level and start
// where the arrow stands.
Vector3 at(std::int32_t x, std::int32_t y, float z = 2.0f)
{
    return Vector3(static_cast<float>(x), static_cast<float>(y), z);
}

void aSweepThatMeetsNothingReachesItsEnd(ArrowSubject& s)
{
    // The sweep starts inside the arrow's own body, so a miss also shows that the arrow does not
    // meet itself.
    const ArrowSweep met = ArrowWorld::get().sweep(ItemHandle(s.arrow), at(Middle, Middle), at(Middle + 400, Middle));
    EXPECT_FALSE(met.hit);
    EXPECT_EQ(met.reached, at(Middle + 400, Middle));
    EXPECT_EQ(met.item, nullptr);
    EXPECT_EQ(met.element, nullptr);
}

void aSweepNamesTheModelNodeAndItemItMeetsAndStopsShortOfThem(ArrowSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in answers the sweep its test set, not what stands in the way";
    // The target stands halfway along the 400-unit sweep and on its line, so the path must cross
    // it.
    Item* target = s.world.block(Target, Middle + 200, Middle, 30.0f);
    ASSERT_NE(target, nullptr);
    const ArrowSweep met = ArrowWorld::get().sweep(ItemHandle(s.arrow), at(Middle, Middle), at(Middle + 400, Middle));
    EXPECT_TRUE(met.hit);
    EXPECT_EQ(met.item, target);
    ASSERT_NE(met.element, nullptr);
    EXPECT_EQ(met.element->item, target);
    ASSERT_NE(met.node, nullptr);
    // The cast is unchecked, so the null test above comes first and the node has to be an
    // ElementInstance.
    EXPECT_EQ(static_cast<ElementInstance*>(met.node)->nameId, 1);
    // The target reaches 30 units from its centre, so its near face is at Middle + 170. The arrow
    // must have moved but stopped before that face; the exact gap is left open.
    EXPECT_LT(met.reached.x, static_cast<float>(Middle + 200 - 30));
    EXPECT_GT(met.reached.x, static_cast<float>(Middle));
}

const contract::Promise<ArrowSubject> promises[] = {
    {"ASweepThatMeetsNothingReachesItsEnd", &aSweepThatMeetsNothingReachesItsEnd},
    {"ASweepNamesTheModelNodeAndItemItMeetsAndStopsShortOfThem", &aSweepNamesTheModelNodeAndItemItMeetsAndStopsShortOfThem},
};

CONTRACT_CASES(ArrowWorldContract, ArrowSubject, promises, makeSubject);

} // namespace arrowworldcontract
