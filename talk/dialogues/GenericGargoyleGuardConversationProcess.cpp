/*
 * Funnels the guard's hostile paths into state 9, the one place where he becomes the avatar's
 * enemy. On approach flag 189 picks the route: clear gives states 2 and 9, set gives 2, 4 and 9.
 * Entry 100 joins the same ending after one cry.
 */
#include "talk/dialogues/GenericGargoyleGuardConversationProcess.h"

namespace {

constexpr int DomeCollapsed = 189;

} // namespace

GenericGargoyleGuardConversationProcess::GenericGargoyleGuardConversationProcess(Item* item, Item* other,
                                                                                 std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GenericGargoyleGuardConversationProcess");
    init({Npc});
}

bool GenericGargoyleGuardConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        if (getFlag(DomeCollapsed)) {
            // Says nothing here, since state 4 brings its own line before passing on to 9.
            then(4);
        } else {
            says(Npc, "I see a wingless invader!");
            then(9);
        }
        return true;
    case 4:
        says(Npc, "The False Prophet has destroyed our city. Thou must die!");
        then(9);
        return true;
    case 100:
        says(Npc, "Death to the False Prophet!");
        then(9);
        return true;
    case 7:
        says(Npc, "Halt! Give thy name.");
        reply(12, "No one of consequence.");
        reply(13, "I am the Avatar, come to help.");
        offerChoices();
        return true;
    case 9:
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    // States without a case end the talk and still return true, so they count as handled.
    default:
        end();
        return true;
    }
}
