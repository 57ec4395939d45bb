// What the avatar's combatant relies on of its services (the pending action of a persistent
// callback index, the items it creates), run against the avatar tests' stand-in and the game's own
// over a small world.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/FrameCallbackTable.h"
#include "creatures/humanoid/StatueFighterCombatant.h"
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NpcHudSignal.h"
#include "shell/GameAvatarCombat.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/ShownBodies.h"
#include "tests/support/StandInAvatarCombatServices.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace avatarcombatcontract {

constexpr std::int32_t Middle = contract::ShownBodies::Middle;
constexpr std::uint16_t Sword = 1042;
constexpr std::uint16_t Shield = 755;
constexpr std::uint16_t Marker = 1300;
// The entry the game's pending actions run; it is the table's, put back after each case.
constexpr int ProbeIndex = testsupport::StandInAvatarCombatServices::FirstSwapIndex;

struct EntryCall {
    std::int32_t animation, value;
    int item;
    std::int32_t first, second;
};
// probeEntry is a free function with no subject to write to, so its calls land here. Each subject
// empties the list when it is built, which lets a case expect exactly one call.
std::vector<EntryCall> entryCalls;

// Notes the item's type instead of keeping the handle, so the record stays readable once the item
// is gone. A handle that leads to no item is noted as -1.
void probeEntry(std::int32_t animation, std::int32_t value, const ItemHandle& item, std::int32_t first, std::int32_t second)
{
    entryCalls.push_back({animation, value, item.get() ? static_cast<int>(item.get()->type()) : -1, first, second});
}

// Holds one side's services in place for the length of a case. The member initialisers below run
// before the constructor body, so the kept values are read before an installer can change them.
struct ServicesSubject {
    explicit ServicesSubject(contract::Side on) : side(on)
    {
        // Copied before the install, which overwrites the services; a later copy would hold the
        // installed set, and the destructor would put that back.
        saved = AvatarCombatant::services;
        // The whole entry is copied, because a case replaces its animation function and even
        // clears it to null.
        savedEntry = FrameCallbackTable::get(ProbeIndex);
        if (side == contract::Side::StandIn)
            testsupport::StandInAvatarCombatServices::install();
        else
            installGameAvatarCombat();
        entryCalls.clear();
    }
    ~ServicesSubject()
    {
        // Undoes the changes even when a case stops early at a failed ASSERT or a skip, since the
        // subject is destroyed on that path too.
        FrameCallbackTable::set(ProbeIndex, savedEntry);
        AvatarCombatant::services = saved;
    }
    // A copy would have a destructor of its own and put the shared state back while the first
    // subject is still in use.
    ServicesSubject(const ServicesSubject&) = delete;
    ServicesSubject& operator=(const ServicesSubject&) = delete;

    contract::Side side;
    AvatarCombatantServices saved;
    FrameCallbackEntry savedEntry;
    // What else the game's installer sets.
    contract::Kept<CreatureSpellCaster::Cast> cast{CreatureSpellCaster::cast};
    contract::Kept<decltype(CreatureSpellCaster::spellRow)> spellRow{CreatureSpellCaster::spellRow};
    contract::Kept<decltype(CreatureSpellCaster::isSpellActive)> isSpellActive{CreatureSpellCaster::isSpellActive};
    contract::Kept<decltype(TriggerOnAvatarCombatant::runTrigger)> runTrigger{TriggerOnAvatarCombatant::runTrigger};
    contract::Kept<decltype(StatueFighterCombatant::visibleFromView)> visible{StatueFighterCombatant::visibleFromView};
    contract::Kept<AvatarDeathServices> death{AvatarDeathProcess::services};
    contract::Kept<decltype(NpcHud::signal)> hudSignal{NpcHud::signal};
    // Declared last, so the world is built after the values above are taken and destroyed before
    // they are.
    contract::ShownBodies world;
};

std::unique_ptr<ServicesSubject> makeSubject(contract::Side side)
{
    return std::make_unique<ServicesSubject>(side);
}

void anIndexOutsideTheTableResolvesToNoAction(ServicesSubject&)
{
    // Zero has to resolve to nothing just as a negative index does, and so does an index equal to
    // the table's size.
    for (std::int32_t index : {-1, 0, FrameCallbackTable::size, 1000})
        EXPECT_EQ(AvatarCombatant::services.resolveCallback(index), nullptr) << index;
}

void aResolvedActionRunsTheEntryOfItsIndexWithTheValueAndItsItems(ServicesSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in resolves its swap indexes to its own recorder, not to the table's entries";
    // The function has to be in the entry before the index is resolved, because an entry without
    // one resolves to null, as the end of this case shows.
    FrameCallbackTable::setAnimation(ProbeIndex, probeEntry);
    const AvatarPendingCallback action = AvatarCombatant::services.resolveCallback(ProbeIndex);
    ASSERT_NE(action, nullptr);
    ItemHandle wielded(s.world.place(Sword, Middle, Middle));
    ItemHandle second(s.world.place(Shield, Middle + 10, Middle));
    // Left empty on purpose: an empty handle has to reach the entry as 0, which the check of the
    // second number below expects.
    ItemHandle third;
    // The action takes a value and three handles. The first handle reaches the entry as a handle,
    // the other two as plain numbers.
    action(9, wielded, second, third);
    // An ASSERT, because the lines after it read the first element and must not run on an empty
    // list.
    ASSERT_EQ(entryCalls.size(), 1u);
    EXPECT_EQ(entryCalls[0].value, 9);
    EXPECT_EQ(entryCalls[0].item, Sword);
    EXPECT_EQ(entryCalls[0].first, static_cast<std::int32_t>(second.save())) << "the second item goes as its row";
    EXPECT_EQ(entryCalls[0].second, 0);

    // The index is still inside the table, but its entry now has nothing to call. The service must
    // answer null here, so a caller can test the action before running it.
    FrameCallbackTable::setAnimation(ProbeIndex, nullptr);
    EXPECT_EQ(AvatarCombatant::services.resolveCallback(ProbeIndex), nullptr) << "an entry without a function";
}

void aCreatedItemIsOfTheTypeAtThePointWithTheFlags(ServicesSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in creates nothing";
    // The two offsets differ in size and sign, so swapped axes would show: x is Middle + 30 and y
    // is Middle - 20.
    const Vector3 at(static_cast<float>(Middle + 30), static_cast<float>(Middle - 20), 0.0f);
    const ItemHandle made = AvatarCombatant::services.createItemAt(Marker, at, Item::flagSolid);
    Item* item = made.get();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type(), Marker);
    const WorldPoint placed = item->getWorldPosition();
    EXPECT_EQ(placed.x, Middle + 30);
    EXPECT_EQ(placed.y, Middle - 20);
    // Tests the one bit, so the item may carry other flags besides the one asked for.
    EXPECT_TRUE(item->flags() & Item::flagSolid);
}

const contract::Promise<ServicesSubject> promises[] = {
    {"AnIndexOutsideTheTableResolvesToNoAction", &anIndexOutsideTheTableResolvesToNoAction},
    {"AResolvedActionRunsTheEntryOfItsIndexWithTheValueAndItsItems", &aResolvedActionRunsTheEntryOfItsIndexWithTheValueAndItsItems},
    {"ACreatedItemIsOfTheTypeAtThePointWithTheFlags", &aCreatedItemIsOfTheTypeAtThePointWithTheFlags},
};

CONTRACT_CASES(AvatarCombatContract, ServicesSubject, promises, makeSubject);

} // namespace avatarcombatcontract
