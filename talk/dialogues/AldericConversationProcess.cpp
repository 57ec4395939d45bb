/*
 * Gives one of two short speeches, chosen by whether SpiritualityCleansed is set, and ends without
 * offering a choice; state 2 is a separate entry for calling out.
 */
#include "talk/dialogues/AldericConversationProcess.h"

AldericConversationProcess::AldericConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AldericConversationProcess");
    init({Npc});
}

bool AldericConversationProcess::step(std::int32_t current)
{
    NPCRecord* alderic = getParticipant(0);
    switch (current) {
    case 1:
        then(getFlag(SpiritualityCleansed) ? 4 : 5);
        return true;
    // Only the call depends on the flag. The talk ends either way, so with the flag set this entry
    // passes in silence.
    case 2:
        if (!getFlag(SpiritualityCleansed))
            sayLineUnstaged(alderic, "Avatar! Come and talk with me.");
        end();
        return true;
    case 4:
        speak(alderic, "To face the Usurper is an act of valor.", 29);
        speak(alderic, "Go bravely, my friend.", 12);
        end();
        return true;
    case 5:
        speak(alderic, "Valor has returned, and the order of knights is rising again.", 29);
        speak(alderic, "Thank thee. We will meet again.", 12);
        end();
        return true;
    default:
        return false;
    }
}
