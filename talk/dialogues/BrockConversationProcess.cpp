/*
 * Runs a talk as numbered steps: each call of step speaks the lines of one step, then queues
 * replies that carry the number of the next step, jumps with then, or closes with end. Flag 275,
 * read at step 1, decides whether the Candle is open as a topic. Steps that break share the
 * offerChoices call at the bottom, so a new step must queue its replies before the break, and
 * return early if it queues none.
 */
#include "talk/dialogues/BrockConversationProcess.h"

namespace brocktalk {

constexpr int SentToMercyAbbey = 275;
constexpr int TestGuard = 622;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* TellOfTheTest = "Please tell me of the test.";

} // namespace brocktalk

BrockConversationProcess::BrockConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BrockConversationProcess");
    init({Npc});
}

void BrockConversationProcess::says(const char* text, std::int32_t gesture)
{
    sayLine(getParticipant(0), text, gesture);
}

void BrockConversationProcess::topics(bool love, bool candle)
{
    addReply(6, -1, "What is thy name?");
    addReply(12, 100, "What is this place?");
    if (love)
        addReply(7, 60, "Tell me about love.");
    if (candle)
        addReply(9, 45, "I seek the Candle of Love.");
    // Added without a condition, so the menu has a way out whatever the two arguments are.
    addReply(8, 109, brocktalk::Goodbye);
}

bool BrockConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // With 275 set the talk opens at 4, where topics adds love and the Candle; clear, it opens
        // at 5. From 5 the replies reach 6, 7, 8 and 12, none of which offers step 9.
        then(getFlag(brocktalk::SentToMercyAbbey) ? 4 : 5);
        return true;
    case 4:
        says("Greetings, traveller. How may I serve thee?", 13);
        topics(true, true);
        break;
    case 5:
        says("Greetings, traveller. How may I help thee?", 13);
        topics(false, false);
        break;
    case 6:
        says("I am Brock, a monk of this abbey.", 100);
        addReply(12, 100, "What is this place?");
        addReply(8, 109, brocktalk::Goodbye);
        break;
    case 7:
        says("Love is the most wonderful of things.", 45);
        says("It comes from within.", 38);
        addReply(6, -1, "What is thy name?");
        addReply(12, 100, "What is this place?");
        addReply(8, 109, brocktalk::Goodbye);
        break;
    case 8:
        says("Farewell.");
        // Returns here instead of breaking, so that no choices are offered after the end.
        end();
        return true;
    case 9:
        says("Only the pure of heart may reach the Candle, and there is a dangerous test.", 57);
        addReply(11, 57, brocktalk::TellOfTheTest);
        addReply(10, 0, "I need no test.");
        addReply(8, 109, brocktalk::Goodbye);
        break;
    case 10:
        says("Thy actions show thou wouldst fail. Thy heart is clouded.", 54);
        addReply(11, 5, "I am sorry for my outburst. Tell me of the test.");
        addReply(8, 109, brocktalk::Goodbye);
        break;
    case 11:
        says("In the temple of love stand three braziers.", 57);
        says("The pure of heart stand in their flame unharmed.", 45);
        says("Then the Candle is revealed; the impure perish.");
        says("Art thou truly pure of heart?", 41);
        // The topics below offer the Candle again, so 11, 9, 11 is a possible path within one
        // talk; guard 622 keeps the entry single.
        addJournalEntryOnce(brocktalk::TestGuard, makeUiLine("Brock says the pure of heart stand unharmed in the flames of the "
                                                  "temple of love, and the Candle is revealed."),
                            false);
        topics(true, true);
        break;
    case 12:
        says("This is what is left of the abbey.");
        says("It was destroyed when the columns arose.", 101);
        addReply(6, -1, "What is thy name?");
        addReply(7, 60, "Tell me about love.");
        addReply(8, 109, brocktalk::Goodbye);
        break;
    default:
        return false;
    }
    offerChoices();
    return true;
}
