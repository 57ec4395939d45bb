/*
 * Gives a prisoner's outburst chosen by story progress and chance, then ends. States 1 and 100
 * behave alike, and the whole talk fits in one step with no replies. Two flags select among a
 * fixed farewell and two sets of four random outbursts. The second participant is registered but
 * given no line; even words about a friend or a guard are spoken as Npc.
 */
#include "talk/dialogues/TobrinConversationProcess.h"

#include "core/Random.h"

namespace tobrintalk {

constexpr int DrawnToGorvath = 12;
constexpr int SpiritualityCleansed = 222;

} // namespace tobrintalk

TobrinConversationProcess::TobrinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("TobrinConversationProcess");
    init({Npc, Guard});
}

bool TobrinConversationProcess::step(std::int32_t current)
{
    if (current != 1 && current != 100)
        return false;
    // Tested first, so the farewell wins when both flags are set; it is also the one branch
    // without a draw.
    if (getFlag(tobrintalk::SpiritualityCleansed)) {
        says(Npc, "I miss my old life and my castle. I hope for release.");
        says(Npc, "Perhaps it was for the best that I stayed below ground.");
        says(Npc, "They tell me this is your last visit. Farewell.");
    } else if (getFlag(tobrintalk::DrawnToGorvath)) {
        // The draw gives 0 to 3, and the default case stands for 3, so each of the four outbursts
        // has its own number. A fifth would need both a new case and a larger bound.
        switch (randomBelow(4)) {
        case 0:
            says(Npc, "Lord of the land am I, so let me out, oh let me by!");
            says(Npc, "Be my friend, Avatar, be my friend!");
            says(Npc, "Oh for women, ale and sunshine!");
            says(Npc, "Lord of the land am I, so let me out, oh let me by!");
            break;
        case 1:
            says(Npc, "Oh, my aching head!");
            break;
        case 2:
            says(Npc, "I will share my riches with you! I am the ruler! We shall dine on raw fish!");
            break;
        default:
            says(Npc, "That guard looked at me oddly. He treats me poorly.");
            says(Npc, "Let me out!");
            break;
        }
    } else {
        switch (randomBelow(4)) {
        case 0:
            says(Npc, "Release me! I am your sovereign, wrongfully imprisoned!");
            break;
        case 1:
            says(Npc, "Let me go! Fetch the Avatar, he will vouch that I am the ruler!");
            break;
        case 2:
            says(Npc, "My head hurts.");
            says(Npc, "My friend standing here will vouch for me.");
            says(Npc, "He is the ruler! Let him go!");
            break;
        default:
            says(Npc, "Psst. I know a drunkard who would let me out.");
            break;
        }
    }
    end();
    return true;
}
