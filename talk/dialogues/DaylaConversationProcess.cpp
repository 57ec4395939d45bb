/*
 * Runs a ghost child's talk as a numbered state machine: step receives a state, speaks its lines,
 * then moves on with then, offers choices whose numbers are again states, or ends. States 1 and 2
 * are the ways in, and both branch on whether the doll has come up before. Small talk leads
 * through the bad night to state 12, which brings up the doll, and dollOrHelp then picks between
 * the hand-over and a plea for help. Flags carry that progress from one talk to the next.
 */
#include "talk/dialogues/DaylaConversationProcess.h"

namespace {

constexpr int AskedForDoll = 234;
constexpr int Promised = 400;
constexpr int DollReturned = 418;
constexpr int DollJournal = 612;
constexpr int TombJournal = 613;

constexpr const char* WhatsYourName = "What's your name?";
constexpr const char* NoTime = "Sorry, I have no time to help.";

} // namespace

DaylaConversationProcess::DaylaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("DaylaConversationProcess");
    init({Npc});
}

void DaylaConversationProcess::name()
{
    says(Npc, "I'm Dayla. I'm six and a half.");
}

void DaylaConversationProcess::seeThrough()
{
    addChoice(9, nullptr, "You can see through the other adults?");
}

void DaylaConversationProcess::badNight()
{
    addChoice(10, nullptr, "When was the bad night?");
}

// Adds the farewell and then shows the menu, so callers add their other choices first and call
// this last.
void DaylaConversationProcess::gotToGo()
{
    addChoice(8, nullptr, "I've got to go now.");
    offerChoices();
}

// Looks at the avatar's items anew on each call. An avatar who already carries the doll when state
// 12 brings it up goes straight to 13, with no promise needed.
void DaylaConversationProcess::dollOrHelp()
{
    then(hasItem(avatarRecord(), Doll, 0) ? 13 : 14);
}

bool DaylaConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    NPCRecord* dayla = getParticipant(0);
    switch (current) {
    case 1:
        then(getFlag(AskedForDoll) ? 7 : 6);
        return true;
    case 2:
        then(getFlag(AskedForDoll) ? 5 : 4);
        return true;
    case 4:
        saysUnstaged(Npc, "Hello.", true);
        end();
        return true;
    case 5:
        saysUnstaged(Npc, "Hi!", true);
        end();
        return true;
    case 6:
        says(Npc, "I can't see through you! Since the bad night only see-through people come up here.");
        addChoice(11, nullptr, WhatsYourName);
        badNight();
        seeThrough();
        gotToGo();
        return true;
    case 8:
        says(Npc, "Bye-bye!");
        end();
        return true;
    // States 11, 18, 19 and 20 tell the name and then rebuild the menu the player came from
    // without that question: 11 follows 6 and 17, 18 follows 10, 19 follows 14, and 20 follows 9.
    // A choice added to one of those menus must go into its partner too, or it vanishes once the
    // name is asked.
    case 11:
        name();
        badNight();
        seeThrough();
        gotToGo();
        return true;
    case 9:
        says(Npc, "The see-through people are the only ones not afraid of me.");
        says(Npc, "The bad people stole their things.");
        says(Npc, "They won't give them back to the tomb.");
        says(Npc, "So the see-through people can't rest.");
        journalOnce(TombJournal, "Dayla says the looters of Lakemere will not return the dead's things to the tomb.");
        addChoice(20, nullptr, WhatsYourName);
        badNight();
        addChoice(17, nullptr, "Other people are afraid of you?");
        gotToGo();
        return true;
    case 20:
        name();
        badNight();
        addChoice(17, nullptr, "Other people are afraid of you?");
        gotToGo();
        return true;
    case 17:
        says(Npc, "The bad people yelled and ran when I asked them to give back the things.");
        says(Npc, "Now I stay upstairs.");
        addChoice(11, nullptr, WhatsYourName);
        badNight();
        seeThrough();
        gotToGo();
        return true;
    case 10:
        says(Npc, "The night the grown-ups hurt each other and burned things.");
        says(Npc, "I hid under my bed and fell asleep.");
        says(Npc, "Since then I only wake up at night.");
        addChoice(18, nullptr, WhatsYourName);
        addChoice(12, nullptr, "I don't know why that is.");
        seeThrough();
        gotToGo();
        return true;
    case 18:
        name();
        addChoice(12, nullptr, "I don't know why that is.");
        seeThrough();
        gotToGo();
        return true;
    case 12:
        // Set as soon as the doll comes up, so a player who leaves without answering is still met
        // by 7, or by the warmer greeting in 5, next time.
        setFlag(AskedForDoll);
        says(Npc, "Do you know what?");
        says(0, "What?");
        says(Npc, "I can't find my doll in the dark. Will you help me?");
        journalOnce(DollJournal, "Dayla, a ghost child of Lakemere, cannot find her doll.");
        dollOrHelp();
        return true;
    case 7:
        says(Npc, "I still haven't found my doll.");
        dollOrHelp();
        return true;
    case 14:
        // A promise made in an earlier talk shortens the menu. Declining through 15 doesn't take
        // the promise back.
        if (getFlag(Promised)) {
            addChoice(16, nullptr, "I'm still looking for your doll.");
            addChoice(15, nullptr, NoTime);
        } else {
            addChoice(19, nullptr, WhatsYourName);
            addChoice(16, nullptr, "Sure, I'll help you find your doll.");
            seeThrough();
            addChoice(15, nullptr, NoTime);
        }
        gotToGo();
        return true;
    case 19:
        name();
        addChoice(16, nullptr, "Sure, I'll help you find your doll.");
        seeThrough();
        addChoice(15, nullptr, NoTime);
        gotToGo();
        return true;
    case 16:
        says(Npc, "Thank you!");
        setFlag(Promised);
        end();
        return true;
    case 15:
        says(Npc, "Then I'll look for my doll myself.");
        end();
        return true;
    case 13:
        says(0, "Can you guess what I have?");
        says(Npc, "What?");
        says(0, "Your doll!");
        handOverGestures(dayla);
        // The doll is taken from the avatar before it is given to Dayla, so it changes hands and
        // isn't doubled.
        takeItem(avatar, Doll, 0);
        giveItem(dayla, Doll, 0, 0);
        setFlag(DollReturned);
        says(Npc, "Thank you! I'm going to show my mother!");
        end();
        return true;
    default:
        return false;
    }
}
