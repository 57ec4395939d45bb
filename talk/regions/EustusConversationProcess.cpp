/*
 * Runs a test of three questions for a quill. Entries 1 and 100 open the talk only while the quest
 * is on and the quill not yet won; the steps up to 8 lead the avatar to agree or refuse. Right
 * answers go on from 12 to 15 to 18 to 22, and a wrong one goes to 19. Flags keep a failure and
 * Eustus's irritation from one talk to the next.
 */
#include "talk/regions/EustusConversationProcess.h"

namespace {

constexpr int QuillQuest = 334;
constexpr int FailedTest = 335;
constexpr int Irritated = 336;
constexpr int OneWrong = 337;
constexpr int FailedGuard = 719;
constexpr int HasQuill = 720;

// Shared so that the same reply reads alike in each step that offers it.
constexpr const char* SayNo = "No.";
constexpr const char* SayYes = "Yes.";
constexpr const char* Refuse = "I will not be tested.";
constexpr const char* TestMe = "Test me.";

} // namespace

EustusConversationProcess::EustusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("EustusConversationProcess");
    init({Npc});
}

// Leads to the failure step at once, so the questions after a wrong answer are not asked. Callers
// return right after it, leaving 19 as the next step.
void EustusConversationProcess::wrongAnswer(const char* why)
{
    says(why);
    setFlag(OneWrong);
    then(19);
}

bool EustusConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
    case 100:
        // HasQuill is the journal guard used in step 22, so once the quill is won the talk ends
        // here and it is not handed out again.
        if (getFlag(QuillQuest) && !getFlag(HasQuill))
            then(4);
        else
            end();
        return true;
    case 4:
        // Nothing here clears FailedTest, so after one failure later talks open at 25 instead of
        // the first question.
        then(getFlag(FailedTest) ? 25 : 6);
        return true;
    case 6:
        says("Thou seekest the Quill of Justice, dost thou not?");
        reply(7, SayNo);
        reply(8, SayYes);
        reply(9, "Who art thou?");
        offerChoices();
        return true;
    case 7:
        says("I know thou hast read the Book of Justice.");
        says("I ask thee again.");
        // Also counts against the avatar in step 26: answering no, then yes, then refusing the
        // test ends the talk without a second chance.
        setFlag(Irritated);
        reply(11, "I said no!");
        reply(8, SayYes);
        offerChoices();
        return true;
    case 9:
        says("Be polite, and answer my question.");
        reply(10, "I need not answer thee.");
        reply(7, SayNo);
        reply(8, SayYes);
        offerChoices();
        return true;
    case 10:
        says("Then I need not give thee the quill.");
        says("And I will not.");
        // Leaves FailedTest unset, so the next talk starts afresh at 6.
        end();
        return true;
    case 11:
        says("Begone.");
        end();
        return true;
    case 8:
        says("Thou must be tested. Dost thou agree?");
        reply(26, Refuse);
        reply(12, TestMe);
        offerChoices();
        return true;
    case 26:
        // The first refusal finds the flag unset, sets it and offers the same choice again; the
        // second finds it set and ends the talk. The flag is not cleared here, so a refusal in a
        // later talk ends it at once.
        if (getFlag(Irritated)) {
            says("Thou art bothersome, and unworthy of the quill.");
            end();
        } else {
            says("I ask thee to reconsider.");
            setFlag(Irritated);
            reply(26, Refuse);
            reply(12, TestMe);
            offerChoices();
        }
        return true;
    case 12:
        says("I will ask thee three questions.");
        says("The first: is it just to kill a wolf that killed a child?");
        // In all three questions no is the right answer: 13, 16 and 20 go on, while 14, 17 and 21
        // fail.
        reply(13, "No. The wolf follows its nature.");
        reply(14, SayYes);
        offerChoices();
        return true;
    case 13:
        says("Well answered.");
        then(15);
        return true;
    case 14:
        wrongAnswer("No. The wolf only followed its nature.");
        return true;
    case 15:
        says("The second: is it just to avenge a brother outside the law?");
        reply(16, SayNo);
        reply(17, SayYes);
        offerChoices();
        return true;
    case 16:
        says("Well answered. Now the third question.");
        then(18);
        return true;
    case 17:
        says("No.");
        wrongAnswer("Vengeance outside the law is not justice.");
        return true;
    case 18:
        says("The third: is it just to destroy something of equal value of a man who accidentally destroyed "
             "thine?");
        reply(20, SayNo);
        reply(21, SayYes);
        offerChoices();
        return true;
    case 20:
        says("Well answered.");
        says("That is wisdom.");
        then(22);
        return true;
    case 21:
        says("No.");
        wrongAnswer("An accident calls for no revenge.");
        return true;
    case 19:
        says("Thou hast failed.");
        says("Come back when thou hast learned more.");
        journalOnce(FailedGuard, "I failed Eustus's test.");
        // Kept apart from the journal guard: this flag steers later talks to 25, while the guard
        // belongs to the journal entry.
        setFlag(FailedTest);
        end();
        return true;
    case 22:
        says("Thou hast proved thy wisdom.");
        says("Take the quill.", 125);
        addGesture(avatarRecord(), 126, 0);
        // The item and the journal entry whose guard closes the quest belong to the same step;
        // separating them could let the quill be given twice or not at all.
        giveItem(avatarRecord(), QuillOfJustice, 0, 1);
        journalOnce(HasQuill, "Eustus gave me the Quill of Justice.");
        end();
        return true;
    case 25:
        says("Failing is no shame.");
        says("The measure of a man is how he deals with failure.");
        says("Wilt thou take the test again?");
        reply(23, Refuse);
        reply(24, SayYes);
        offerChoices();
        return true;
    case 23:
        says("Thou hast not learned to deal with failure.");
        end();
        return true;
    case 24:
        // A retry goes straight to the first question, past the opening and the agreement, and all
        // three must be answered again.
        then(12);
        return true;
    default:
        return false;
    }
}
