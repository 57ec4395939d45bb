/*
 * Sets up a dialogue's name and speakers and gives it helpers for choices, gold and a death test.
 */
#include "talk/dialogues/RidDialogue.h"

#include "npc/NPCRecord.h"

RidDialogue::RidDialogue(const char* name, std::initializer_list<int> npcs, Item* item, Item* other,
                         std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName(name);
    init(npcs);
}

void RidDialogue::offer(std::initializer_list<Option> options)
{
    for (const Option& o : options)
        option(o.next, o.text);
    offerChoices();
}

int RidDialogue::avatarGold()
{
    return countItem(avatarRecord(), GoldType);
}

void RidDialogue::takeGold(int amount)
{
    removeItemQuantity(avatarRecord(), GoldType, amount);
}

// A character without a record counts as dead, so callers need no null test of their own.
bool RidDialogue::isDead(int npc)
{
    const NPCRecord* record = getNpcRecord(npc);
    return !record || (record->flags & NPCRecord::flagDead);
}
