// Round-trip cases of creatures saved in the middle of a clip they wait for: the dragon roaring.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "creatures/flying/Dragon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace roundtrip {

namespace {

template <class C> C* heldClipCombatant(const CaseWorld& w)
{
    return combatSystem && !w.npcs().empty() ? dynamic_cast<C*>(combatSystem->getCombatant(w.npcs().front()))
                                             : nullptr;
}

} // namespace

// The dragon (creature type 7) roaring: the roar is a clip it locks on both channels and waits for.
StateCase dragonRoaring()
{
    return {"roaring", [](CaseWorld& w) { w.npc(7, 10); },
            [](CaseWorld& w) {
                auto* dragon = heldClipCombatant<DragonCombatant>(w);
                if (!dragon)
                    return false;
                if (!(dragon->flightFlags & FlyingCombatant::SpecialAnimation))
                    dragon->roar();
                return (dragon->flightFlags & FlyingCombatant::SpecialAnimation) != 0;
            }};
}

} // namespace roundtrip
