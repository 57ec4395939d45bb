/*
 * Speaks two lines on the first talk only, then turns the living thieves on the avatar. Step 100
 * does the speaking and sets both flags, then passes to step 4 for the attack.
 */
#include "talk/dialogues/ByronConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int AfterStatueCave = 38;
constexpr int FirstByronConvo = 48;

// A null record counts as not alive, so one test covers both cases before setEnemy.
bool alive(const NPCRecord* npc)
{
    return npc && !(npc->flags & NPCRecord::flagDead);
}

} // namespace

ByronConversationProcess::ByronConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ByronConversationProcess");
    init({Npc});
}

bool ByronConversationProcess::step(std::int32_t current)
{
    NPCRecord* byron = getParticipant(0);
    switch (current) {
    case 100:
        if (!getFlag(FirstByronConvo)) {
            setFlag(FirstByronConvo);
            setFlag(AfterStatueCave);
            sayVoiced(byron, "Lost your way, stranger? What a pity.");
            sayVoiced(byron, "This cave brings bad luck to those who wander in.");
        }
        then(4);
        return true;
    case 4:
        if (alive(byron))
            setEnemy(byron, avatarRecord());
        // Richter is not in the list given to init, so his record is fetched by number.
        if (NPCRecord* richter = getNpcRecord(Richter); alive(richter))
            setEnemy(richter, avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
