/*
 * Runs one of two separate talks, picked in state 1 by story flags. State 4 is a farewell whose
 * three replies each lead to one closing line, while state 5 opens a small loop of questions that
 * the player leaves through state 7. Each state queues its lines, adds the replies with the state
 * each one leads to, and then offers them; the chosen state comes back as the next step.
 */
#include "talk/dialogues/TamsinConversationProcess.h"

namespace {

// Shared because the same reply is offered from several states: leaving, for one, can be chosen in
// states 5, 11 and 12.
constexpr const char* AskRerov = "How are things here in Rerov?";
constexpr const char* NoNeed = "There is no need to be sorry. Thou couldst not help thyself.";
constexpr const char* MustGo = "I have to go. Goodbye.";

} // namespace

TamsinConversationProcess::TamsinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("TamsinConversationProcess");
    init({Npc});
}

bool TamsinConversationProcess::step(std::int32_t current)
{
    NPCRecord* tamsin = getParticipant(0);
    switch (current) {
    // The order matters: once both flags are set, the farewell in state 4 replaces the talk in
    // Rerov for good. With neither flag set the talk ends without a word.
    case 1:
        if (getFlag(SpiritualityCleansed))
            then(4);
        else if (getFlag(GoneToRerov))
            then(5);
        else
            end();
        return true;
    case 2:
        sayLineUnstaged(tamsin, "Avatar! Come, sit with me a while.");
        end();
        return true;
    case 4:
        speak(tamsin, "I have loved thee for a long time, though thou never knewest.");
        speak(tamsin, "It is too late for regrets now.");
        speak(tamsin, "Go, knowing that I love thee. Giving up a life of thine own is a noble thing.");
        speak(tamsin, "Thy last deed as the Avatar will serve all the people.");
        addReply(9, -1, "Thank thee for thy kindness.");
        addReply(8, -1, "Had I only known thou lovedst me...");
        addReply(10, -1, "Thou art a dear friend. Goodbye.");
        offerChoices();
        return true;
    case 5:
        speak(tamsin, "I am so glad to see thee.");
        speak(tamsin, "I am still ashamed of how selfishly I behaved in Mawdeep. I am sorry.");
        addReply(12, -1, AskRerov);
        addReply(11, -1, NoNeed);
        addReply(7, -1, MustGo);
        offerChoices();
        return true;
    case 7:
        speak(tamsin, "Goodbye, Avatar.");
        end();
        return true;
    case 8:
        speak(tamsin, "It is better this way. Thou wast not meant to settle down. Goodbye, my love.");
        end();
        return true;
    case 9:
        speak(tamsin, "Thank thee. Goodbye.");
        end();
        return true;
    case 10:
        speak(tamsin, "As art thou. Farewell.");
        end();
        return true;
    // States 11 and 12 offer each other but not themselves, so the player may go 5, 11, 12, 11 and
    // so on until the reply to state 7 ends the talk.
    case 11:
        speak(tamsin, "I should have fought the Usurper's hold on me.");
        addReply(12, -1, AskRerov);
        addReply(7, -1, MustGo);
        offerChoices();
        return true;
    case 12:
        speak(tamsin, "Dureviriri's attack nearly destroyed the town.");
        speak(tamsin, "Rebuilding it is rewarding work.");
        addReply(11, -1, NoNeed);
        addReply(7, -1, MustGo);
        offerChoices();
        return true;
    default:
        return false;
    }
}
