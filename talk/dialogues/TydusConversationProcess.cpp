/*
 * Runs a long bargaining talk: he asks for a staff, sends the avatar to one cave and then another,
 * and finally trades access to the Rozavud for his heartstone. States 1 and 100 choose where to
 * enter from story flags and from whether the avatar carries the stone. The early questions all
 * drift towards the offer in state 26, the quest goes through 27 and the cave states, and state 5
 * opens the trade, which closes through 45 or 47. Journal entries and flags carry the progress
 * from one talk to the next.
 */
#include "talk/dialogues/TydusConversationProcess.h"

namespace {

constexpr int AfterStatueCave = 38;
constexpr int StaffQuestReceived = 39;
constexpr int FirstTydusConvo = 40;
constexpr int BatistaDissedTydus = 71;
constexpr int TydusDissedBatista = 72;
constexpr int RozavudRevealed = 176;
constexpr int StatueCaveJournal = 675;
constexpr int RubyCaveJournal = 676;
constexpr int AvatarGesture = 125;
constexpr int TydusGesture = 126;
constexpr std::int32_t GestureDelay = 1000;

// State numbers, which are separate from the flag numbers above even where they coincide: 39 is
// both the WhatOracle state and the StaffQuestReceived flag, and 38 and 40 also occur in both
// roles.
constexpr std::int32_t FindRozavud = 25;
constexpr std::int32_t WhatOracle = 39;
constexpr std::int32_t Duncan = 24;
constexpr std::int32_t BatistaTold = 32;
constexpr std::int32_t Going = 31;
constexpr std::int32_t Lovers = 34;
constexpr std::int32_t WhereStaff = 15;
constexpr std::int32_t Farewell = 18;
constexpr std::int32_t Heart = 6;
constexpr std::int32_t OnlyAfter = 9;
constexpr std::int32_t Reveal = 46;
// Texts repeated in several lists of choices, kept together so that the same question reads the
// same wherever it is offered.
constexpr const char* AskRozavud = "How does one find the Rozavud?";
constexpr const char* AskOracle = "What is the Oracle?";
constexpr const char* AskDuncan = "Did you set Duncan against me?";
constexpr const char* AskBatista = "So you are Tydus. Batista told me about you.";
constexpr const char* MustGo = "I must be going.";
constexpr const char* AskLovers = "Batista said you were lovers.";
constexpr const char* AskWhereStaff = "Where will I find the staff?";
constexpr const char* AskOnlyAfter = "Only after you reveal the Rozavud.";

} // namespace

TydusConversationProcess::TydusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("TydusConversationProcess");
    init({Npc});
}

// Shared by states 8 and 45. It does not test for the stone itself: both states are reached
// through state 5, which is entered only after hasItem has found it on the avatar.
void TydusConversationProcess::heartstoneExchange()
{
    NPCRecord* avatar = avatarRecord();
    NPCRecord* tydus = getParticipant(0);
    addGesture(avatar, AvatarGesture, GestureDelay);
    addGesture(tydus, TydusGesture, GestureDelay);
    takeItem(avatar, Heartstone, 0);
    giveItem(tydus, Heartstone, 0, 0);
}

// The same denial serves states 24 and 43, which differ only in the choices that follow it.
void TydusConversationProcess::denyDuncan()
{
    NPCRecord* tydus = getParticipant(0);
    sayVoiced(tydus, "Of course not! Duncan misunderstood me.");
    sayVoiced(tydus, "A simple misunderstanding about a dagger, nothing more.");
}

bool TydusConversationProcess::step(std::int32_t current)
{
    NPCRecord* tydus = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Read afresh at each step; it decides whether the player can bring up what Batista said.
    const bool batistaSpoke = getFlag(BatistaDissedTydus);
    switch (current) {
    case 1:
        // The tests run from the latest stage back to the first. Carrying the stone comes before
        // everything, so an avatar who found it without ever meeting him still starts at state 5.
        // After the trade the stone is gone and the revealed flag gives the thanks instead.
        if (hasItem(avatar, Heartstone, 0)) {
            then(5);
        } else if (getFlag(RozavudRevealed)) {
            sayVoiced(tydus, "Thank you for returning my heartstone. You are a man of honesty.");
            end();
        } else if (getFlag(AfterStatueCave)) {
            then(11);
        } else if (getFlag(StaffQuestReceived)) {
            then(4);
        } else {
            // Someone who has met him but has not taken the quest skips the introduction and hears
            // the offer again in state 26.
            then(getFlag(FirstTydusConvo) ? 26 : 19);
        }
        return true;
    case 100:
        // Here the quest comes before the stone, the reverse of state 1: while the staff is still
        // sought and the first cave is not done, he asks for it even if the avatar carries the
        // heartstone. With neither condition met he stays silent.
        if (getFlag(StaffQuestReceived) && !getFlag(AfterStatueCave))
            then(4);
        else if (hasItem(avatar, Heartstone, 0))
            then(5);
        else
            end();
        return true;
    case 19:
        // Set before the choices, so leaving at once still counts as having met him.
        setFlag(FirstTydusConvo);
        sayVoiced(tydus, "I have been expecting you.");
        addChoice(20, nullptr, "Who are you?");
        addChoice(21, nullptr, "Why were you expecting me?");
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case 20:
        sayVoiced(tydus, "I am Tydus, caretaker of the Rozavud.");
        then(23);
        return true;
    case 21:
        sayVoiced(tydus, "I am Tydus, caretaker of the Rozavud.");
        sayVoiced(tydus, "By consulting the Oracle, I know my tomorrows.");
        then(23);
        return true;
    // Common list of questions for both ways of introducing himself, states 20 and 21.
    case 23:
        addChoice(FindRozavud, nullptr, AskRozavud);
        addChoice(WhatOracle, nullptr, AskOracle);
        addChoice(Duncan, nullptr, AskDuncan);
        if (batistaSpoke)
            addChoice(BatistaTold, nullptr, AskBatista);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    // Offers the list of state 23 again without the question just answered.
    case WhatOracle:
        sayVoiced(tydus, "The Oracle is a powerful book that answers every question.");
        sayVoiced(tydus, "Only I may consult it.");
        addChoice(FindRozavud, nullptr, AskRozavud);
        addChoice(Duncan, nullptr, AskDuncan);
        if (batistaSpoke)
            addChoice(BatistaTold, nullptr, AskBatista);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case Duncan:
        denyDuncan();
        addChoice(FindRozavud, nullptr, AskRozavud);
        addChoice(WhatOracle, nullptr, AskOracle);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case BatistaTold:
        sayVoiced(tydus, "Do not believe that lying witch!");
        addChoice(Lovers, nullptr, AskLovers);
        addChoice(FindRozavud, nullptr, AskRozavud);
        // The Duncan question leads to 43 here and not to 24, so that after the denial the player
        // can still ask about the lovers.
        addChoice(43, nullptr, AskDuncan);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case 43:
        denyDuncan();
        addChoice(Lovers, nullptr, AskLovers);
        addChoice(FindRozavud, nullptr, AskRozavud);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case Lovers:
        sayVoiced(tydus, "That woman! That impossible woman!");
        sayVoiced(tydus, "She will pay for her tongue one day.");
        addChoice(FindRozavud, nullptr, AskRozavud);
        // In this branch the same question gets a different answer: state 17 admits a promise
        // about the dagger where denyDuncan() speaks of a misunderstanding.
        addChoice(17, nullptr, AskDuncan);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case 17:
        sayVoiced(tydus, "Duncan is easily confused.");
        sayVoiced(tydus, "I only promised to help him find his heirloom dagger.");
        sayVoiced(tydus, batistaSpoke ? "This city is full of deceitful people."
                                      : "This city is full of deceitful people. Batista, for one.");
        addChoice(FindRozavud, nullptr, AskRozavud);
        if (!batistaSpoke)
            addChoice(33, nullptr, "Who is Batista?");
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case 33:
        sayVoiced(tydus, "Batista is a mage. She was my friend once, before she grew too ambitious.");
        setFlag(TydusDissedBatista);
        addChoice(FindRozavud, nullptr, AskRozavud);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    // Only a step towards state 26: the question leads into the offer that a returning visitor
    // hears from state 1.
    case FindRozavud:
        then(26);
        return true;
    case 26:
        sayVoiced(tydus, "I know you seek the mantra of honesty from the Oracle.");
        sayVoiced(tydus, "It will not give it to you.");
        sayVoiced(tydus, "But I could grant you access, for a small task as my fee.");
        then(30);
        return true;
    // The choices stand apart from the speech of state 26, so the offer is made first and the
    // answers follow as their own step.
    case 30:
        addChoice(28, nullptr, "Is the Oracle not open to everyone?");
        addChoice(27, nullptr, "What is your fee?");
        addChoice(29, nullptr, "Farewell.");
        offerChoices();
        return true;
    // Returns to the same choices minus the question about the Oracle, which leaves the fee or a
    // farewell.
    case 28:
        sayVoiced(tydus, "I alone can confer with the Oracle.");
        addChoice(27, nullptr, "What is your fee?");
        addChoice(29, nullptr, "Farewell.");
        offerChoices();
        return true;
    case 27:
        sayVoiced(tydus, "Bring me the staff of wisdom, and I will reveal the Rozavud and the Oracle to you.");
        // The id is the StaffQuestReceived flag that states 1 and 100 test, so this entry is what
        // ties the accepted task to later talks. The Once form matters because the fee can be
        // asked about again in another talk.
        addJournalEntryOnce(StaffQuestReceived,
                            makeUiLine("Tydus of Vezereve will reveal the Rozavud and its Oracle to me for the "
                                       "staff of wisdom."),
                            false);
        then(14);
        return true;
    case 16:
        sayVoiced(tydus, "You must obtain the staff first.");
        then(14);
        return true;
    case 14:
        addChoice(WhereStaff, nullptr, AskWhereStaff);
        addChoice(Farewell, nullptr, "Then I shall seek it. Farewell.");
        offerChoices();
        return true;
    // Opening for a return visit with the quest under way. It offers the same two destinations as
    // state 14, with a farewell worded as an answer to his question.
    case 4:
        sayVoiced(tydus, "Do you have the staff?");
        addChoice(WhereStaff, nullptr, AskWhereStaff);
        addChoice(Farewell, nullptr, "No, but I shall seek it. Farewell.");
        offerChoices();
        return true;
    case WhereStaff:
        sayVoiced(tydus, "It lies in a cave southwest of Vezereve, marked by a marble statue.");
        // Asked again on a later visit, the directions are spoken once more but the journal keeps
        // a single entry.
        addJournalEntryOnce(StatueCaveJournal,
                            makeUiLine("Tydus says the staff of wisdom lies in a cave southwest of Vezereve, "
                                       "marked by a marble statue."),
                            false);
        then(38);
        return true;
    // The trigger has a state of its own between the directions and the farewell. The number
    // passed tells three moments apart: 2 after the first cave is named, 1 after the second and 3
    // when the Rozavud is revealed.
    case 38:
        triggerItem(tydus, 2);
        then(44);
        return true;
    // A single choice, so the player closes the talk himself through the farewell.
    case 44:
        addChoice(Farewell, nullptr, "Then I shall seek the staff. Farewell.");
        offerChoices();
        return true;
    case Farewell:
        sayVoiced(tydus, "Farewell.");
        end();
        return true;
    // Entered when the first cave has been visited and the avatar has no heartstone yet.
    case 11:
        sayVoiced(tydus, "Have you the staff?");
        addChoice(13, nullptr, "No. Instead I found thieves.");
        addChoice(12, nullptr, "You know I do not have the staff.");
        offerChoices();
        return true;
    // Both answers to state 11 get the same excuse; this one merely passes on to it.
    case 12:
        then(13);
        return true;
    case 13:
        sayVoiced(tydus, "My apologies. Perhaps the staff is in a second cave, to the north.");
        sayVoiced(tydus, "Its entrance is marked by a ruby on a pedestal.");
        sayVoiced(tydus, "Only with the staff may you enter the Rozavud.");
        // This uses an id of its own, apart from the first cave's, so both sets of directions can
        // stand in the journal.
        addJournalEntryOnce(RubyCaveJournal,
                            makeUiLine("Tydus now says the staff lies in a cave to the north, marked by a ruby on "
                                       "a pedestal."),
                            false);
        then(37);
        return true;
    // Unlike the first cave there is no farewell to choose: the trigger fires and the talk is
    // over.
    case 37:
        triggerItem(tydus, 1);
        end();
        return true;
    // Start of the trade. Distrust takes the longer way through 7 and 36, naming the stone goes
    // straight to Heart, and both meet there.
    case 5:
        sayVoiced(tydus, "You are back.");
        sayVoiced(tydus, "And without the staff, I see.");
        addChoice(7, nullptr, "I cannot trust you.");
        addChoice(Heart, nullptr, "I have something better: the heartstone.");
        offerChoices();
        return true;
    case 7:
        sayVoiced(tydus, "Then no Oracle for you. One more chance: what can you offer me?");
        addChoice(36, nullptr, "I have your heartstone.");
        addChoice(29, nullptr, "I will give you nothing. Farewell.");
        offerChoices();
        return true;
    case 36:
        then(Heart);
        return true;
    case Heart:
        sayVoiced(tydus, "Do not believe the demon!");
        sayVoiced(tydus, "Demons cannot be trusted.");
        sayVoiced(tydus, "That thing will corrupt you.");
        sayVoiced(tydus, "Give it to me, and I will destroy it.");
        // Demanding the reveal first leads to OnlyAfter; catching his slip about the demon leads
        // to 40, which repeats that demand and adds two more ways to go on.
        addChoice(OnlyAfter, nullptr, AskOnlyAfter);
        addChoice(40, nullptr, "I said nothing of a demon. How did you know?");
        offerChoices();
        return true;
    case 40:
        sayVoiced(tydus, "I... it is plainly a demon's tool!");
        sayVoiced(tydus, "Please, give it to me.");
        addChoice(OnlyAfter, nullptr, AskOnlyAfter);
        addChoice(42, nullptr, "Give it up, Tydus. I caught you in a lie.");
        addChoice(8, nullptr, "It does look evil. Dispose of it.");
        offerChoices();
        return true;
    // The avatar's lines are spoken here without a choice, since the player settled the matter by
    // calling out the lie. OnlyAfter is a shorter form of the same exchange and leads to the same
    // reveal.
    case 42:
        sayVoiced(tydus, "Please, I beg you!");
        sayVoiced(avatar, "Reveal the Rozavud, and the stone is yours.");
        sayVoiced(tydus, "How can I believe you?");
        sayVoiced(avatar, "Because I am an honourable man.");
        sayVoiced(tydus, "Very well.");
        then(Reveal);
        return true;
    case OnlyAfter:
        sayVoiced(tydus, "Why should I believe you?");
        sayVoiced(avatar, "Because I am a man of honour.");
        then(Reveal);
        return true;
    // On this path he has to deliver first: the entry and the trigger come here, and the stone
    // changes hands only in the next state. The entry's id is the flag that gives the thanks in
    // state 1 on later visits.
    case Reveal:
        addJournalEntryOnce(RozavudRevealed,
                            makeUiLine("With the heartstone in my hand, Tydus revealed the Rozavud and the "
                                       "Oracle."),
                            false);
        triggerItem(tydus, 3);
        then(45);
        return true;
    case 45:
        heartstoneExchange();
        sayVoiced(avatar, "Some people can be trusted. Goodbye.");
        end();
        return true;
    // Trusting him turns the order round: the stone is handed over first, and the reveal follows
    // in state 47.
    case 8:
        heartstoneExchange();
        sayVoiced(tydus, "I will keep my promise and show you the Rozavud.");
        then(47);
        return true;
    // Repeats the entry and trigger of Reveal but ends at once. Going to Reveal instead would
    // continue into 45 and run the exchange a second time.
    case 47:
        addJournalEntryOnce(RozavudRevealed,
                            makeUiLine("With the heartstone in my hand, Tydus revealed the Rozavud and the "
                                       "Oracle."),
                            false);
        triggerItem(tydus, 3);
        end();
        return true;
    case 41:
        sayVoiced(tydus, "How gullible you are!");
        sayVoiced(tydus, "Now be off. And thank you for the heartstone.");
        end();
        return true;
    default:
        return false;
    }
}
