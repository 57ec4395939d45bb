/*
 * Plays a friendly talk that changes with one story flag: thanks and small talk before the last
 * shrine is cleansed, a short send-off after it. Choices name the step that answers them, and
 * step() speaks, offers the next choices or ends the talk. No flag is set here, so each new talk
 * starts afresh.
 */
#include "talk/dialogues/OrielConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr const char* NoThanks = "Thou needest not thank me.";
constexpr const char* AskThornwick = "How are things in Thornwick?";
constexpr const char* Goodbye = "Goodbye.";

} // namespace

OrielConversationProcess::OrielConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("OrielConversationProcess");
    init({Npc});
}

bool OrielConversationProcess::step(std::int32_t current)
{
    NPCRecord* oriel = getParticipant(0);
    // Stands before the switch so that it covers each step, including one reached after she dies
    // in the middle of a talk. Unknown numbers also end the talk and return true in that case.
    if (oriel->flags & NPCRecord::flagDead) {
        end();
        return true;
    }
    switch (current) {
    case 1:
        then(getFlag(SpiritualityCleansed) ? 4 : 5);
        return true;
    case 2:
        // The greeting is dropped once the shrine is cleansed, but the talk ends either way.
        if (!getFlag(SpiritualityCleansed))
            sayLineUnstaged(oriel, "Well met, Avatar!");
        end();
        return true;
    case 4:
        speak(oriel, "Art thou ready for the final push?");
        speak(avatarRecord(), "I had better be.");
        speak(oriel, "Justice must be done. Goodbye, my friend.");
        end();
        return true;
    case 5:
        speak(oriel, "Thank thee for freeing me. Back in Thornwick I work for justice now.");
        addReply(8, -1, NoThanks);
        addReply(7, -1, AskThornwick);
        addReply(6, -1, Goodbye);
        offerChoices();
        return true;
    case 6:
        speak(oriel, "Farewell, Avatar.");
        end();
        return true;
    case 7:
        speak(oriel, "Things are getting better. The town is putting justice right.");
        // Steps 7 and 8 each offer the other but not themselves, so the avatar can go round
        // between them until he picks 6.
        addReply(8, -1, NoThanks);
        addReply(6, -1, Goodbye);
        offerChoices();
        return true;
    case 8:
        speak(oriel, "Thou art as humble as thou art just.");
        speak(oriel, "Without thee I would be dead or still a Scaleguard, and I would rather be dead.");
        addReply(7, -1, AskThornwick);
        addReply(6, -1, Goodbye);
        offerChoices();
        return true;
    default:
        return false;
    }
}
