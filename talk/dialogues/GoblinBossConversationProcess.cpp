/*
 * Plays a fixed chain without choices: states 100, 6 and 7 speak, 4 fires the trigger and 5 starts
 * the fight.
 */
#include "talk/dialogues/GoblinBossConversationProcess.h"

#include "npc/NPCRecord.h"

GoblinBossConversationProcess::GoblinBossConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("GoblinBossConversationProcess");
    init({Npc});
}

bool GoblinBossConversationProcess::step(std::int32_t current)
{
    NPCRecord* boss = getParticipant(0);
    // Tested on each step, not just at the start, so a boss who dies between two taunts neither
    // fires the trigger nor turns on the avatar afterwards.
    if (!boss || (boss->flags & NPCRecord::flagDead)) {
        end();
        return true;
    }
    switch (current) {
    case 100:
        sayLineUnstaged(boss, "Har! Har! Har!");
        then(6);
        return true;
    case 6:
        sayLineUnstaged(boss, "Look at my pretty lady! Mine now!");
        then(7);
        return true;
    case 7:
        sayLineUnstaged(boss, "Hands off her! My goblins kill you!");
        then(4);
        return true;
    case 4:
        triggerItem(boss, 1);
        then(5);
        return true;
    case 5:
        setEnemy(boss, avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
