// Round-trip cases of creatures saved in the middle of a clip they wait for: the gargoyle queen
// throwing, the dragon roaring.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "creatures/flying/Dragon.h"
#include "creatures/monsters/GargoyleQueenCombatant.h"
#include "core/ProcessTable.h"
#include "npc/CombatSystem.h"
#include "npc/ContinuousBloodSpurt.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <memory>

namespace roundtrip {

namespace {

template <class C> C* heldClipCombatant(const CaseWorld& w)
{
    return combatSystem && !w.npcs().empty() ? dynamic_cast<C*>(combatSystem->getCombatant(w.npcs().front()))
                                             : nullptr;
}

// Whether a blood spurt runs on the character.
bool bleedingNow(int npc)
{
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (auto* spurt = dynamic_cast<ContinuousBloodSpurt*>(p);
            spurt && !spurt->hasFlag(Process::FlagTerminated) && spurt->npcNumber() == npc)
            return true;
    return false;
}

} // namespace

// The gargoyle queen (creature type 11) in the middle of a throw's clip, which she waits for before
// her next action, struck by the avatar, who becomes her foe. The blow's blood spurt is a process no
// save holds; the table saves once it has sprayed (the spray it hangs on her is in her record) and
// ended, while the throw's clip still plays, and the load hangs the spray on her again.
StateCase queenMidThrow()
{
    auto struck = std::make_shared<bool>(false);
    return {"throwing, struck by the avatar",
            [struck](CaseWorld& w) {
                *struck = false;
                const WorldPoint avatar = w.avatar()->getWorldPosition();
                const WorldPoint spot = w.spot();
                w.npc(11, 22, avatar.x - spot.x - 120, avatar.y - spot.y);
            },
            [struck](CaseWorld& w) {
                auto* queen = heldClipCombatant<GargoyleQueenCombatant>(w);
                if (!queen)
                    return false;
                if (*struck)
                    return !bleedingNow(w.npcs().front()) && !queen->animDone;
                if (queen->animDone) {
                    queen->run(GargoyleQueenCombatant::Throw);
                    return false;
                }
                DamageInfo blow;
                blow.target = w.npcs().front();
                blow.attacker = 0;
                blow.amount = 1;
                combatSystem->applyDamage(blow);
                *struck = true;
                return false;
            },
            false};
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
