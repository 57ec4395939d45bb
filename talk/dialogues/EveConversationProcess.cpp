/*
 * Delivers a challenge of three lines from entry 2, then passes to entry 4 for the fight. Entry 1
 * is refused, so the talk has to be started at 2.
 */
#include "talk/dialogues/EveConversationProcess.h"

EveConversationProcess::EveConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("EveConversationProcess");
    init({Npc});
}

bool EveConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        speak(getParticipant(0), "So the great Avatar has come into my dungeon at last.", 107);
        speak(getParticipant(0), "The other Scaleguard thou hast met were soft.", 32);
        speak(getParticipant(0), "Now thou facest a true Scaleguard!", 2);
        then(4);
        return true;
    case 4:
        // Separate from the speech, so the fight follows all three lines.
        fightAvatar();
        return true;
    default:
        return false;
    }
}
