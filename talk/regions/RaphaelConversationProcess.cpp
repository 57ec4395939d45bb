/*
 * Runs a trainer's conversation that turns on the shrine flag and the avatar's staff level. Steps
 * 12 and 13 open it, and the side questions lead back to the training reply. A request for
 * training passes step 6, which tests skill, then step 4, which counts the gold, and then step 8,
 * which takes the payment and gives the lesson. Step 8 tests nothing itself, so those gates must
 * stay ahead of it.
 */
#include "talk/regions/RaphaelConversationProcess.h"

namespace raphaeltalk {

constexpr int HonorCleansed = 117;
constexpr int NameKnown = 443;
constexpr int TrainingGuard = 694;
// Rupert's file uses the same pair of gesture numbers for handing over and receiving, 125 for the
// giver and 126 for the taker.
constexpr int GiveGesture = 125;
constexpr int TakeGesture = 126;
constexpr int SweepGesture = 2;
constexpr int SweepGestureTime = 1500;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* Train = "Train me in the staff.";
constexpr const char* WhyImpressed = "Why art thou impressed?";

} // namespace raphaeltalk

RaphaelConversationProcess::RaphaelConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("RaphaelConversationProcess");
    init({Npc});
}

// Closes a menu, so the caller's replies must be queued before it. Step 10 calls offerChoices()
// directly instead, so the answer to the name question does not offer that question again.
void RaphaelConversationProcess::nameAndOffer()
{
    if (getFlag(raphaeltalk::NameKnown))
        reply(10, "What is thy name?");
    offerChoices();
}

bool RaphaelConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(raphaeltalk::HonorCleansed) ? 13 : 12);
        return true;
    case 2:
        if (getStaffLevel() < 2)
            sayLineUnstaged(getParticipant(0), "I am impressed that a warrior got this far!");
        else
            sayLineUnstaged(getParticipant(0), "Welcome back, my friend.");
        end();
        return true;
    case 12:
        // Before the shrine is restored, an avatar already trained gets this one line and no menu.
        if (getStaffLevel() > 1) {
            says("I have taught thee all I know.");
            end();
            return true;
        }
        says("Hast thou come for staff training?");
        reply(9, raphaeltalk::Goodbye);
        reply(11, raphaeltalk::Train);
        reply(14, raphaeltalk::WhyImpressed);
        nameAndOffer();
        return true;
    case 13:
        says("The town has agreed to help me rebuild my bridge.");
        says("What can I do for thee?");
        reply(9, raphaeltalk::Goodbye);
        // Unlike step 12, this opening keeps talking to a trained avatar and merely leaves out the
        // training reply.
        if (getStaffLevel() < 2)
            reply(11, raphaeltalk::Train);
        nameAndOffer();
        return true;
    case 14:
        says("The bridges and the docks are broken.");
        says("And nobody fixes them.");
        reply(9, raphaeltalk::Goodbye);
        // Offered without a look at the staff level, here and in steps 10 and 15; step 6 decides
        // whether the lesson can be had.
        reply(11, raphaeltalk::Train);
        reply(15, "Why dost thou not fix the bridge?");
        nameAndOffer();
        return true;
    case 15:
        says("Why should I? I am the victim here.");
        reply(9, raphaeltalk::Goodbye);
        reply(11, raphaeltalk::Train);
        nameAndOffer();
        return true;
    case 10:
        says("I am Raphael. I can train thee in the staff.");
        reply(9, raphaeltalk::Goodbye);
        reply(11, raphaeltalk::Train);
        reply(14, raphaeltalk::WhyImpressed);
        offerChoices();
        return true;
    case 11:
        then(6);
        return true;
    case 6:
        // The staff level must be exactly 1 and dexterity at least 2. Dexterity 2 with staff 1
        // goes on to the price; dexterity 1, staff 0 or staff 2 all end in step 5.
        then(getDexterityLevel(avatarRecord()) > 1 && getStaffLevel() == 1 ? 4 : 5);
        return true;
    case 5:
        says("Return when thou hast more experience.");
        end();
        return true;
    case 4:
        says("I offer hands-on training, for 2500 gold.");
        // Noted before the gold is counted, so an avatar who cannot pay still has the price in the
        // journal.
        journalOnce(raphaeltalk::TrainingGuard, "Raphael teaches the staff sweep for 2500 gold.");
        if (countItem(avatarRecord(), GoldType) < TrainingPrice) {
            // The one-argument says() of this class hides the base overload that takes a speaker,
            // so a line for speaker 0, the avatar, needs the qualified name.
            ScriptedDialogue::says(0, "I do not have the money.");
            then(16);
            return true;
        }
        // Reached with 2500 gold or more. The accepting reply exists in this menu alone, which is
        // what lets step 8 take the gold without counting again.
        reply(7, "I have no time now.");
        reply(8, "Yes, train me.");
        offerChoices();
        return true;
    case 16:
        says("I shall train thee once thou hast the money.");
        reply(9, raphaeltalk::Goodbye);
        reply(14, raphaeltalk::WhyImpressed);
        nameAndOffer();
        return true;
    case 7:
        says("Return when thou art ready.");
        end();
        return true;
    case 8:
        say(makeLine(getParticipant(0), "Hold the staff low and sweep it round at the legs.", -1, 0), raphaeltalk::SweepGesture,
            raphaeltalk::SweepGestureTime, 0, 1, 100);
        addGesture(avatarRecord(), raphaeltalk::GiveGesture, 0);
        addGesture(getParticipant(0), raphaeltalk::TakeGesture, 0);
        // Payment and the raised level belong to the same step. Once the level is above 1, the
        // test in step 6 fails, so the lesson cannot be bought twice.
        removeItemQuantity(avatarRecord(), GoldType, TrainingPrice);
        says("The foe falls, and thou strikest.");
        raiseStaffLevel();
        then(17);
        return true;
    case 17:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 18:
        // The same cut as in step 12: above level 1 there is nothing left to teach, so the talk
        // ends without a menu.
        if (getStaffLevel() > 1) {
            says("I am Raphael. Farewell.");
            end();
            return true;
        }
        says("I am Raphael.");
        reply(9, raphaeltalk::Goodbye);
        reply(11, raphaeltalk::Train);
        offerChoices();
        return true;
    case 100:
        ScriptedDialogue::says(0, "Thank thee for the skill.");
        says("Use it well.");
        end();
        return true;
    case 9:
        end();
        return true;
    default:
        return false;
    }
}
