/*
 * Leads a meeting into a fight: state 2 speaks a threat and passes through 4, while state 1
 * attacks without a word.
 */
#include "talk/dialogues/ScaleguardOrrikConversationProcess.h"

ScaleguardOrrikConversationProcess::ScaleguardOrrikConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                       std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ScaleguardOrrikConversationProcess");
    init({Npc});
}

bool ScaleguardOrrikConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        saysUnstaged(Npc, "It will be a treat to have thy blood on my hands, and thy head as a gift.", true, 2);
        // The attack is left to a step of its own, so the threat and the fight never share one
        // step.
        then(4);
        return true;
    case 1:
    case 4:
        fightAvatar();
        return true;
    default:
        return false;
    }
}
