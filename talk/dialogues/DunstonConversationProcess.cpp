/*
 * Plays two unrelated scenes, picked by the state the talk is entered with. States 2 and 4 form
 * one chain, a challenge followed by hostility, while state 100 is a quarrel with Aria in which
 * the avatar has no line.
 */
#include "talk/dialogues/DunstonConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/dialogues/AriaConversationProcess.h"

DunstonConversationProcess::DunstonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("DunstonConversationProcess", {Npc, AriaConversationProcess::Npc}, item, other, a, b)
{
}

bool DunstonConversationProcess::step(std::int32_t current)
{
    constexpr int Aria = AriaConversationProcess::Npc;
    switch (current) {
    case 2:
        saysUnstaged(Npc, "Who are you? You should not be here!", true);
        then(4);
        return true;
    case 4:
        // Both guards turn on the avatar, not only the speaker. This waits for state 4 so that the
        // challenge of state 2 comes first.
        setEnemy(getNpcRecord(Npc), avatarRecord());
        setEnemy(getNpcRecord(Aria), avatarRecord());
        end();
        return true;
    case 100:
        // The quarrel needs both voices, so with Aria dead the talk ends without a line.
        if (!isDead(Aria)) {
            says(Npc, "I need more venom from that serpent, and soon.");
            says(Npc, "If you cannot get it, I will have you and the serpent killed.");
            says(Aria, "A Silver Wyvern cannot be milked like a cow.");
            says(Aria, "Nothing will make it give more than it does.");
            says(Npc, "Then find a way!");
            says(Aria, "Keeping it in its force field is work enough.");
            says(Npc, "I do not care how much work it is.");
            says(Aria, "You do not understand the creature.");
            says(Aria, "Push it and it will give nothing at all.");
            says(Npc, "More venom, or else.");
        }
        end();
        return true;
    default:
        return false;
    }
}
