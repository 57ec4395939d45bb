/*
 * Offers one greeting with three replies, each leading to a short answer that ends the talk. No
 * flag is read or set, so every new talk begins again at the greeting.
 */
#include "talk/dialogues/ZizuGhostConversationProcess.h"

namespace {

// Closing line shared by all three answers, so whichever reply is picked, the avatar hears that
// the blow set him free.
constexpr const char* Freed = "Your blow freed me. We shall meet again, my friend.";

} // namespace

ZizuGhostConversationProcess::ZizuGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ZizuGhostConversationProcess");
    init({Npc});
}

bool ZizuGhostConversationProcess::step(std::int32_t current)
{
    NPCRecord* ghost = getParticipant(0);
    switch (current) {
    case 1:
        sayVoiced(ghost, "I see your quest is nearly at an end.");
        // The numbers are the entries below, so a renumbered case needs its choice changed with
        // it.
        addChoice(6, nullptr, "It is good to see you. I thought...");
        addChoice(5, nullptr, "I am so sorry about what happened.");
        addChoice(4, nullptr, "You're back! But you were a Scaleguard.");
        offerChoices();
        return true;
    case 4:
        sayVoiced(ghost, "I was corrupted.");
        sayVoiced(ghost, Freed);
        end();
        return true;
    case 5:
        sayVoiced(ghost, "Do not be sorry. I was corrupted.");
        sayVoiced(ghost, Freed);
        end();
        return true;
    case 6:
        sayVoiced(ghost, "I am dead, but you did me a service.");
        sayVoiced(ghost, "I was corrupted and succumbed.");
        sayVoiced(ghost, Freed);
        end();
        return true;
    default:
        return false;
    }
}
