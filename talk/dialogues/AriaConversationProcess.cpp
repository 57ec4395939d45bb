/*
 * Turns a conversation into a fight in two steps: the first has the second participant order the
 * avatar out, the next makes both participants enemies of the avatar and ends the talk.
 */
#include "talk/dialogues/AriaConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/dialogues/DunstonConversationProcess.h"

AriaConversationProcess::AriaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("AriaConversationProcess", {Npc, DunstonConversationProcess::Npc}, item, other, a, b)
{
}

bool AriaConversationProcess::step(std::int32_t current)
{
    constexpr int Dunston = DunstonConversationProcess::Npc;
    switch (current) {
    case 1:
        // A dead Dunston stays silent, yet the talk still moves on to the hostility in step 4.
        if (!isDead(Dunston))
            says(Dunston, "Get out! You are not supposed to be here.");
        then(4);
        return true;
    case 4:
        setEnemy(getNpcRecord(Dunston), avatarRecord());
        setEnemy(getNpcRecord(Npc), avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
