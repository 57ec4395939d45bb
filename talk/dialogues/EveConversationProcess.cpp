#include "talk/dialogues/EveConversationProcess.h"

EveConversationProcess::EveConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("EveConversationProcess");
    init({Npc});
}

void EveConversationProcess::says(const char* text, std::int32_t gesture, std::int32_t delayMs)
{
    say(makeLine(getParticipant(0), text, -1, 0), gesture, delayMs, 0, 1, 100);
}

void EveConversationProcess::reply(std::int32_t next, std::int32_t gesture, const char* text)
{
    choices.appendChoice(next, makeLine(avatarRecord(), text, gesture, 0));
}

void EveConversationProcess::fight()
{
    setEnemy(getParticipant(0), avatarRecord());
    end();
}

bool EveConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        says("So the great Avatar has come into my dungeon at last.", 107);
        says("The other Scaleguard thou hast met were soft.", 32);
        says("Now thou facest a true Scaleguard!", 2);
        then(4);
        return true;
    case 4:
        fight();
        return true;
    default:
        return false;
    }
}
