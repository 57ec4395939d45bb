/*
 * Runs a small fetch quest whose progress lives in game flags, so each new talk finds its place
 * again. Entry 1 speaks no line itself: it reads the flags and the avatar's items and passes
 * control to the entry that fits. Reply numbers are the case numbers they lead to.
 */
#include "talk/dialogues/YastarConversationProcess.h"

namespace yastartalk {

constexpr int ValorCleansed = 123;
constexpr int BoneQuest = 447;
constexpr int BoneQuestDone = 448;

constexpr std::int32_t Leave = 4;

} // namespace yastartalk

YastarConversationProcess::YastarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("YastarConversationProcess");
    init({Npc});
}

// Needs all six items together: the three reagent types with 0 as last argument, and three bones
// of one type told apart by 8, 9 and 10. Two bones tagged 8 and 9 fail at 10. Nothing is taken
// here.
bool YastarConversationProcess::hasComponents()
{
    NPCRecord* avatar = avatarRecord();
    for (int type : Reagents) {
        if (!hasItem(avatar, type, 0))
            return false;
    }
    for (int tag : {8, 9, 10}) {
        if (!hasItem(avatar, Bone, tag))
            return false;
    }
    return true;
}

bool YastarConversationProcess::step(std::int32_t current)
{
    switch (current) {
    // The order sets the priority: ValorCleansed overrides the quest whatever its state, and items
    // are checked just while the quest is open.
    case 1:
        if (getFlag(yastartalk::ValorCleansed))
            then(12);
        else if (!getFlag(yastartalk::BoneQuest))
            then(8);
        else if (getFlag(yastartalk::BoneQuestDone))
            then(11);
        else
            then(hasComponents() ? 10 : 9);
        return true;
    case 8:
        says("I hear someone. Is it the Avatar?");
        // Leaving before entry 7 sets no flag, so the next talk starts again from this greeting.
        reply(yastartalk::Leave, "Sorry to disturb thee.");
        reply(6, "How dost thou know who I am?");
        offerChoices();
        return true;
    case 6:
        says("Thou art famous.");
        says("I am Yastar. I make bone armour, and I research magic.");
        addGesture(getParticipant(0), 500, 41);
        says("What dost thou need?");
        reply(yastartalk::Leave, "Farewell.");
        reply(5, "So thou canst make armour?");
        offerChoices();
        return true;
    case 5:
        says("I can, for a price. What dost thou need?");
        reply(yastartalk::Leave, "I need nothing.");
        reply(7, "I would like some bone armour.");
        offerChoices();
        return true;
    case 7:
        says("I will make it from components thou bringest.");
        says("The list lies on my table.");
        journal("Yastar's note lists the components for bone armour: three reagents and three bones.");
        setFlag(yastartalk::BoneQuest);
        end();
        return true;
    case 9:
        says("Hast thou gathered the components?");
        // The base name is spelled out because this class's own says hides the base overload that
        // takes a speaker number.
        ScriptedDialogue::says(0, "Not yet.");
        says("The list lies on my table.");
        end();
        return true;
    case 10:
        says("Take the bones along the stones to the pit.");
        says("Place them on the circle for the ritual.");
        ScriptedDialogue::says(0, "And thou?");
        says("I will watch from safety.");
        says("The reagents are my payment.");
        ScriptedDialogue::says(0, "Very well.");
        say(makeLine(avatarRecord(), "Farewell, then.", -1, 0), -1, 1000, 0, 1, 100);
        setFlag(yastartalk::BoneQuestDone);
        // These are the types in Reagents, so a change to one list must be made in the other. The
        // bones stay with the avatar for the ritual. BoneQuestDone, set just above, keeps a later
        // talk from taking payment twice.
        for (int type : {2197, 2198, 2195})
            removeItemQuantity(avatarRecord(), type, 1);
        then(13);
        return true;
    // Reached from entry 10 alone, so the trigger fires once the quest has been marked done.
    case 13:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 11:
        says("I hope thou likest the armour.");
        end();
        return true;
    case 12:
        says("Thanks to thee the undead are gone, and I can gather my own reagents.");
        says("I will study the undead.");
        end();
        return true;
    case yastartalk::Leave:
        end();
        return true;
    default:
        return false;
    }
}
