/*
 * Applies the effect of drinking from a fountain, picked by three bits of the fountain's flags,
 * then shows a message over it and runs its trigger. Effects on the drinker are skipped when no
 * record or combatant is found for it, but message and trigger still follow. One kind runs the
 * trigger alone and returns early.
 */
#include "usecode/FountainUsecode.h"

#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "talk/LineTranslation.h"
#include "usecode/ItemMessage.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kindMask = 0x1C000;

void fireTrigger(Item* fountain)
{
    if (triggerSystem)
        triggerSystem->triggerItem(fountain, 0, 0);
}

} // namespace

void drinkFountain(UsecodeArgs* args)
{
    Item* fountain = args->item.get();
    if (!Item::isLive(fountain))
        return;
    Item* drinker = args->other.get();
    NPCRecord* record = Item::isLive(drinker) ? getNpcRecord(drinker->type()) : nullptr;
    // Stays -1 for the kinds 0x18000 and 0x1C000, which no case handles; the English text is then
    // shown without asking for a translation.
    int number = -1;
    const char* english = "default hit.";
    switch (fountain->flags() & kindMask) {
    case 0:
        number = 261;
        english = "The water is refreshing.";
        break;
    case 0x4000:
        number = 262;
        english = "The water seems to have healed you some.";
        // Adds a fifth of the maximum, cut to a whole number, and stops at the maximum: with 50 of
        // 57 points the gain is 11, and the result is 57 instead of 61.
        if (record)
            record->hitPoints = static_cast<std::uint16_t>(
                std::min<int>(record->maxHitPoints, record->hitPoints + static_cast<int>(0.2f * record->maxHitPoints)));
        break;
    case 0x8000:
        number = 264;
        english = "The water tasted good, but didn't seem to do anything.";
        break;
    case 0xC000:
        number = 265;
        english = "As the oily fluid slides down your throat, you begin to feel dizzy.";
        if (Combatant* combatant = combatSystem && drinker ? combatSystem->getCombatant(drinker->type()) : nullptr)
            combatSystem->poison(*combatant, 10);
        break;
    case 0x10000:
        fireTrigger(fountain);
        return;
    case 0x14000:
        number = 260;
        english = "The water dances on your lips.";
        if (record)
            record->mana = static_cast<std::uint16_t>(
                std::min<int>(record->maxMana, record->mana + static_cast<int>(0.2f * record->maxMana)));
        break;
    default:
        break;
    }
    // A missing translation falls back to the English text, so the message has text in either
    // case.
    const auto line = number >= 0 ? translateLineByNumber(number, english) : nullptr;
    showItemMessage(fountain, "Fountain", line ? line->getText() : english, 2, true);
    fireTrigger(fountain);
}
