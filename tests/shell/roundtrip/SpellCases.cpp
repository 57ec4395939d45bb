// Round-trip cases of the spells: each cast by the avatar as an instant cast through the magic
// manager, at an item, at the avatar or at nothing, whichever the spell takes.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "magic/MagicManager.h"
#include "magic/Spell.h"

namespace roundtrip {

namespace {

// The spell with the number cast at the first target it takes: a plain item beside the spot, the
// avatar, or none.
StateCase cast(int spell)
{
    return {"cast", [spell](CaseWorld& w) {
                if (!magicManager)
                    return;
                for (Item* target : {w.place(PlainType, 40, 0), w.avatar(), static_cast<Item*>(nullptr)})
                    if (magicManager->castSpell(w.avatar(), spell, target, Spell::InstantCast, -1, 0))
                        return;
            }};
}

ClassCases spell(int procType, int number)
{
    return {procType, {cast(number)}};
}


const char* const notReached = "not reached: cast at a plain item, the avatar or nothing, it is refused or ends "
                               "within the three frames before the save; a state of it needs the target it is "
                               "made for (a creature, a light, a container) or a save in its first frames";

} // namespace

std::vector<ClassCases> spellCases()
{
    return {
        spell(111, 5),  spell(113, 7),  spell(114, 8),  spell(117, 11), spell(125, 19),
        spell(126, 20), spell(128, 22), spell(130, 24), spell(132, 26), spell(134, 28), spell(139, 33),
        spell(141, 35),
        spell(121, 15),  spell(169, 47),
        {107, {}, notReached}, {108, {}, notReached}, {109, {}, notReached}, {110, {}, notReached},
        {112, {}, notReached}, {115, {}, notReached}, {116, {}, notReached}, {118, {}, notReached},
        {119, {}, notReached}, {122, {}, notReached}, {123, {}, notReached}, {124, {}, notReached},
        {127, {}, notReached}, {131, {}, notReached}, {133, {}, notReached}, {136, {}, notReached},
        {137, {}, notReached}, {138, {}, notReached}, {140, {}, notReached}, {142, {}, notReached},
        {135, {}, "Time Stop refuses every later cast of the avatar and holds the world the other cases run in"},
        {151, {}, "no save is taken while Armageddon runs"},
    };
}

} // namespace roundtrip
