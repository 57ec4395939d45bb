#include "talk/dialogues/AgmarConversationProcess.h"

AgmarConversationProcess::AgmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AgmarConversationProcess");
    init({Npc});
}

void AgmarConversationProcess::says(const char* text, std::int32_t gesture, std::int32_t delayMs)
{
    say(makeLine(getParticipant(0), text, -1, 0), gesture, delayMs, 0, 1, 100);
}

void AgmarConversationProcess::reply(std::int32_t next, std::int32_t gesture, const char* text)
{
    choices.appendChoice(next, makeLine(avatarRecord(), text, gesture, 0));
}

void AgmarConversationProcess::fight()
{
    setEnemy(getParticipant(0), avatarRecord());
    end();
}

bool AgmarConversationProcess::step(std::int32_t current)
{
    constexpr std::int32_t Fight = 9;
    constexpr const char* Confused = "Thou art confused. I am the Avatar.";
    constexpr const char* Leave = "A misunderstanding. I will just leave.";
    switch (current) {
    case 1:
        if (getFlag(Attacked)) {
            then(Fight);
            return true;
        }
        says("Thou hast made a grave error, Dureviriri. I have waited long for this.", 38);
        reply(7, 54, Confused);
        reply(6, 5, "I am not Dureviriri.");
        reply(4, -1, Leave);
        offerChoices();
        return true;
    case 2:
        say(makeLine(getParticipant(0), "Dureviriri is back, the back-stabbing lout!", -1, 0), 2, 0, 1, 1, 100);
        end();
        return true;
    case 4:
        says("Dureviriri is going nowhere. Vengeance!", 38);
        then(Fight);
        return true;
    case 5:
        says("Mad, am I? I will show thee mad!", 2);
        then(Fight);
        return true;
    case 6:
        says("I knew the coward would say that.", 0);
        says("No Usurper to protect thee now.", 108);
        says("The Usurper was fooled. I was once his favourite.");
        says("This land was to be mine, until thou didst turn him against me.", 9);
        reply(7, 54, Confused);
        reply(5, 0, "Agmar, thou art as mad as a hatter.");
        reply(4, -1, Leave);
        offerChoices();
        return true;
    case 7:
        says("The biggest lie yet!", 42);
        says("Thou wilt stop at nothing to save thy skin.", 39);
        then(10);
        return true;
    case 8:
        says("Mocking me as well as cheating me!", 2);
        says("Once the Usurper learns of this, he will take me back.", 0);
        then(Fight);
        return true;
    case Fight:
        setFlag(Attacked);
        fight();
        return true;
    case 10:
        says("My time for revenge has come.", 2);
        reply(8, 40, "Listen: I am the A-V-A-T-A-R.");
        reply(4, -1, Leave);
        offerChoices();
        return true;
    default:
        return false;
    }
}
