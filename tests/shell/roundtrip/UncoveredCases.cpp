// The classes the table has no state case for yet, each with the reason, so that the table names
// every class the factory makes.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "magic/spells/BlowItems.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/FireRingWatcher.h"

namespace roundtrip {

namespace {

ClassCases without(int procType, std::string why)
{
    return {procType, {}, std::move(why)};
}

} // namespace

std::vector<ClassCases> spellHelperCases()
{
    std::vector<ClassCases> cases;
    cases.push_back(without(BlowItems::ProcType,
                            "no case yet: started by the great spells' storms on the items they blow"));
    cases.push_back(without(FadeArmorProcess::ProcType, "no case yet: started by Infernal Armor as it ends"));
    cases.push_back(without(FireRingWatcher::ProcType, "no case yet: started by Ring of Fire for each ring"));
    return cases;
}

std::vector<ClassCases> uncoveredCases()
{
    const std::string avatar = "no case yet: the avatar's own, made at the game's start; the whole-game save "
                               "tests carry it across a load";
    return {
        without(17, "no case yet: a character's straight walk, started by the walk orders of usecode"),
        without(18, "no case yet: a character's turn, started by the turn orders of usecode"),
        without(19, "no case yet: the turn of a safe's dial, which needs the safe's parts"),
        without(21, "no case yet: a missile launcher firing at a searched target"),
        without(55, "no case yet: a skeleton's reform after its death in combat"),
        without(71, "no case yet: an arrow shot in combat"),
        without(104, "no case yet: the particle process the game makes at start (the whole-save round trip "
                     "covers its clock)"),
        without(163, "no case yet: the poison camera, started by poisoning the avatar (the whole-save round "
                     "trip carries one)"),
        without(165, "no case yet: needs an element node of a shown item's model"),
        without(166, avatar),
        without(195, "no case yet: the underwater camera, started when the avatar dives (the whole-save round "
                     "trip carries one)"),
        without(212, avatar),
        without(213, avatar),
        without(215, "no case yet: a creeper plant's growth, started by the creeper's combatant"),
        without(6, "the base of the master activities, never made alone; each master's case carries its layer"),
        without(15, "the base of the leaf activities, never made alone; each leaf's case carries its layer"),
        without(194, "no case yet: a walk to a marker, which needs the marker a schedule names"),
        without(82,
                "not reached: no movement type of the table's characters made the common controller alone"),
    };
}

} // namespace roundtrip
