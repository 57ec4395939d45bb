/*
 * Sells answers for gold, one at a time. Once the price is settled, step 14 offers two menus, 25
 * on Lakemere and 24 on other matters. A topic step gives its answer and calls topic(), which
 * marks it told and leads through 15 to 12, where the fee changes hands, and back to 14. The topic
 * flags are the shared state: they thin out the menus and close the talk when all are set. Gold is
 * counted before a menu opens but taken only after the answer.
 */
#include "talk/dialogues/AlgarConversationProcess.h"

namespace algartalk {

// Riots to HauntedHouse must stay consecutive and agree with FirstTopic and LastTopic in the
// class, because anyUntold() walks them by number. An unrelated flag placed inside the range would
// be counted as a topic.
constexpr int Refused = 454;
constexpr int KnowsWhereBallIs = 458;
constexpr int FeeJournal = 611;
constexpr int Riots = 242;
constexpr int FirstCitizen = 243;
constexpr int Sacrifice = 244;
constexpr int Captive = 245;
constexpr int GypsyCamp = 246;
constexpr int Mines = 247;
constexpr int HauntedHouse = 248;
constexpr int Gold = 908;

constexpr const char* CanIAskLakemere = "Can I ask about Lakemere?";
constexpr const char* OtherThings = "Could you tell me about other things?";
constexpr const char* MustBeGoing = "I must be going.";

} // namespace algartalk

AlgarConversationProcess::AlgarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("AlgarConversationProcess");
    init({Npc});
}

bool AlgarConversationProcess::canPay()
{
    // Counted afresh on each call, since the purse shrinks during the talk. Exactly 20 is enough,
    // 19 is not.
    return countItem(avatarRecord(), algartalk::Gold) >= Fee;
}

// Leaves Refused untouched, so being short of gold does not count as a refusal: someone who has
// never refused meets step 17 again next time.
void AlgarConversationProcess::noMoney()
{
    says(0, "I do not have the money.");
    says(Npc, "Then I answer nothing.");
    end();
}

// Both callers test canPay() first, so the deal is put only to an avatar who holds the fee at that
// moment.
void AlgarConversationProcess::payOrNot()
{
    addChoice(21, nullptr, "I won't pay money for simple information.");
    addChoice(20, nullptr, "Alright, 20 gold per answer.");
    offerChoices();
}

// Ends the talk, so the calling step must return at once and add no choices after it.
void AlgarConversationProcess::outOfMoney()
{
    says(Npc, "Do you still have the money?");
    says(0, "No, I do not.");
    says(Npc, "Then no more questions.");
    end();
}

// Both ends are included. With 242 to 247 set and 248 clear the loop returns true at its seventh
// flag; with all seven set it returns false.
bool AlgarConversationProcess::anyUntold(int from, int to)
{
    for (int flag = from; flag <= to; ++flag) {
        if (!getFlag(flag))
            return true;
    }
    return false;
}

// The flag is set before the payment steps run, so the topic already counts as told when step 14
// comes round again. A null journalText means no journal entry, as for the First Citizen and the
// haunted house.
void AlgarConversationProcess::topic(int flag, const char* journalText)
{
    setFlag(flag);
    if (journalText)
        journal(journalText);
    then(15);
}

bool AlgarConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        if (getFlag(SacrificeCleansed)) {
            says(Npc, "I have no use for you anymore.");
            end();
        } else {
            // Refused is set in step 21 and cleared nowhere here, so after one refusal later talks
            // open with 18, even if the avatar has paid since.
            then(getFlag(algartalk::Refused) ? 18 : 17);
        }
        return true;
    case 26:
        saysUnstaged(Npc, "Hello there.", true);
        end();
        return true;
    case 17:
        says(Npc, "I know you have been asking questions.");
        says(Npc, "I can answer anything, for a price.");
        addChoice(19, nullptr, "For a price?");
        addChoice(23, nullptr, "OK, I'll pay.");
        offerChoices();
        return true;
    case 19:
        says(Npc, "20 gold for every answer.");
        if (canPay())
            payOrNot();
        else
            noMoney();
        return true;
    case 18:
        says(Npc, "Have you changed your mind?");
        if (canPay())
            payOrNot();
        else
            noMoney();
        return true;
    // The avatar has already agreed, so payOrNot() is skipped. The fee is noted in the journal on
    // this path, not on the one through 19.
    case 23:
        says(Npc, "20 gold a question.");
        journalOnce(algartalk::FeeJournal, "Algar of Lakemere answers questions for 20 gold each.");
        if (canPay())
            then(20);
        else
            noMoney();
        return true;
    case 21:
        says(Npc, "Suits me. Be on your way.");
        setFlag(algartalk::Refused);
        end();
        return true;
    case 20:
        says(Npc, "What do you want to know?");
        then(14);
        return true;
    case 14:
        if (!anyUntold(FirstTopic, LastTopic)) {
            says(Npc, "I know nothing more. I have no use for you.");
            end();
            return true;
        }
        addChoice(25, nullptr, algartalk::CanIAskLakemere);
        addChoice(24, nullptr, algartalk::OtherThings);
        addChoice(11, nullptr, algartalk::MustBeGoing);
        offerChoices();
        return true;
    case 25:
        // Covers the one answer that can follow from a menu. With 45 gold, 45 passes and 25
        // remain, 25 passes and 5 remain, and the third attempt ends in outOfMoney(). Switching
        // between 25 and 24 costs nothing, as only topic() leads to the payment.
        if (!canPay()) {
            outOfMoney();
            return true;
        }
        says(Npc, "As long as you have the gold.");
        if (!getFlag(algartalk::Captive))
            addChoice(7, nullptr, "Where is the captive held?");
        if (!getFlag(algartalk::Sacrifice))
            addChoice(6, nullptr, "Tell me about human sacrifice.");
        if (!getFlag(algartalk::FirstCitizen))
            addChoice(5, nullptr, "Tell me about the First Citizen.");
        if (!getFlag(algartalk::Riots))
            addChoice(4, nullptr, "Tell me of Lakemere's destruction in the riots.");
        if (anyUntold(algartalk::Riots, algartalk::Captive))
            addChoice(24, nullptr, "Then tell me about other things.");
        addChoice(11, nullptr, algartalk::MustBeGoing);
        offerChoices();
        return true;
    case 24:
        if (!canPay()) {
            outOfMoney();
            return true;
        }
        says(Npc, "Sure, as long as you pay.");
        if (!getFlag(algartalk::HauntedHouse))
            addChoice(10, nullptr, "Tell me about the haunted house.");
        // Needs flag 458 besides being untold, so the question stays hidden until that flag is
        // set.
        if (!getFlag(algartalk::Mines) && getFlag(algartalk::KnowsWhereBallIs))
            addChoice(9, nullptr, "Where are the Duskstone mines?");
        if (!getFlag(algartalk::GypsyCamp))
            addChoice(8, nullptr, "Where is the gypsy camp?");
        if (anyUntold(algartalk::GypsyCamp, algartalk::HauntedHouse))
            addChoice(25, nullptr, algartalk::CanIAskLakemere);
        addChoice(11, nullptr, algartalk::MustBeGoing);
        offerChoices();
        return true;
    case 4:
        says(Npc, "Lakemere was destroyed in the riots after the column appeared.");
        topic(algartalk::Riots, "Algar says Lakemere was destroyed in the riots after the column appeared.");
        return true;
    case 5:
        says(Npc, "The First Citizen is Lakemere's saviour.");
        says(Npc, "Beware of him if you do not think right.");
        topic(algartalk::FirstCitizen, nullptr);
        return true;
    case 6:
        says(Npc, "The First Citizen found that a human sacrifice will fix the shrine.");
        topic(algartalk::Sacrifice, "Algar says the First Citizen means to fix the shrine with a human sacrifice.");
        return true;
    case 7:
        says(Npc, "Prisoners are held in the First Citizen's headquarters. It is full of guards.");
        topic(algartalk::Captive, "Algar says prisoners are held in the First Citizen's headquarters.");
        return true;
    case 8:
        says(Npc, "The gypsy camp lies a way north. Beware of gypsies.");
        topic(algartalk::GypsyCamp, "Algar says the gypsy camp lies a way north of Lakemere.");
        return true;
    case 9:
        says(Npc, "Go to Rerov, then north by northwest to the Duskstone mines.");
        says(Npc, "Only a fool goes in.");
        topic(algartalk::Mines, "Algar says the Duskstone mines lie north by northwest of Rerov.");
        return true;
    case 10:
        says(Npc, "People say the house is full of ghosts of the riots. I do not believe it.");
        topic(algartalk::HauntedHouse, nullptr);
        return true;
    case 15:
        says(Npc, "Now my 20 gold.");
        then(12);
        return true;
    case 12:
        // In says() the 0 stands for the avatar, but getParticipant(0) is Algar. The same Fee is
        // taken from one and given to the other, so the two calls must change together.
        says(0, "Here it is.");
        handOverGestures(getParticipant(0));
        removeItemQuantity(avatar, algartalk::Gold, Fee);
        giveItemQuantity(getParticipant(0), algartalk::Gold, Fee);
        then(14);
        return true;
    default:
        return false;
    }
}
