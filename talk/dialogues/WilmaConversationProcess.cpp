/*
 * Plays a short talk chosen by where Wilma is and by two flags. Step 1 sorts the cases: in the
 * camp she calls for help or, with Tristan dead, tells her story in 4; elsewhere she gives her
 * thanks in 5 or 6. Step 7 answers the questions of 6 and sets the flag that leads to 5 the next
 * time.
 */
#include "talk/dialogues/WilmaConversationProcess.h"

namespace {

constexpr int TristanDead = 174;
constexpr int BarnySaved = 116;
// Guards the journal note of step 4; no branch reads it.
constexpr int LakeJournal = 688;
// Steps 4 and 7 share these two lines, so the clue is worded alike on both paths.
constexpr const char* Lake = "I heard them talk of something hidden in a lake.";
constexpr const char* Telescope = "Their leader kept watch through a telescope and wrote everything in his journal.";

} // namespace

WilmaConversationProcess::WilmaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("WilmaConversationProcess");
    init({Npc});
}

bool WilmaConversationProcess::step(std::int32_t current)
{
    NPCRecord* wilma = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The place is tested first, so outside the camp TristanDead is not looked at and
        // BarnySaved alone decides.
        if (!isNpcInArea(wilma, BrigandCamp)) {
            then(getFlag(BarnySaved) ? 5 : 6);
        } else if (getFlag(TristanDead)) {
            then(4);
        } else {
            sayVoiced(wilma, "Help! Somebody, please help me!");
            end();
        }
        return true;
    case 4:
        sayVoiced(wilma, "The brigands burned our farm and killed my husband.");
        sayVoiced(wilma, "They dragged me off and left my boy in the flames.");
        // The clue and its journal note depend on the boy's rescue. Without it she only tells
        // where the farm lies and sets off to look for him.
        if (getFlag(BarnySaved)) {
            sayVoiced(avatar, "Your son was rescued. He is safe at home.");
            sayVoiced(wilma, "Oh, thank you! Thank you!");
            sayVoiced(avatar, "Why did the brigands attack you?");
            sayVoiced(wilma, Lake);
            sayVoiced(wilma, Telescope);
            sayVoiced(wilma, "Thank you again. Now I must go home and look after my son.");
            addJournalEntryOnce(LakeJournal,
                                makeUiLine("I found Barny's mother. She overheard the brigands speak of something "
                                           "hidden in a lake; their leader watched through a telescope and kept a "
                                           "journal."),
                                false);
        } else {
            sayVoiced(avatar, "Where is your farm?");
            sayVoiced(wilma, "Back along the road toward Millbrook.");
            sayVoiced(wilma, "I will rest a while, and then go and see what became of my son.");
        }
        end();
        return true;
    case 5:
        sayVoiced(wilma, "Thank you for helping Barny and me. We are building the farm up again. Farewell!");
        end();
        return true;
    case 6:
        sayVoiced(wilma, "Thank you again for saving me. After that I went and saved my son myself.");
        // Both questions get the same answer in 7. The goodbye points to 8, which has no case, so
        // step returns false for it.
        addChoice(7, nullptr, "Who were the brigands?");
        addChoice(7, nullptr, "Why did they attack your home?");
        addChoice(8, nullptr, "Good to hear. Goodbye.");
        offerChoices();
        return true;
    case 7:
        sayVoiced(wilma, Lake);
        sayVoiced(wilma, Telescope);
        sayVoiced(wilma, "I owe you my life.");
        // She has just said that she saved her son herself, and the flag records it. Outside the
        // camp step 1 now chooses 5, so these questions are not offered again.
        setFlag(BarnySaved);
        end();
        return true;
    default:
        return false;
    }
}
