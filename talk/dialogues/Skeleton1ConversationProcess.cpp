/*
 * Plays a short banter between two participants and then turns both on the avatar. State 100
 * speaks the lines and moves to state 4, which makes the enemies and ends the talk, while a start
 * in state 1 ends at once without a word.
 */
#include "talk/dialogues/Skeleton1ConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

// A null record counts as not alive, so the banter is skipped when either participant is absent.
bool alive(const NPCRecord* npc)
{
    return npc && !(npc->flags & NPCRecord::flagDead);
}

} // namespace

Skeleton1ConversationProcess::Skeleton1ConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("Skeleton1ConversationProcess");
    init({Npc, Partner});
}

bool Skeleton1ConversationProcess::step(std::int32_t current)
{
    NPCRecord* first = getParticipant(0);
    NPCRecord* second = getParticipant(1);
    switch (current) {
    case 1:
        end();
        return true;
    case 100:
        if (alive(first) && alive(second)) {
            says(Npc, "Bad weather coming. I can feel it in my bones.");
            says(Partner, "This wind goes right through me.");
            says(Npc, "Look, a living one!");
            says(Partner, "Too much meat on those bones. We'll fix that.");
        }
        then(4);
        return true;
    case 4:
        setEnemy(first, avatarRecord());
        setEnemy(second, avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
