// Round-trip cases of the combatant classes: a character of each creature type met in the world
// with the movement type it walks, swims or flies by, and the states a fight brings some of them
// into (an orb broken, a dive, a perch, a liche's fade).

#include "tests/shell/roundtrip/RoundTripCases.h"

#include <memory>
#include <utility>

#include "core/Quaternion.h"
#include "creatures/MagicDart.h"
#include "creatures/flying/Slasher.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "npc/ArrowProjectile.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/DamageInfo.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"


namespace roundtrip {

namespace {

StateCase metStanding(int creatureType, int movementType)
{
    return {"met standing", [=](CaseWorld& w) { w.npc(creatureType, movementType); }};
}

// The combatant of the case's character, as its class, or null.
template <class C>
C* combatantOf(const CaseWorld& w)
{
    return combatSystem && !w.npcs().empty() ? dynamic_cast<C*>(combatSystem->getCombatant(w.npcs().front()))
                                             : nullptr;
}

ClassCases metCombatant(int creatureType, int movementType, std::string openFault = {}, std::vector<StateCase> more = {})
{
    StateCase state = metStanding(creatureType, movementType);
    state.openFault = std::move(openFault);
    ClassCases cases{.states = {state}, .creatureType = creatureType};
    for (StateCase& other : more)
        cases.states.push_back(std::move(other));
    return cases;
}

// A slasher struck by blows beyond its orb's charge through the combat system's damage: the orb is
// broken and its respawn waits for its time of day.
StateCase orbBroken()
{
    return {"its orb broken", [](CaseWorld& w) { w.npc(6, 27); },
            [](CaseWorld& w) {
                auto* slasher = combatantOf<SlasherCombatant>(w);
                if (!slasher)
                    return false;
                if (Item::isLive(slasher->orb.get())) {
                    DamageInfo blow;
                    blow.target = w.npcs().front();
                    blow.amount = SlasherCombatant::OrbCharge + 10;
                    combatSystem->applyDamage(blow);
                    return false;
                }
                return slasher->orbRespawnTime != 0;
            }};
}

// A magic dart diving, sent into the dive by its own state step.
StateCase diving()
{
    return {"diving", [](CaseWorld& w) { w.npc(55, 34); },
            [](CaseWorld& w) {
                auto* dart = combatantOf<CreatureCombatant55>(w);
                if (!dart || !dart->controller())
                    return false;
                if (dart->loggedState() != CreatureCombatant55::Dive)
                    dart->setState(CreatureCombatant55::Dive);
                return dart->loggedState() == CreatureCombatant55::Dive;
            }};
}

// A liche fading its body out, sent into the fade by its own step (as its combat step does once
// it has been seen for a while).
StateCase fadingOut()
{
    return {"fading out", [](CaseWorld& w) { w.npc(46, 14); },
            [](CaseWorld& w) {
                auto* liche = combatantOf<LicheCombatant>(w);
                if (!liche || !liche->controller())
                    return false;
                if (liche->mode != LicheCombatant::FadingOut)
                    liche->startFade(true);
                return liche->mode == LicheCombatant::FadingOut;
            }};
}

// Whether something hangs on the character's body for a while (a stuck arrow, a blood spray).
bool holdsTimedAttachment(const Combatant& c)
{
    for (const Combatant::TimedAttachment& slot : c.timedAttachments)
        if (slot.id != 0)
            return true;
    return false;
}

// A plain arrow from the avatar's short bow meets the character's middle: the combat system's
// strike at the arrow's contact (as the arrow process makes it) wounds the body and hangs the
// arrow's model in it for a while, and the spent arrow goes. The table saves while it is stuck.
// The character stands 300 units north of the avatar, so that the arrow meets it from before or
// behind and hangs at its torso (the table's bodies have no arm nodes).
StateCase arrowStuck(int creatureType, int movementType)
{
    constexpr int ShortBow = 4836;
    auto shot = std::make_shared<bool>(false);
    return {"an arrow stuck in it",
            [=](CaseWorld& w) {
                *shot = false;
                const WorldPoint avatar = w.avatar()->getWorldPosition();
                const WorldPoint spot = w.spot();
                w.npc(creatureType, movementType, avatar.x - spot.x, avatar.y - spot.y + 300);
            },
            [=](CaseWorld& w) {
                Combatant* c = combatantOf<Combatant>(w);
                Combatant* avatar = combatSystem ? combatSystem->getCombatant(0) : nullptr;
                Item* body = npcData ? npcData->liveItem(w.npcs().front()) : nullptr;
                if (!c || !avatar || !body || !(body->flags() & Item::flagShown))
                    return false;
                if (!*shot) {
                    WorldPoint contact = body->getWorldPosition();
                    contact.x -= 5;
                    contact.z = static_cast<std::int16_t>(contact.z + 5);
                    ItemHandle arrow = createItemAt(PlainType, contact, Quaternion::identity, 0);
                    *shot = combatSystem->arrowStrike(*avatar, arrow, ShortBow, ArrowProjectile::Plain);
                    arrow.destroy();
                    return false;
                }
                return holdsTimedAttachment(*c);
            }};
}

} // namespace

std::vector<ClassCases> combatantCases()
{
    // Creature type: the movement type of its controller.
    return {
        metCombatant(1, 26),
        metCombatant(2, 26),
        metCombatant(3, 13),
        metCombatant(4, 25),
        metCombatant(5, 31),
        metCombatant(6, 27, {}, {orbBroken()}),
        metCombatant(7, 10, {}, {dragonLandingOnItsPerch(), dragonRoaring()}),
        metCombatant(8, 15),
        metCombatant(9, 0),
        metCombatant(10, 29),
        metCombatant(11, 22, {}, {queenMidThrow()}),
        metCombatant(12, 30),
        metCombatant(13, 0, {}, {arrowStuck(13, 0)}),
        metCombatant(14, 3),
        metCombatant(15, 0),
        metCombatant(16, 0),
        metCombatant(17, 33),
        metCombatant(19, 28),
        metCombatant(21, 5),
        metCombatant(22, 12),
        metCombatant(20, 4),
        metCombatant(23, 17),
        metCombatant(24, 17),
        metCombatant(28, 11),
        metCombatant(29, 9),
        metCombatant(25, 7),
        metCombatant(27, 7),
        metCombatant(30, 7),
        metCombatant(31, 18),
        metCombatant(32, 21),
        metCombatant(33, 2),
        metCombatant(34, 37),
        metCombatant(36, 0),
        metCombatant(38, 0),
        metCombatant(39, 0),
        metCombatant(40, 0),
        metCombatant(41, 1),
        metCombatant(42, 0),
        metCombatant(44, 7),
        metCombatant(45, 24),
        metCombatant(46, 14, {}, {fadingOut()}),
        metCombatant(47, 15),
        metCombatant(49, 0),
        metCombatant(50, 16),
        metCombatant(51, 23),
        metCombatant(52, 17),
        metCombatant(53, 0),
        metCombatant(54, 0),
        metCombatant(55, 34, {}, {diving()}),
        metCombatant(56, 0),
        metCombatant(57, 0),
        metCombatant(58, 35),
        metCombatant(59, 36),
        metCombatant(60, 37),
        metCombatant(61, 0),
        metCombatant(62, 0),
        metCombatant(63, 0),
    };
}

} // namespace roundtrip
