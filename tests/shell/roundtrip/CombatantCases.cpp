// Round-trip cases of the combatant classes: a character of each creature type met in the world
// with the movement type it walks, swims or flies by, and the states a fight brings some of them
// into (an orb broken, a dive, a perch).

#include "tests/shell/roundtrip/RoundTripCases.h"

#include <utility>

#include "creatures/MagicDart.h"
#include "creatures/flying/Slasher.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"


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

ClassCases met(int creatureType, int movementType, std::string openFault = {}, std::vector<StateCase> more = {})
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
            },
            false,
            "a dart loaded in a dive comes back hovering, solid and colliding (its load ends the dive): its "
            "controller's record and its body's solid flag differ from the dart never saved"};
}

// Frames after the load the spider's controller record (procType 155) and its body's place differ
// from the run never saved.
const char* const spiderWalk = "frames after the load the spider's controller record and its body's place differ";

} // namespace

std::vector<ClassCases> combatantCases()
{
    // Creature type: the movement type of its controller.
    return {
        met(1, 26),  met(2, 26),  met(3, 13),  met(4, 25),  met(5, 31),
        met(6, 27, {}, {orbBroken()}),
        met(7, 10, {}, {dragonLandingOnItsPerch()}),
        met(8, 15),  met(9, 0),   met(10, 29), met(11, 22), met(12, 30), met(13, 0),  met(14, 3),
        met(15, 0),  met(16, 0),  met(17, 33), met(19, 28), met(21, 5),  met(22, 12),
        met(20, 4, "frames after the load the giant rat's activity path request (procType 1) differs from the run "
                   "never saved"),
        met(23, 17, spiderWalk), met(24, 17, spiderWalk), met(28, 11), met(29, 9),
        met(25, 7),  met(27, 7),  met(30, 7),
        met(31, 18), met(32, 21), met(33, 2),  met(34, 37), met(36, 0),  met(38, 0),  met(39, 0),
        met(40, 0),  met(41, 1),  met(42, 0),  met(44, 7),  met(45, 24), met(46, 14), met(47, 15),
        met(49, 0),  met(50, 16), met(51, 23, "the loaded school has lost its clip of the moment (flag 0x10 of its swim flags), and frames "
                    "later its controller's record differs"), met(52, 17, spiderWalk), met(53, 0),  met(54, 0),  met(55, 34, {}, {diving()}),
        met(56, 0),  met(57, 0),  met(58, 35, "the loaded dragonfly's controller record (procType 199) differs in one word (byte 1190)"), met(59, 36), met(60, 37), met(61, 0),  met(62, 0),
        met(63, 0),
    };
}

} // namespace roundtrip
