#include "talk/dialogues/TamsinConversationProcess.h"

namespace {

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
        sayLine(tamsin, "I have loved thee for a long time, though thou never knewest.");
        sayLine(tamsin, "It is too late for regrets now.");
        sayLine(tamsin, "Go, knowing that I love thee. Giving up a life of thine own is a noble thing.");
        sayLine(tamsin, "Thy last deed as the Avatar will serve all the people.");
        addChoice(9, avatarRecord(), "Thank thee for thy kindness.");
        addChoice(8, avatarRecord(), "Had I only known thou lovedst me...");
        addChoice(10, avatarRecord(), "Thou art a dear friend. Goodbye.");
        offerChoices();
        return true;
    case 5:
        sayLine(tamsin, "I am so glad to see thee.");
        sayLine(tamsin, "I am still ashamed of how selfishly I behaved in Mawdeep. I am sorry.");
        addChoice(12, avatarRecord(), AskRerov);
        addChoice(11, avatarRecord(), NoNeed);
        addChoice(7, avatarRecord(), MustGo);
        offerChoices();
        return true;
    case 7:
        sayLine(tamsin, "Goodbye, Avatar.");
        end();
        return true;
    case 8:
        sayLine(tamsin, "It is better this way. Thou wast not meant to settle down. Goodbye, my love.");
        end();
        return true;
    case 9:
        sayLine(tamsin, "Thank thee. Goodbye.");
        end();
        return true;
    case 10:
        sayLine(tamsin, "As art thou. Farewell.");
        end();
        return true;
    case 11:
        sayLine(tamsin, "I should have fought the Usurper's hold on me.");
        addChoice(12, avatarRecord(), AskRerov);
        addChoice(7, avatarRecord(), MustGo);
        offerChoices();
        return true;
    case 12:
        sayLine(tamsin, "Dureviriri's attack nearly destroyed the town.");
        sayLine(tamsin, "Rebuilding it is rewarding work.");
        addChoice(11, avatarRecord(), NoNeed);
        addChoice(7, avatarRecord(), MustGo);
        offerChoices();
        return true;
    default:
        return false;
    }
}
