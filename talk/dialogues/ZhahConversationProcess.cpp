/*
 * Stages three lines of accusation at entry 2, then moves to entry 4, which makes her the avatar's
 * enemy and ends the talk.
 */
#include "talk/dialogues/ZhahConversationProcess.h"

namespace {

constexpr float KeptDistance = 400.0f;
constexpr std::int32_t TurnToListener = 1;

} // namespace

ZhahConversationProcess::ZhahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ZhahConversationProcess");
    init({Npc});
}

bool ZhahConversationProcess::step(std::int32_t current)
{
    minCameraDistance = KeptDistance;
    switch (current) {
    case 2:
        for (const char* text : {"The False Prophet has come at last, to destroy what remains of my race.",
                                 "Do not kill me: to kill me is to kill the gargoyle people.",
                                 "Only the sacrifice of the False Prophet can avert the prophecy."}) {
            says(Npc, text);
            // The camera may be null, so it is checked after each line. Clearing with the inverted
            // mask drops just this bit: flags of 5 become 4, and the other shot settings survive.
            if (CameraBlock* camera = getFirstLineCamera())
                camera->shotFlags &= ~TurnToListener;
        }
        then(4);
        return true;
    case 4:
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    // Unlike a plain refusal with false, an unknown entry closes the talk and counts as handled.
    default:
        end();
        return true;
    }
}
