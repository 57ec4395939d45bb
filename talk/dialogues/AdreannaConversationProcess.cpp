/*
 * Plays the talk with Adreanna as a state machine: step speaks the lines of one state, then names
 * the next with then, offers replies that carry their target states, or ends the talk. State 1
 * picks the opening from the story flags; state 100 is a separate short greeting. The flags carry
 * progress between talks: state 17 sets QuestReceived, the trade in state 21 sets GaveJournal, and
 * QuestComplete is only read here. One full course is 1, 5, 7, 12, 14, 16, 17 in the first talk
 * and 1, 23, 21 in a later one.
 */
#include "talk/dialogues/AdreannaConversationProcess.h"

namespace {

constexpr int FirstTalk = 225;
constexpr int QuestReceived = 226;
constexpr int QuestComplete = 227;
constexpr int KnowsAvatar = 228;
constexpr int GaveJournal = 229;
// This number and the next are passed to journalOnce, for entries whose states can be visited
// repeatedly.
constexpr int JournalDragon = 512;
constexpr int JournalEggshell = 513;
constexpr int GiveTime = 10250;

constexpr const char* HaveToGo = "I have to go.";
constexpr const char* WhereDragon = "Where is the dragon?";
constexpr const char* WhatHappened = "What happened to thy party?";

} // namespace

AdreannaConversationProcess::AdreannaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("AdreannaConversationProcess");
    // Makes her participant 0, which trade and state 27 rely on.
    init({Npc});
}

// Runs from state 21 only, after state 23 has found a journal on the avatar. Both goods pass
// through her belongings: the journal is added to them, and the eggshell piece is taken from them
// before the avatar is given one.
void AdreannaConversationProcess::trade()
{
    NPCRecord* avatar = avatarRecord();
    NPCRecord* self = getParticipant(0);
    // Any journal of his is shown; only the one of its tag is taken.
    takeItem(avatar, Journal, JournalTag);
    giveItem(self, Journal, JournalTag, 1);
    says("The journal shows that Darim died by the dragon.", 126);
    addGesture(avatar, 125, 0);
    says("Now we may rest together, once the dragon is dead.");
    says("Take this piece of the magic eggshell, with my thanks.", 125);
    addGesture(avatar, 126, 0);
    addGesture(self, 13, GiveTime);
    takeItem(self, Eggshell, EggshellTag);
    giveItem(avatar, Eggshell, EggshellTag, 1);
    // Closes the trade for good: from now on state 1 leads to 22 or ends at once, so 23, and with
    // it 21, is not reached again.
    setFlag(GaveJournal);
    journal("Darim's journal confirmed his death; Adreanna gave me a piece of the eggshell.");
}

bool AdreannaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Without QuestReceived the opening is 5, even on a later visit. With it, GaveJournal
        // decides: unset leads to 23, set leads to 22, or to an end without a word once
        // QuestComplete is set too.
        if (!getFlag(QuestReceived)) {
            then(5);
        } else if (getFlag(GaveJournal)) {
            if (getFlag(QuestComplete))
                end();
            else
                then(22);
        } else {
            then(23);
        }
        return true;
    case 100:
        // The farewell needs both flags: with the quest complete but no earlier talk through state
        // 5, she still greets a stranger and state 27 is not reached.
        if (getFlag(FirstTalk) && getFlag(QuestComplete)) {
            says("Thank thee. The spirits are free to leave. Farewell.");
            then(27);
            return true;
        }
        if (getFlag(FirstTalk))
            saysUnstaged(Npc, "Hello again.", true);
        else
            saysUnstaged(Npc, "How good to see another person.", true);
        end();
        return true;
    case 27:
        // This is a state of its own, so the trigger comes a step later than the farewell.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 5:
        // Set on entry, before any reply is picked, so even a talk left at once changes the
        // greeting of state 100.
        setFlag(FirstTalk);
        says("Thou hast escaped the dragon so far, unlike my comrades.");
        reply(6, WhereDragon);
        reply(7, WhatHappened);
        reply(8, "What is thy name?");
        offerChoices();
        return true;
    case 6:
        says("The dragon rests in a cave north of the lava pit, behind a wall of fire.");
        says("The pieces of the eggshell open the way.");
        // States 6 and 7 offer each other, so one talk can pass here several times.
        journalOnce(JournalDragon, "The dragon rests north of the lava pit behind a wall of fire.");
        reply(11, HaveToGo);
        reply(7, WhatHappened);
        reply(28, "What eggshell?");
        offerChoices();
        return true;
    case 28:
        says("The eggshell of Zeroriri's firstborn.");
        says("The cult made the barrier with it.");
        says("It was broken into five pieces, spread through the dungeon.");
        says("Placed on the right stones in the lava pit, they destroy the barrier.");
        journalOnce(JournalEggshell, "Five pieces of the eggshell, placed on stones in the lava pit, destroy the "
                                     "barrier.");
        reply(11, HaveToGo);
        reply(7, WhatHappened);
        offerChoices();
        return true;
    case 7:
        says("All were killed, but I have not found my husband Darim among the spirits.");
        says("We came years ago to kill the dragon that raided our town.");
        says("We chose to fight rather than submit.");
        reply(11, HaveToGo);
        reply(6, WhereDragon);
        // The only way to her request: 12 leads to 14, directly or through 13, and 14 leads to 16.
        reply(12, "Who wanted to submit?");
        offerChoices();
        return true;
    case 8:
        says("I am Adreanna, of the village of Dawn. Who art thou?");
        reply(9, "I am the Avatar.");
        reply(10, "A friend.");
        offerChoices();
        return true;
    case 9:
    case 10:
        // Both answers share the lines below, but only 9 sets KnowsAvatar, which chooses the
        // wording in state 18.
        if (current == 9) {
            says("I never hoped to meet the Avatar.");
            setFlag(KnowsAvatar);
        }
        says("Perhaps thou canst free me and my companions.");
        says("Our souls are bound until the dragon is slain.");
        reply(11, HaveToGo);
        reply(6, WhereDragon);
        reply(7, WhatHappened);
        offerChoices();
        return true;
    case 12:
        says("Xarnthal believed worship would spare and protect us.");
        says("The town split.");
        says("We might have won but for his meddling.");
        reply(11, HaveToGo);
        reply(13, "The town tore itself apart?");
        reply(14, "How did he meddle?");
        offerChoices();
        return true;
    case 13:
        says("The cult and the fighters turned on each other.");
        reply(11, HaveToGo);
        reply(14, "How did he meddle?");
        offerChoices();
        return true;
    case 14:
        says("Xarnthal told the dragon our plan.");
        says("His cult helped her bind the dead to the dungeon until she dies.");
        says("Thou seemest brave enough to help.");
        reply(15, "I have no time for this.");
        reply(16, "How may I help?");
        offerChoices();
        return true;
    case 11:
    case 15:
        // Leaving here does not set QuestReceived, so the next talk opens with 5 again.
        end();
        return true;
    case 16:
        says("Slay the dragon to free our souls.");
        says("And bring me proof of my husband's fate.");
        says("I fear he is dead.");
        says("Wilt thou do it?");
        // Neither reply declines for good: 18 asks once more, and both of its replies go on to 17.
        reply(18, "I am too busy.");
        reply(17, "Yes.");
        offerChoices();
        return true;
    case 18:
        says("Please reconsider.");
        says("We must rest, and I must know.");
        says(getFlag(KnowsAvatar) ? "Please, Avatar." : "Please, friend.");
        reply(19, "I am too busy, but I will bring Darim's journal if I find it.");
        reply(20, "Thou art right. I will help.");
        offerChoices();
        return true;
    case 19:
    case 20:
        then(17);
        return true;
    case 17:
        // With this flag set, state 1 no longer leads towards 17, so the plain journal call below
        // is not repeated by later talks.
        setFlag(QuestReceived);
        journal("Adreanna asked me for proof of her husband Darim's fate.");
        says("Bless thee. Beware of the dragon.");
        end();
        return true;
    case 23:
        says("The dragon still lives.");
        says("Hast thou news of my husband?");
        // Checked afresh in each talk: without a journal, 24 changes no flag, and the next talk
        // comes back to 23.
        if (hasItem(avatarRecord(), Journal, 0)) {
            avatarSays("I found his journal.");
            then(21);
        } else {
            avatarSays("Not yet.");
            then(24);
        }
        return true;
    case 24:
        says("Please do not give up the search.");
        end();
        return true;
    case 21:
        trade();
        end();
        return true;
    case 22:
        says("Thank thee for the news. I long to join Darim.");
        end();
        return true;
    default:
        // False tells the caller that the number has no state here.
        return false;
    }
}
