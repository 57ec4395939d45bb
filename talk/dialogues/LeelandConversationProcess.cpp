/*
 * Plays a boy's repeated cries for help, one numbered step per call of step(). The entries 100 to
 * 103 pass straight on to the first spoken step of their stage, while step 1 gives a short line
 * that depends on how far the story has gone. Two flags carry that progress: step 13 sets
 * SecondPlea, step 18 sets ThirdPlea, and steps 1 and 101 read them back. The branches of a plea
 * meet in step 24 and the excuse menus leave through step 28, so the trigger codes are each sent
 * from a single place.
 */
#include "talk/dialogues/LeelandConversationProcess.h"

#include <initializer_list>
#include <utility>

namespace {

// Each flag is set as its plea opens, before any choice is shown, so the stage counts as reached
// even if the avatar refuses to help.
constexpr int ThirdPlea = 43;
constexpr int SecondPlea = 44;
// The first two entries are written only if the avatar hears the plea out, in steps 8 and 17. The
// third is written as soon as step 18 opens.
constexpr int FirstPleaJournal = 665;
constexpr int SecondPleaJournal = 666;
constexpr int ThirdPleaJournal = 667;

constexpr std::int32_t Plea = 24;
constexpr std::int32_t Excuse = 28;
constexpr std::int32_t MixedUp = 27;
constexpr std::int32_t Sorry = 26;
constexpr std::int32_t Believe = 20;
constexpr const char* AskMixedUp = "What do you mean, mixed up?";
constexpr const char* AskSorry = "You are sorry, huh?";
constexpr const char* GottaGo = "I have got to go.";
constexpr const char* OhAlright = "Oh, all right. But it had better be true.";

} // namespace

LeelandConversationProcess::LeelandConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("LeelandConversationProcess");
    init({Npc});
}

bool LeelandConversationProcess::step(std::int32_t current)
{
    NPCRecord* leeland = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // The excuse topics in shown order, then the leave.
    const auto excuses = [this](std::initializer_list<std::pair<std::int32_t, const char*>> topics) {
        // The loop adds the topics front to back, so the order in the braces is the order on
        // screen. The list needs to live only for the duration of the call.
        for (const auto& [next, text] : topics)
            addChoice(next, nullptr, text);
        // Steps 26, 27, 29 and 30 otherwise lead only to one another, so this shared choice is
        // what lets the avatar out of the excuses.
        addChoice(Excuse, nullptr, GottaGo);
        offerChoices();
    };
    switch (current) {
    case 1:
        // Two flags give three outcomes: a cry for help before the second plea, an apology after
        // the third, and between the two neither branch matches, so the step ends without a word.
        if (!getFlag(SecondPlea))
            sayVoiced(leeland, "Please, stranger, help me!");
        else if (getFlag(ThirdPlea))
            sayVoiced(leeland, "I am sorry I lied to you.");
        end();
        return true;
    case 100:
        then(4);
        return true;
    case 4:
        sayVoiced(leeland, "Help! Please, somebody help!");
        addChoice(6, nullptr, "What is it, boy?");
        addChoice(5, nullptr, "Who are you, boy?");
        // This refusal ends the talk in step 23 without trigger code 2. The refusals in steps 9,
        // 16 and 22 differ, as they pass through step 24 and do send it.
        addChoice(23, nullptr, "I do not have time.");
        offerChoices();
        return true;
    case 5:
        sayVoiced(leeland, "I am Leeland, the sage's son.");
        then(7);
        return true;
    case 6:
        then(7);
        return true;
    case 7:
        sayVoiced(leeland, "Thieves are attacking my father!");
        addChoice(8, nullptr, "Where is your father?");
        addChoice(9, nullptr, "My mission is to save Esterwold, not one man.");
        offerChoices();
        return true;
    case 8:
        sayVoiced(leeland, "At home, in Vezereve!");
        sayVoiced(leeland, "Please help him!");
        // Choosing step 9 instead of this one reaches step 24 with no journal entry for the first
        // plea.
        addJournalEntryOnce(FirstPleaJournal,
                            makeUiLine("Leeland, the son of the sage Joshua, begged me to save his father from "
                                       "thieves at their home in Vezereve."),
                            false);
        then(Plea);
        return true;
    case 9:
    case 16:
    case Believe:
    case 22:
        // Believing him in step 20 and turning him away in 9, 16 or 22 come to the same result,
        // because the trigger is sent either way.
        then(Plea);
        return true;
    case Plea:
        triggerItem(leeland, 2);
        end();
        return true;
    case 23:
        end();
        return true;
    case 101:
        // The later flag has to be tested first. Once both are set, asking about SecondPlea first
        // would choose step 11 and step 10 would not be reached.
        if (getFlag(ThirdPlea))
            then(10);
        else
            then(getFlag(SecondPlea) ? 11 : 12);
        return true;
    case 10:
        sayVoiced(leeland, "My father will die, and it is all my fault.");
        sayVoiced(leeland, "Nobody believes a liar.");
        end();
        return true;
    case 12:
        sayVoiced(leeland, "Oh, hello.");
        sayVoiced(avatar, "I know you. You are the sage's son.");
        sayVoiced(leeland, "My father... he was taken to the healer.");
        sayVoiced(avatar, "Was he, now?");
        sayVoiced(leeland, "Yes! Really!");
        sayVoiced(avatar, "I will be going. Behave yourself.");
        // This scene offers no choices, so it goes to step 28 itself in order to send the same
        // code 3 as the excuse menus.
        then(Excuse);
        return true;
    case 11:
        sayVoiced(leeland, "Oh, hello.");
        sayVoiced(avatar, "You again.");
        sayVoiced(leeland, "I am sorry. I got mixed up.");
        excuses({{MixedUp, AskMixedUp}, {Sorry, AskSorry}});
        return true;
    case Sorry:
        sayVoiced(leeland, "Honest! I was scared after what happened to my father.");
        // Step 30 is offered only here and step 29 only in step 27, while 26 and 27 keep
        // returning. A talk can run 11, 26, 30, 27, 29 and back to 26 for as long as the avatar
        // keeps asking.
        excuses({{30, "I have not seen your dad yet."}, {MixedUp, AskMixedUp}});
        return true;
    case MixedUp:
        sayVoiced(leeland, "I thought those men were bad men hurting my mother, but I was wrong.");
        excuses({{29, "So you sent me on a wild goose chase."}, {Sorry, AskSorry}});
        return true;
    case 29:
        sayVoiced(leeland, "I did not mean to! Please do not be mad.");
        excuses({{MixedUp, AskMixedUp}, {Sorry, AskSorry}});
        return true;
    case 30:
        sayVoiced(leeland, "He is around, and getting better. I will not get mixed up again.");
        excuses({{MixedUp, AskMixedUp}, {Sorry, AskSorry}});
        return true;
    case Excuse:
        then(25);
        return true;
    case 25:
        triggerItem(leeland, 3);
        end();
        return true;
    case 102:
        then(13);
        return true;
    case 13:
        // From here on entry 101 plays step 11 instead of step 12, and step 1 drops its cry for
        // help.
        setFlag(SecondPlea);
        sayVoiced(leeland, "Please help!");
        addChoice(15, nullptr, "What is it now, boy?");
        addChoice(14, nullptr, "I do not know if I should believe you.");
        offerChoices();
        return true;
    case 14:
        sayVoiced(leeland, "I am telling the truth!");
        sayVoiced(leeland, "I am scared.");
        addChoice(17, nullptr, "What are you afraid of?");
        // Step 16 goes directly to step 24, bypassing step 17 and with it the second journal
        // entry.
        addChoice(16, nullptr, "I do not believe you. Be off.");
        offerChoices();
        return true;
    case 15:
        then(17);
        return true;
    case 17:
        sayVoiced(leeland, "Bad men are attacking my mother!");
        sayVoiced(leeland, "At our home!");
        addJournalEntryOnce(SecondPleaJournal,
                            makeUiLine("Leeland begged me again, this time for his mother."), false);
        then(Plea);
        return true;
    case 103:
        then(18);
        return true;
    case 18:
        // This moves entry 101 on to step 10, where he despairs, and step 1 on to its apology.
        setFlag(ThirdPlea);
        sayVoiced(leeland, "My daddy is badly hurt!");
        addJournalEntryOnce(ThirdPleaJournal,
                            makeUiLine("Leeland says his father is badly hurt. Is it true this time?"), false);
        // No choice here leads straight out: 19 and 21 each ask once more, and all answers end up
        // in step 24.
        addChoice(21, nullptr, "I will not be fooled again.");
        addChoice(19, nullptr, "How am I supposed to believe you?");
        addChoice(Believe, nullptr, OhAlright);
        offerChoices();
        return true;
    case 19:
        sayVoiced(leeland, "I swear it is true!");
        addChoice(Believe, nullptr, OhAlright);
        addChoice(22, nullptr, "No. Take your lies elsewhere.");
        offerChoices();
        return true;
    case 21:
        sayVoiced(leeland, "Please, you have to believe me!");
        addChoice(Believe, nullptr, OhAlright);
        addChoice(22, nullptr, "Leave me be. Farewell.");
        offerChoices();
        return true;
    default:
        return false;
    }
}
