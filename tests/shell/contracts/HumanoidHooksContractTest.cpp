// What the two-footed controllers rely on of the humanoid hooks (footprints, damage to the walker's
// NPC, the walker's sex, the current map, the nearest item of a type), run against the controller
// tests' stand-in and the game's own over shown bodies.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "creatures/HumanoidHooks.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "npc/NPCRecord.h"
#include "shell/GameHumanoidHooks.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/ShownBodies.h"
#include "tests/support/StandInHumanoidHooks.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

namespace humanoidhookscontract {

using StandIn = testsupport::StandInHumanoidHooks;
constexpr std::int32_t Middle = contract::ShownBodies::Middle;
// Serves both as the walker's item type and as its row in the NPC table, which is how blows()
// finds the walker's record from the same number.
constexpr int Walker = 21;
constexpr std::uint16_t Print = 1250;
constexpr std::uint16_t Chair = 1251;

// The form both sides' footprints are brought into. The defaulted comparison lets a case compare
// whole lists, so a surplus footprint fails it as well.
struct Footprint {
    int type;
    std::int32_t x, y;
    std::int32_t strength;
    bool operator==(const Footprint&) const = default;
};

struct HooksSubject {
    explicit HooksSubject(contract::Side on) : side(on)
    {
        // A copy of the whole set, taken before the install replaces the functions in it.
        saved = HumanoidHooks::get();
        if (side == contract::Side::StandIn)
            StandIn::install();
        else
            installGameHumanoidHooks();
        // The world is a member and so already stands when this body runs. The walker stays null
        // if it cannot be placed, and makeSubject then gives no subject.
        walker = world.place(Walker, Middle, Middle);
    }
    // Runs before the members are destroyed, so the earlier hooks are back in place while the
    // world still exists.
    ~HooksSubject() { HumanoidHooks::get() = saved; }
    HooksSubject(const HooksSubject&) = delete;
    HooksSubject& operator=(const HooksSubject&) = delete;


    // The footprints of the type there are: the items made (the game) or the requests noted (the
    // stand-in).
    std::vector<Footprint> footprints(int type)
    {
        std::vector<Footprint> found;
        if (side == contract::Side::StandIn) {
            for (const FootprintRequest& r : StandIn::prints)
                if (r.type == type)
                    found.push_back({r.type, static_cast<std::int32_t>(r.position.x),
                                     static_cast<std::int32_t>(r.position.y), r.strength});
            return found;
        }
        Item* items[8] = {};
        // Searches 1000 units around the middle for the exact type, with room for eight items. The
        // footprint asked for at (40, 20) from the middle lies well inside.
        const int count = collectItemsOfType(items, 8, WorldPoint(Middle, Middle, 0), 1000, type, ItemSearch::exactType);
        for (int i = 0; i < count; ++i) {
            const WorldPoint at = items[i]->getWorldPosition();
            // The game keeps the strength in the item's property 32, so it is read back from
            // there.
            found.push_back({items[i]->type(), at.x, at.y, items[i]->getProperty(32)});
        }
        return found;
    }

    // What reached the NPC's record: the last blow's amount and damage types (the game), or the
    // damage noted for the walker's type (the stand-in).
    std::vector<std::pair<int, std::uint32_t>> blows(int npc)
    {
        std::vector<std::pair<int, std::uint32_t>> found;
        if (side == contract::Side::StandIn) {
            for (const StandIn::Damage& d : StandIn::damages)
                if (d.walkerType == npc)
                    found.emplace_back(d.amount, d.damageBits);
            return found;
        }
        // A record gives its last blow alone, so the game's list has at most one element. The
        // count is asked first so that a record without blows gives an empty list.
        if (npcTable[npc].blows() > 0)
            found.emplace_back(npcTable[npc].lastBlow().amount, npcTable[npc].lastBlow().damageBits);
        return found;
    }

    contract::Side side;
    HumanoidHooks saved;
    // Read before the constructor body runs, and so before the game's installer can replace it.
    contract::Kept<decltype(SkeletonBoneWorld::get().frameMs)> boneFrames{SkeletonBoneWorld::get().frameMs};
    contract::ShownBodies world;
    Item* walker = nullptr;
};

std::unique_ptr<HooksSubject> makeSubject(contract::Side side)
{
    auto subject = std::make_unique<HooksSubject>(side);
    // Without a walker the damage, sex and search cases would have nothing to act on, so the suite
    // fails at once.
    return subject->walker ? std::move(subject) : nullptr;
}

void aFootprintIsOfTheRequestsTypeWhereItAsksWithItsStrength(HooksSubject& s)
{
    FootprintRequest request;
    request.type = Print;
    request.position = Vector3(static_cast<float>(Middle + 40), static_cast<float>(Middle + 20), 0.0f);
    request.strength = 170;
    // The two fade values complete the request but are not compared: footprints() reads the type,
    // the place and the strength.
    request.fadeMs = 2000;
    request.fadeValue = 120;
    HumanoidHooks::get().placeFootprint(request);
    // Expects exactly one footprint, at the offsets asked for, so a second one or swapped axes
    // would fail.
    EXPECT_EQ(s.footprints(Print), (std::vector<Footprint>{{Print, Middle + 40, Middle + 20, 170}}));
}

void damageReachesTheWalkersNpcWithItsAmountAndTypes(HooksSubject& s)
{
    // The amount and the damage bits are far apart, 1 and 256, so handing them on in the wrong
    // order would show.
    HumanoidHooks::get().damageNpc(ItemHandle(s.walker), 1, 256);
    using Blows = std::vector<std::pair<int, std::uint32_t>>;
    EXPECT_EQ(s.blows(Walker), (Blows{{1, 256u}}));
}

void theSexIsTheWalkersNpcs(HooksSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: its bodies have no NPC record: the test says the sex";
    // Both values are tried, so a hook that gave a fixed answer would fail on one of them.
    for (std::uint8_t sex : {std::uint8_t{1}, std::uint8_t{0}}) {
        npcTable[Walker].gender = sex;
        EXPECT_EQ(HumanoidHooks::get().npcGender(ItemHandle(s.walker)), sex);
    }
}

void theCurrentMapIsTheOneWhoseItemsAreInPlay(HooksSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: its bodies stand on no map";
    EXPECT_EQ(HumanoidHooks::get().currentMap(), s.world.mapNumber());
}

void theNearestItemOfTheTypeWithinTheRadiusIsFound(HooksSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: its bodies stand on no map";
    // The farther chair is placed first, so a search that took the first chair made would answer
    // wrongly. The walker stands at the middle, with the chairs 150 and 60 units away.
    Item* far = s.world.place(Chair, Middle + 150, Middle);
    Item* near = s.world.place(Chair, Middle + 60, Middle);
    ASSERT_TRUE(far && near);
    // A radius of 200 takes in both chairs and the nearer must win. With 50 even the one at 60 is
    // out of reach, so the next call finds none.
    EXPECT_EQ(HumanoidHooks::get().findNearestItem(s.walker, Chair, 200, 100, 0), near);
    EXPECT_EQ(HumanoidHooks::get().findNearestItem(s.walker, Chair, 50, 100, 0), nullptr);
}

const contract::Promise<HooksSubject> promises[] = {
    {"AFootprintIsOfTheRequestsTypeWhereItAsksWithItsStrength", &aFootprintIsOfTheRequestsTypeWhereItAsksWithItsStrength},
    {"DamageReachesTheWalkersNpcWithItsAmountAndTypes", &damageReachesTheWalkersNpcWithItsAmountAndTypes},
    {"TheSexIsTheWalkersNpcs", &theSexIsTheWalkersNpcs},
    {"TheCurrentMapIsTheOneWhoseItemsAreInPlay", &theCurrentMapIsTheOneWhoseItemsAreInPlay},
    {"TheNearestItemOfTheTypeWithinTheRadiusIsFound", &theNearestItemOfTheTypeWithinTheRadiusIsFound},
};

CONTRACT_CASES(HumanoidHooksContract, HooksSubject, promises, makeSubject);

} // namespace humanoidhookscontract
