/*
 * Speaks one unstaged line for either of two entries and ends the talk, with no choices and no
 * state kept.
 */
#include "talk/regions/GenericDemonTriumvirateConversationProcess.h"

GenericDemonTriumvirateConversationProcess::GenericDemonTriumvirateConversationProcess(Item* item, Item* other,
                                                                                       std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GenericDemonTriumvirateConversationProcess");
    init({Npc, Eris});
}

bool GenericDemonTriumvirateConversationProcess::step(std::int32_t current)
{
    if (current == 4)
        saysUnstaged(Npc, "Thou art a fool to come here, mortal.", true);
    else if (current == 100)
        saysUnstaged(Npc, "Aaargh!", true);
    // Runs for every entry, so an unknown number simply ends the talk in silence and still counts
    // as handled.
    end();
    return true;
}
