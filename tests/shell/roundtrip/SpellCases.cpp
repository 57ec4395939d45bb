// Round-trip cases of the spells: each cast by the avatar through the magic manager at the target
// it is made for, as an instant cast or as the player casts it (the avatar's mana filled by the
// "recharge_mana" command, the cast animation played, a place marked with the spell target marker
// as the avatar's aim leaves it), saved while the spell runs.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "magic/spells/BlowItems.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/FireRingWatcher.h"
#include "npc/NPCDataManager.h"
#include "shell/KeyCommand.h"
#include "shell/KeymapManager.h"
#include "core/ProcessTable.h"
#include "world/Item.h"

#include <memory>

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

// What a player's cast is aimed at.
enum class Aim { None, Avatar, Marker, Creature, Item };

// The avatar's mana filled as the key command fills it.
void rechargeMana()
{
    if (KeyCommand* command = keymapManager ? keymapManager->findCommand("recharge_mana") : nullptr)
        if (command->handler)
            command->handler(nullptr);
}

// The spell cast by the player at its aim: a marker 200 units off the spot, an item of the type
// there, or a plain combatant of a character standing there (of 80 hit points, within a Death's
// reach), cast once a frame has shown it; saved at the first frame the spell runs.
StateCase playerCast(int procType, int spell, Aim aim, std::uint16_t itemType = PlainType)
{
    auto cast = [=](CaseWorld& w) {
        if (!magicManager)
            return false;
        rechargeMana();
        Item* target = nullptr;
        if (aim == Aim::Avatar) {
            target = w.avatar();
        } else if (aim == Aim::Marker) {
            target = w.place(Spell::MarkerType, 200, 0);
        } else if (aim == Aim::Item) {
            target = w.place(itemType, 200, 0);
        } else if (aim == Aim::Creature) {
            target = npcData && !w.npcs().empty() ? npcData->liveItem(w.npcs().front()) : nullptr;
            if (!target || !(target->flags() & Item::flagShown))
                return false;
        }
        magicManager->castSpell(w.avatar(), spell, target, 0, -1, 0);
        return true;
    };
    auto cast_ = std::make_shared<bool>(false);
    return {"cast by the player",
            [=](CaseWorld& w) {
                *cast_ = false;
                if (aim == Aim::Creature)
                    w.npc(16, 0, 200, 0, 0, 80);
                else
                    *cast_ = cast(w);
            },
            [=](CaseWorld& w) {
                if (!*cast_)
                    *cast_ = cast(w);
                return *cast_ && processRuns(procType);
            },
            true};
}

ClassCases playerSpell(int procType, int number, Aim aim, std::uint16_t itemType = PlainType)
{
    return {procType, {playerCast(procType, number, aim, itemType)}};
}

// A process a spell starts on its own, saved at the first frame it runs after the spell's cast.
StateCase startedBy(std::string state, int procType, StateCase spellCast)
{
    auto reached = spellCast.reached;
    spellCast.state = std::move(state);
    spellCast.reached = [procType, reached](CaseWorld& w) {
        const bool cast = !reached || reached(w);
        return processRuns(procType) && cast;
    };
    spellCast.early = true;
    return spellCast;
}

} // namespace

std::vector<ClassCases> spellHelperCases()
{
    // Infernal Armor, Gust and Ring of Fire.
    constexpr int InfernalArmor = 11;
    constexpr int Gust = 2;
    constexpr int RingOfFire = 27;
    return {
        {FadeArmorProcess::ProcType, {startedBy("the armour fading in", FadeArmorProcess::ProcType, cast(InfernalArmor))}},
        {BlowItems::ProcType,
         {startedBy("blowing from the gust", BlowItems::ProcType, playerCast(BlowItems::ProcType, Gust, Aim::Marker))}},
        {FireRingWatcher::ProcType,
         {startedBy("watching the ring", FireRingWatcher::ProcType,
                    playerCast(FireRingWatcher::ProcType, RingOfFire, Aim::None))}},
    };
}

std::vector<ClassCases> spellCases()
{
    constexpr std::uint16_t FireType = 576;
    return {
        spell(111, 5),  spell(113, 7),  spell(114, 8),  spell(117, 11), spell(125, 19),
        spell(126, 20), spell(128, 22), spell(130, 24), spell(132, 26), spell(134, 28), spell(139, 33),
        spell(141, 35),
        spell(121, 15),  spell(169, 47),
        playerSpell(107, 1, Aim::Marker),
        playerSpell(108, 2, Aim::Marker),
        playerSpell(109, 3, Aim::Item, FireType),
        playerSpell(110, 4, Aim::Item, FireType),
        playerSpell(112, 6, Aim::Item),
        playerSpell(115, 9, Aim::Marker),
        playerSpell(116, 10, Aim::Creature),
        playerSpell(118, 12, Aim::Avatar),
        playerSpell(119, 13, Aim::Marker),
        playerSpell(122, 16, Aim::None),
        playerSpell(123, 17, Aim::Creature),
        playerSpell(124, 18, Aim::None),
        playerSpell(127, 21, Aim::Marker),
        playerSpell(131, 25, Aim::Creature),
        playerSpell(133, 27, Aim::None),
        playerSpell(136, 30, Aim::Marker),
        playerSpell(137, 31, Aim::Marker),
        playerSpell(138, 32, Aim::None),
        playerSpell(140, 34, Aim::Marker),
        playerSpell(142, 36, Aim::None),
        {135,
         {},
         "open: Time Stop refuses every later cast of the avatar and holds the world the other cases run in, so it "
         "needs a table of its own"},
        {151, {}, "no save is taken while Armageddon runs"},
    };
}

} // namespace roundtrip
