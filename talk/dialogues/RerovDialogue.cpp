/*
 * Gives the dialogues built on it a conditional sell option, hand-over gestures and the avatar's
 * mana.
 */
#include "talk/dialogues/RerovDialogue.h"

#include "npc/NPCRecord.h"

void RerovDialogue::sellOption(std::int32_t next, int list)
{
    if (hasGoodsForMerchant(list))
        addChoice(next, nullptr, "I would like to sell some items.");
}

void RerovDialogue::handOverGestures(NPCRecord* npc)
{
    addGesture(avatarRecord(), AvatarHandsOver, 500);
    addGesture(npc, NpcTakes, 1000);
}

// Without an avatar record the mana reads as 0.
int RerovDialogue::avatarMana()
{
    const NPCRecord* avatar = avatarRecord();
    return avatar ? avatar->mana : 0;
}
