/*
 * Turns an encounter into a fight: entries 1 and 2 share one taunt, which leads to entry 4.
 */
#include "talk/dialogues/EllaConversationProcess.h"

EllaConversationProcess::EllaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("EllaConversationProcess");
    init({Npc});
}

bool EllaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
    case 2:
        sayLineUnstaged(getParticipant(0), "You got past the others, but you will not get past me!");
        then(4);
        return true;
    case 4:
        // Kept in an entry of its own, so the taunt is given before she becomes the avatar's
        // enemy.
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
