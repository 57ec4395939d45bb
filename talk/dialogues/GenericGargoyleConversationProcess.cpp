/*
 * Lets flag 189 decide which entry state has something to say: 1 while it is clear, 2 once it is
 * set. The other pairings fall through to the common end() in silence.
 */
#include "talk/dialogues/GenericGargoyleConversationProcess.h"

namespace genericgargoyletalk {

constexpr int DomeCollapsed = 189;

} // namespace genericgargoyletalk

GenericGargoyleConversationProcess::GenericGargoyleConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                       std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GenericGargoyleConversationProcess");
    init({Npc});
}

bool GenericGargoyleConversationProcess::step(std::int32_t current)
{
    const bool collapsed = getFlag(genericgargoyletalk::DomeCollapsed);
    if (current == 1 && !collapsed) {
        saysUnstaged(Npc, "I am too busy to talk to a wingless one.", true);
    } else if (current == 2 && collapsed) {
        saysUnstaged(Npc, "Death to the False Prophet!", true);
        // Returns at once, because the end() below would close the talk before state 4 could turn
        // the speaker hostile.
        then(4);
        return true;
    } else if (current == 4) {
        setSpeakerEnemy(avatarRecord());
    }
    end();
    return true;
}
