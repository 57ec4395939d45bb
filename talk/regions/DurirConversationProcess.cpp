/*
 * Gives the revived Durir two talks, a reunion with his companions or a short send-off, and a
 * separate call to the avatar. Entry 1 picks the talk by place and story flag. The reunion ends in
 * a choice of three replies, each of which gets one answer and closes the talk.
 */
#include "talk/regions/DurirConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int SpiritualityCleansed = 222;
constexpr int AnswerGesture = 2;
constexpr int AnswerGestureTime = 500;

} // namespace

DurirConversationProcess::DurirConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("DurirConversationProcess");
    init({Npc});
}

bool DurirConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The whole && expression is the condition, so 8 needs both the area and the flag.
        // Standing in area 34 without flag 222 still gives the reunion at 4.
        then(isNpcInArea(getParticipant(0), GatheringArea) && getFlag(SpiritualityCleansed) ? 8 : 4);
        return true;
    case 2:
        if (getFlag(SpiritualityCleansed))
            sayLineUnstaged(getParticipant(0), "Avatar! Over here!");
        end();
        return true;
    case 4:
        says("Look at me, as good as new!");
        // Zizu and Duzaruz are not in the list given to init, so they are addressed by NPC number.
        ScriptedDialogue::says(Zizu, "New? Thou art older than ever, Durir.");
        says("Must I bear this even after coming back from the dead?");
        // The private says takes no gesture time and speaks only for Durir, so this line is built
        // and passed to say directly.
        say(makeLine(getNpcRecord(Duzaruz), "Some things never change, old friend.", -1, 0), AnswerGesture,
            AnswerGestureTime, 0, 1, 100);
        says("We are gathered again, all of us.");
        says("And it is thy doing, Avatar.");
        says("The land will heal.");
        says("Once the Usurper is beaten.");
        reply(5, "Let us drink to it another time.");
        reply(6, "I have always tried to be like thee.");
        reply(7, "Let us not grow too emotional.");
        offerChoices();
        return true;
    case 5:
        says("Another time, then. I shall hold thee to it.");
        end();
        return true;
    case 6:
        says("Then thou hast done better than I ever did.");
        end();
        return true;
    case 7:
        says("Emotional? Me? Never.");
        end();
        return true;
    case 8:
        says("Restoring the last shrine gave me my life back.");
        says("We must return by different paths.");
        says("Meet me at the ruler's castle; we shall plan against the Usurper.");
        end();
        return true;
    default:
        return false;
    }
}
