// Round-trip cases of creatures saved in the middle of a clip they wait for: the gargoyle queen
// throwing, the dragon roaring.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "creatures/flying/Dragon.h"
#include "creatures/monsters/GargoyleQueenCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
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

// The gargoyle queen (creature type 11) in the middle of a throw's clip, which she waits for before
// her next action, when the avatar strikes her and becomes her foe.
StateCase queenMidThrow()
{
    return {"throwing, struck by the avatar",
            [](CaseWorld& w) {
                const WorldPoint avatar = w.avatar()->getWorldPosition();
                const WorldPoint spot = w.spot();
                w.npc(11, 22, avatar.x - spot.x - 120, avatar.y - spot.y);
            },
            [](CaseWorld& w) {
                auto* queen = heldClipCombatant<GargoyleQueenCombatant>(w);
                if (!queen)
                    return false;
                if (queen->animDone) {
                    queen->run(GargoyleQueenCombatant::Throw);
                    return false;
                }
                DamageInfo blow;
                blow.target = w.npcs().front();
                blow.attacker = 0;
                blow.amount = 1;
                combatSystem->applyDamage(blow);
                return true;
            },
            false,
            "frames after the load the body's animation controller (procType 98, byte 610 on) is one tick off "
            "the queen never saved, as with the daemon's clips"};
}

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
