/*
 * Runs a fetch quest whose progress lives in two flags and in the avatar's inventory, not in this
 * object. State 1 reads them and picks one of four openings: the request, the return, the wait or
 * a last thanks. The request in 8 and the return in 7 are what move the quest on.
 */
#include "talk/dialogues/JoshuaConversationProcess.h"

namespace {

constexpr int JournalQuestReceived = 41;
constexpr int ReturnedJournal = 42;
constexpr int AvatarGesture = 125;
constexpr int JoshuaGesture = 126;
constexpr std::int32_t GestureDelay = 1000;

} // namespace

JoshuaConversationProcess::JoshuaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("JoshuaConversationProcess");
    init({Npc});
}

bool JoshuaConversationProcess::step(std::int32_t current)
{
    NPCRecord* joshua = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The quest flag is tested first, so an avatar who already holds the journal but was never
        // asked for it still starts with the request in 4.
        if (!getFlag(JournalQuestReceived))
            then(4);
        else if (getFlag(ReturnedJournal))
            then(9);
        else
            then(hasItem(avatar, Journal, 0) ? 7 : 10);
        return true;
    case 4:
        sayVoiced(joshua, "Thank you for saving my life!");
        addChoice(6, nullptr, "You are lucky that I came.");
        addChoice(5, nullptr, "No thanks are necessary.");
        offerChoices();
        return true;
    case 5:
        sayVoiced(joshua, "Generous indeed.");
        then(8);
        return true;
    case 6:
        sayVoiced(joshua, "Yes, I am. And I am sorry for my son's lies.");
        sayVoiced(joshua, "Perhaps this has taught the boy a lesson.");
        then(8);
        return true;
    case 8:
        sayVoiced(avatar, "Why did those ruffians attack you?");
        sayVoiced(joshua, "They stole my journal.");
        sayVoiced(joshua, "My research in it is dangerous in the hands of an evil mage. Please find it.");
        // The guard number is the same flag that state 1 tests, and no setFlag follows, so the
        // quest counts as received through this entry.
        addJournalEntryOnce(JournalQuestReceived,
                            makeUiLine("Ruffians stole the journal of Joshua, the sage of Vezereve. He asked me "
                                       "to find it."),
                            false);
        end();
        return true;
    case 7:
        sayVoiced(joshua, "You found my journal!");
        addGesture(avatar, AvatarGesture, GestureDelay);
        addGesture(joshua, JoshuaGesture, GestureDelay);
        takeItem(avatar, Journal, 0);
        giveItem(joshua, Journal, 0, 0);
        sayVoiced(joshua, "Take these two scrolls as my thanks.");
        // The avatar is now the one receiving, so it makes the gesture Joshua made when he took
        // the journal.
        addGesture(avatar, JoshuaGesture, GestureDelay);
        giveItem(avatar, FirstScroll, 0, 1);
        giveItem(avatar, SecondScroll, 0, 1);
        // Without this flag the next talk would find the journal gone from the avatar and open at
        // 10, asking for it again.
        setFlag(ReturnedJournal);
        end();
        return true;
    case 9:
        sayVoiced(joshua, "Thank you again, and good luck.");
        end();
        return true;
    case 10:
        sayVoiced(joshua, "Have you found my journal?");
        sayVoiced(avatar, "Not yet.");
        end();
        return true;
    default:
        return false;
    }
}
