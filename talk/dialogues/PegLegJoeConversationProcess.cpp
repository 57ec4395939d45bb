/*
 * Drives a branching talk in which a numbered state speaks its lines and then ends, jumps on with
 * then(), or offers answers that name the next state. State 1 picks one of four greetings from the
 * story flags, and these lead to staff training, to news of the mayor's daughter or to the poor
 * fund. The staff level gates the training answers, while the gold carried decides what can be
 * paid. Journal entries, the staff level, maximum mana and one flag carry the results beyond the
 * talk.
 */
#include "talk/dialogues/PegLegJoeConversationProcess.h"

namespace peglegjoetalk {

constexpr int CompassionCleansed = 2;
constexpr int DrawnToGorvath = 12;
constexpr int DaughterSaved = 114;
constexpr int PostGorvath = 280;
constexpr int DonationMade = 423;
constexpr int TrainingJournal = 685;
constexpr int GoblinJournal = 686;
constexpr int KnightsJournal = 687;
constexpr int PayGesture = 54;
constexpr std::int32_t PayGestureDelay = 2000;

// These numbers serve both as answer ids and, apart from Goodbye, as case labels in step(). A new
// value must not match a bare number already used as a case there, such as 19 or 20, or the switch
// will not compile.
constexpr std::int32_t NotNow = 17;
constexpr std::int32_t Learn = 18;
constexpr std::int32_t Goodbye = 23;
constexpr std::int32_t Business = 24;
constexpr std::int32_t Donations = 25;
constexpr const char* AskDaughter = "Do you know anything about the mayor's daughter?";
constexpr const char* AskWhoCollects = "Who is collecting the donations?";
constexpr const char* AskBusiness = "What business?";
constexpr const char* SayGoodbye = "Goodbye, Joe.";
constexpr const char* AskTown = "How are things in Millbrook these days?";

} // namespace peglegjoetalk

PegLegJoeConversationProcess::PegLegJoeConversationProcess(Item* item, Item* other, std::int32_t a,
                                                           std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("PegLegJoeConversationProcess");
    // Joe has to stay first in this list, because step() and offerTraining() fetch him as
    // participant 0.
    init({Npc, Mayor});
}

bool PegLegJoeConversationProcess::untrained() const
{
    // Level 1 or higher counts as trained. That silences the training pitch, removes its answers
    // and lets state 16 end right after the praise.
    return getStaffLevel() < 1;
}

int PegLegJoeConversationProcess::gold() const
{
    return countItem(avatarRecord(), GoldType);
}

// Speaks the pitch only; the answers to it come from trainingGroup(). The staff level is not
// tested here, so the callers check untrained() first.
void PegLegJoeConversationProcess::offerTraining()
{
    NPCRecord* joe = getParticipant(0);
    sayVoiced(joe, "I could teach you to fight with the staff, if you like.");
    sayVoiced(joe, "It costs 250 gold, and every coin goes to the town's poor fund.");
}

void PegLegJoeConversationProcess::trainingGroup()
{
    // A trained avatar gets nothing added, which lets greetings 11 and 22 call this without a test
    // of their own. The method does not show the menu either: the caller must follow it with
    // offerChoices().
    if (!untrained())
        return;
    choices.addChoice(peglegjoetalk::NotNow).setChoiceLine(makeLine(avatarRecord(), "Not right now, thanks.", -1, 0));
    // With 249 gold the second answer is an apology that leads to the same state as a refusal;
    // with 250 it leads to the lesson. States 18 and 19 do not count the gold again, so the Learn
    // answer may only be offered from behind this test.
    if (gold() < TrainingPrice)
        choices.addChoice(peglegjoetalk::NotNow).setChoiceLine(makeLine(avatarRecord(), "I do not have quite enough gold.", -1, 0));
    else
        choices.addChoice(peglegjoetalk::Learn).setChoiceLine(makeLine(avatarRecord(), "Yes, I would like to learn from you.", -1, 0));
}

// The closing menu shared by states 21, 26, 28 and 29. Unlike trainingGroup() it shows the menu
// itself, so it must come last and the caller must not call offerChoices() again.
void PegLegJoeConversationProcess::donationOptions()
{
    addChoice(peglegjoetalk::Donations, nullptr, peglegjoetalk::AskWhoCollects);
    addChoice(peglegjoetalk::Business, nullptr, peglegjoetalk::AskBusiness);
    addChoice(peglegjoetalk::Goodbye, nullptr, peglegjoetalk::SayGoodbye);
    offerChoices();
}

bool PegLegJoeConversationProcess::step(std::int32_t current)
{
    NPCRecord* joe = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // While flag 2 is clear, flag 114 decides between the praise in 16 and the first meeting
        // in 13. Once flag 2 is set, flag 114 no longer counts and flag 12 decides between 22 and
        // 11.
        if (getFlag(peglegjoetalk::CompassionCleansed))
            then(getFlag(peglegjoetalk::DrawnToGorvath) ? 22 : 11);
        else
            then(getFlag(peglegjoetalk::DaughterSaved) ? 16 : 13);
        return true;
    case 13:
        sayVoiced(joe, "Well met, stranger! I heard you had come back. What can I do for you?");
        addChoice(15, nullptr, "Who are you?");
        addChoice(14, nullptr, peglegjoetalk::AskDaughter);
        addChoice(4, nullptr, "I need nothing. Farewell.");
        offerChoices();
        return true;
    case 14:
        sayVoiced(joe, "Goblins hold her in a house at the southeast corner of the town.");
        sayVoiced(joe, "I would help you, but a whole band of goblins is too much for a man with one leg.");
        // States 14 and 15 offer each other, so the player can pass through here several times in
        // one talk; hence the once-only form of the journal call.
        addJournalEntryOnce(peglegjoetalk::GoblinJournal,
                            makeUiLine("The mayor's daughter is held by goblins in a house in the southeast "
                                       "corner of Millbrook."),
                            false);
        addChoice(15, nullptr, "Who are you?");
        addChoice(4, nullptr, "Thanks for the information. Farewell.");
        offerChoices();
        return true;
    case 15:
        sayVoiced(joe, "They call me Peg Leg Joe. I was an adventurer, until a goblin took my leg.");
        addChoice(14, nullptr, peglegjoetalk::AskDaughter);
        addChoice(4, nullptr, "Nice to meet you. Farewell.");
        offerChoices();
        return true;
    case 16:
        sayVoiced(joe, "You dealt with those goblins! Well done!");
        // A trained avatar has to leave here: trainingGroup() would add nothing, and this state
        // has no other answers to show.
        if (!untrained()) {
            end();
            return true;
        }
        offerTraining();
        addJournalEntryOnce(peglegjoetalk::TrainingJournal,
                            makeUiLine("Peg Leg Joe of Millbrook can train me in the staff for 250 gold."), false);
        trainingGroup();
        offerChoices();
        return true;
    case 11:
        sayVoiced(joe, "Hail, friend!");
        if (untrained())
            offerTraining();
        addChoice(5, nullptr, "How are you, Peg Leg?");
        addChoice(7, nullptr, "Just passing through. Farewell.");
        trainingGroup();
        offerChoices();
        return true;
    case 22:
        sayVoiced(joe, "Good to see you again!");
        if (untrained())
            offerTraining();
        addChoice(21, nullptr, peglegjoetalk::AskTown);
        addChoice(peglegjoetalk::Goodbye, nullptr, peglegjoetalk::SayGoodbye);
        trainingGroup();
        offerChoices();
        return true;
    case 5:
        sayVoiced(joe, "Brilliantly, thank you!");
        addChoice(6, nullptr, "Why are you still in Millbrook?");
        addChoice(7, nullptr, "Be in good health. Farewell.");
        offerChoices();
        return true;
    case 6:
        sayVoiced(joe, "I have given myself to those who lost more than their legs.");
        sayVoiced(joe, "They lost their hearts, and the sympathy of everyone else.");
        sayVoiced(joe, "So I help them now.");
        sayVoiced(avatar, "Then I wish you well, Joe.");
        end();
        return true;
    case peglegjoetalk::NotNow:
        sayVoiced(joe, "Next time, perhaps.");
        // Without flag 280 a refusal closes the talk. With it the talk goes on to the news of the
        // town, which otherwise can be reached only from greeting 22.
        if (!getFlag(peglegjoetalk::PostGorvath)) {
            end();
            return true;
        }
        addChoice(21, nullptr, peglegjoetalk::AskTown);
        addChoice(peglegjoetalk::Goodbye, nullptr, peglegjoetalk::SayGoodbye);
        offerChoices();
        return true;
    case peglegjoetalk::Learn:
        // Dexterity is tested before any gold moves, so an avatar at level 0 is turned away in
        // state 20 without paying, while level 1 is enough for the lesson.
        then(getDexterityLevel(avatar) < 1 ? 20 : 19);
        return true;
    case 19:
        sayVoiced(joe, "That is 250 gold for the fund. Let us begin.");
        addGesture(avatar, peglegjoetalk::PayGesture, peglegjoetalk::PayGestureDelay);
        // Both calls use the same constant, so what leaves the avatar is what Joe receives. Keep
        // them paired if the price changes.
        removeItemQuantity(avatar, GoldType, TrainingPrice);
        giveItemQuantity(joe, GoldType, TrainingPrice);
        sayVoiced(joe, "Plant the staff, lean your weight on it and vault over your foe. Like this!");
        // The level is raised before state 30 fires the trigger, so whatever the trigger sets off
        // finds the lesson already counted.
        raiseStaffLevel();
        then(30);
        return true;
    case 30:
        triggerItem(joe, 1);
        end();
        return true;
    case 20:
        sayVoiced(joe, "I would train you, but you lack the dexterity for it. Come back later.");
        end();
        return true;
    case 100:
        sayVoiced(joe, "You learn quickly!");
        sayVoiced(avatar, "Thank you for the training. Goodbye.");
        end();
        return true;
    case 21:
        sayVoiced(joe, "Better and better: more travellers, more business, and more donations.");
        donationOptions();
        return true;
    case peglegjoetalk::Business:
        sayVoiced(joe, "I train fighters, and Hayley heals and sells her potions.");
        sayVoiced(joe, "Darevuzn knights came through on their way to Drakhollow, and Hayley patched them up.");
        sayVoiced(joe, "One of them died, poor soul.");
        addJournalEntryOnce(peglegjoetalk::KnightsJournal,
                            makeUiLine("Darevuzn knights bound for Drakhollow were nursed at Hayley's in "
                                       "Millbrook. Hayley knows more."),
                            false);
        addChoice(26, nullptr, "Why were these knights going to Drakhollow?");
        addChoice(peglegjoetalk::Donations, nullptr, peglegjoetalk::AskWhoCollects);
        addChoice(peglegjoetalk::Goodbye, nullptr, peglegjoetalk::SayGoodbye);
        offerChoices();
        return true;
    case 26:
        sayVoiced(joe, "Treasure, I would guess. Ask Hayley, she knows more.");
        donationOptions();
        return true;
    case peglegjoetalk::Donations:
        sayVoiced(joe, "I collect them myself. Would you give 20 gold to the poor fund?");
        addChoice(29, nullptr, "I would like to, but I have no money.");
        addChoice(28, nullptr, "Sure, Joe.");
        offerChoices();
        return true;
    case 28:
        // The answer that leads here is offered whatever the avatar carries, so the test belongs
        // in this state. With 19 gold nothing changes hands; with exactly 20 the gift goes through
        // and leaves him with none.
        if (gold() < Donation) {
            sayVoiced(avatar, "I do not have quite enough.");
            sayVoiced(joe, "Another time will do.");
        } else {
            sayVoiced(joe, "Thank you! That will buy bread for many.");
            removeItemQuantity(avatar, GoldType, Donation);
            giveItemQuantity(joe, GoldType, Donation);
            // The flag must be read before it is set below. Only the first gift adds a point of
            // maximum mana; later gifts still cost 20 gold but change nothing else, and setting
            // the flag first would remove the reward altogether.
            if (!getFlag(peglegjoetalk::DonationMade))
                adjustMaxMana(avatar, 1);
            setFlag(peglegjoetalk::DonationMade);
        }
        donationOptions();
        return true;
    case 29:
        // The avatar has just claimed to have no money, so a single coin makes it a lie and costs
        // a point of maximum mana. No flag limits this: the closing menu leads back to the
        // donation question, and the same lie costs another point.
        if (gold() > 0) {
            sayVoiced(joe, "Next time, perhaps.");
            adjustMaxMana(avatar, -1);
        } else {
            sayVoiced(joe, "Another time will do.");
        }
        donationOptions();
        return true;
    default:
        // The farewell answers 4, 7 and 23 have no case of their own and come out here as false,
        // without a reply from Joe.
        return false;
    }
}
