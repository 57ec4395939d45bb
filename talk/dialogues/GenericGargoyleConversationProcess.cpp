#include "talk/dialogues/GenericGargoyleConversationProcess.h"

namespace {

constexpr int DomeCollapsed = 189;

} // namespace

GenericGargoyleConversationProcess::GenericGargoyleConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                       std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GenericGargoyleConversationProcess");
    init({Npc});
}

bool GenericGargoyleConversationProcess::step(std::int32_t current)
{
    const bool collapsed = getFlag(DomeCollapsed);
    if (current == 1 && !collapsed) {
        sayLineUnstaged(getParticipant(0), "I am too busy to talk to a wingless one.");
    } else if (current == 2 && collapsed) {
        sayLineUnstaged(getParticipant(0), "Death to the False Prophet!");
        then(4);
        return true;
    } else if (current == 4) {
        setSpeakerEnemy(avatarRecord());
    }
    end();
    return true;
}
