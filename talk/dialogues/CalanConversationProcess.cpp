/*
 * Steers a debate whose progress is kept in flags 261, 262 and 263, one for each argument, made at
 * steps 11, 10 and 12. Each of those steps first asks argued whether the other two flags are set;
 * if so the talk jumps to 14, the admission, which opens the question about the Book and the
 * goodbye at 15 that leads on to 18. Steps that jump or end return at once, while the others queue
 * replies and break to the one offerChoices call.
 */
#include "talk/dialogues/CalanConversationProcess.h"

namespace calantalk {

constexpr int ToldOfKids = 261;
constexpr int ToldOfResponsibility = 262;
constexpr int ToldOfLying = 263;
constexpr int LookingForBookTruth = 278;
constexpr int ToldOfOracle = 487;
constexpr int OracleGuard = 623;

constexpr std::int32_t Admits = 14;

constexpr const char* HisName = "What is thy name?";
constexpr const char* WhyHere = "Why art thou here?";
constexpr const char* MustGo = "Sorry, I must go.";
constexpr const char* Lying = "Thou art lying to thyself.";
constexpr const char* Children = "Thou art teaching thy children to be criminals.";
constexpr const char* Responsibility = "Thou must be responsible for thyself.";
constexpr const char* GladYouSeeIt = "I am glad thou hast come to see it.";
constexpr const char* WhereIsTheBook = "Where is the Book of Truth?";
constexpr const char* Goodbye = "Goodbye.";

} // namespace calantalk

CalanConversationProcess::CalanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CalanConversationProcess");
    init({Npc});
}

void CalanConversationProcess::says(const char* text, std::int32_t gesture)
{
    sayLine(getParticipant(0), text, gesture);
}

// When this returns true the caller must return too, because then has already chosen the next step
// and neither the caller's lines nor the shared offerChoices may follow. Example: 12 sets 263, 11
// sets 261, then 10 finds both set and goes to 14, leaving 262 clear.
bool CalanConversationProcess::argued(int otherA, int otherB)
{
    if (getFlag(otherA) && getFlag(otherB)) {
        then(calantalk::Admits);
        return true;
    }
    return false;
}

bool CalanConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        says("Please, help me find the way out of here.", 64);
        addReply(6, -1, calantalk::HisName);
        addReply(5, 100, calantalk::WhyHere);
        addReply(4, 5, calantalk::MustGo);
        break;
    case 2:
        sayLineUnstaged(getParticipant(0), "Greetings, my lord.");
        end();
        return true;
    case 4:
        says("Very well.", 101);
        end();
        return true;
    case 5:
        says("I do not know. I was sent to find or learn something.", 100);
        says("I have wandered here for a long time.", 45);
        addReply(6, -1, calantalk::HisName);
        addReply(8, 60, "What didst thou do in life?");
        addReply(7, 5, "Thou canst not be helped.");
        break;
    case 6:
        says("In life I was called Calan.");
        addReply(5, 100, calantalk::WhyHere);
        addReply(4, 5, calantalk::MustGo);
        break;
    case 8:
        says("I was a thief, but I stole only from the rich.", 112);
        says("That hurt nobody, and it fed my children.", 38);
        addReply(9, 38, "Stealing is wrong.");
        // Agreeing with him ends the talk at 13 with no flag touched, so the debate stays as far
        // along as it was.
        addReply(13, 57, "That is true. Goodbye.");
        break;
    case 9:
        says("How is it wrong?");
        addReply(12, -1, calantalk::Lying);
        addReply(11, 39, calantalk::Children);
        addReply(10, 45, calantalk::Responsibility);
        break;
    case 10:
        if (argued(calantalk::ToldOfKids, calantalk::ToldOfLying))
            return true;
        says("I see it. But life was hard.", 45);
        // Repeating one argument gains nothing: with only 262 set, step 10 still lacks 261 and 263
        // and speaks the same lines again.
        setFlag(calantalk::ToldOfResponsibility);
        addReply(12, -1, calantalk::Lying);
        addReply(11, 100, calantalk::Children);
        break;
    case 11:
        if (argued(calantalk::ToldOfResponsibility, calantalk::ToldOfLying))
            return true;
        says("I never thought of that.", 112);
        says("I wanted better for them.", 100);
        setFlag(calantalk::ToldOfKids);
        addReply(12, -1, calantalk::Lying);
        addReply(10, 45, calantalk::Responsibility);
        break;
    case 12:
        if (argued(calantalk::ToldOfKids, calantalk::ToldOfResponsibility))
            return true;
        says("It was justification. Nobody got hurt.", 100);
        setFlag(calantalk::ToldOfLying);
        addReply(11, 100, calantalk::Children);
        addReply(10, 54, calantalk::Responsibility);
        break;
    case 13:
        says("That is what I always thought. Farewell.", 60);
        end();
        return true;
    case calantalk::Admits:
        says("I admit it. I was a thief, and a liar to myself.", 101);
        says("That is why I feared to consult the Book of Truth.", 93);
        setFlag(calantalk::LookingForBookTruth);
        addReply(17, 58, calantalk::GladYouSeeIt);
        addReply(16, -1, calantalk::WhereIsTheBook);
        // The way to 18 runs through this goodbye: 14, 15, 18, with or without the questions at 16
        // and 17 in between.
        addReply(15, 57, calantalk::Goodbye);
        break;
    case 15:
        says("Thank thee. Now I can ascend.");
        then(18);
        return true;
    case 16:
        says("The Oracle in the Rozavud leads to the Book of Truth.", 57);
        says("Its questions are hard.");
        // Steps 16 and 17 offer each other, so this step can run several times in one talk; guard
        // 623 holds the entry to one.
        addJournalEntryOnce(calantalk::OracleGuard, makeUiLine("Calan says the Oracle in the Rozavud leads to the Book of Truth."),
                            false);
        setFlag(calantalk::ToldOfOracle);
        addReply(17, -1, calantalk::GladYouSeeIt);
        addReply(15, 57, calantalk::Goodbye);
        break;
    case 17:
        says("My search is at an end.", 57);
        addReply(16, 60, calantalk::WhereIsTheBook);
        addReply(15, 11, calantalk::Goodbye);
        break;
    case 18:
        // A step of its own after the last words of 15: his record is triggered with 1 and the
        // talk closes.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
    offerChoices();
    return true;
}
