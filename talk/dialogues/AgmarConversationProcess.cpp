/*
 * Plays Agmar's talk, in which he takes the avatar for Dureviriri and every reply offered ends in
 * a fight. Each call of step handles one state; replies carry the state they lead to, and then
 * names the next one directly. The longest way is 1, 6, 7, 10, 8, 9, while the reply about leaving
 * goes through 4 straight to 9.
 */
#include "talk/dialogues/AgmarConversationProcess.h"

AgmarConversationProcess::AgmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AgmarConversationProcess");
    init({Npc});
}

bool AgmarConversationProcess::step(std::int32_t current)
{
    // Being a constant expression, it also serves as a case label below, so its number must differ
    // from the other states.
    constexpr std::int32_t Fight = 9;
    constexpr const char* Confused = "Thou art confused. I am the Avatar.";
    constexpr const char* Leave = "A misunderstanding. I will just leave.";
    switch (current) {
    case 1:
        // Once a talk has reached the fight, later ones skip the lines and go straight to it.
        if (getFlag(Attacked)) {
            then(Fight);
            return true;
        }
        speak(getParticipant(0), "Thou hast made a grave error, Dureviriri. I have waited long for this.", 38);
        addReply(7, 54, Confused);
        addReply(6, 5, "I am not Dureviriri.");
        addReply(4, -1, Leave);
        offerChoices();
        return true;
    case 2:
        // A single shout without replies; it neither reads nor sets Attacked.
        say(makeLine(getParticipant(0), "Dureviriri is back, the back-stabbing lout!", -1, 0), 2, 0, 1, 1, 100);
        end();
        return true;
    case 4:
        speak(getParticipant(0), "Dureviriri is going nowhere. Vengeance!", 38);
        then(Fight);
        return true;
    case 5:
        speak(getParticipant(0), "Mad, am I? I will show thee mad!", 2);
        then(Fight);
        return true;
    case 6:
        speak(getParticipant(0), "I knew the coward would say that.", 0);
        speak(getParticipant(0), "No Usurper to protect thee now.", 108);
        speak(getParticipant(0), "The Usurper was fooled. I was once his favourite.");
        speak(getParticipant(0), "This land was to be mine, until thou didst turn him against me.", 9);
        addReply(7, 54, Confused);
        addReply(5, 0, "Agmar, thou art as mad as a hatter.");
        addReply(4, -1, Leave);
        offerChoices();
        return true;
    case 7:
        speak(getParticipant(0), "The biggest lie yet!", 42);
        speak(getParticipant(0), "Thou wilt stop at nothing to save thy skin.", 39);
        // State 10 allows one last denial, through 8 or 4, and both lead to Fight.
        then(10);
        return true;
    case 8:
        speak(getParticipant(0), "Mocking me as well as cheating me!", 2);
        speak(getParticipant(0), "Once the Usurper learns of this, he will take me back.", 0);
        then(Fight);
        return true;
    case Fight:
        // Set only here, so a talk that stops before the fight opens with the accusation again.
        setFlag(Attacked);
        fightAvatar();
        return true;
    case 10:
        speak(getParticipant(0), "My time for revenge has come.", 2);
        addReply(8, 40, "Listen: I am the A-V-A-T-A-R.");
        addReply(4, -1, Leave);
        offerChoices();
        return true;
    default:
        return false;
    }
}
