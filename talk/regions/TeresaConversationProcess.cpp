/*
 * Speaks a single remark chosen by the justice flag first and the weather second, then ends the
 * talk.
 */
#include "talk/regions/TeresaConversationProcess.h"

namespace teresatalk {

constexpr int JusticeCleansed = 249;

} // namespace teresatalk

TeresaConversationProcess::TeresaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("TeresaConversationProcess");
    init({Npc});
}

bool TeresaConversationProcess::step(std::int32_t current)
{
    if (current == 1) {
        if (getFlag(teresatalk::JusticeCleansed))
            says(Npc, "Greetings, Avatar!");
        else if (getWeatherAtSpeaker() != 0)
            says(Npc, "It is no nice day for a hanging.");
        else
            says(Npc, "It is a nice day for a hanging.");
    }
    // Reached for every entry number, so any entry other than 1 ends the talk without a word and
    // still counts as handled.
    end();
    return true;
}
