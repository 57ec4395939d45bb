/*
 * Plays a ranger's talk about a murder trial, with the saved flags for the trial and for justice
 * deciding what he says. Before the trial is over, state 8 opens a small ring of questions in
 * which each answer offers the others again, until the goodbye in state 5. Afterwards he gives a
 * closing speech and ends without choices. State 100 is a separate short greeting that offers
 * nothing.
 */
#include "talk/regions/LucConversationProcess.h"

namespace luctalk {

constexpr int TrialComplete = 195;
constexpr int JusticeCleansed = 249;
constexpr int TrialGuard = 721;

// These replies are shared by several states and must read the same wherever they are offered.
constexpr const char* Goodbye = "Sounds exciting. Goodbye.";
constexpr const char* HerName = "What is her name?";
constexpr const char* NotGuilty = "What if she is not guilty?";
constexpr const char* YourName = "What is thy name?";

} // namespace luctalk

LucConversationProcess::LucConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LucConversationProcess");
    init({Npc});
}

bool LucConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // JusticeCleansed is not looked at until the trial is complete. Example: with 249 set but
        // 195 unset, the talk still goes to state 8.
        if (!getFlag(luctalk::TrialComplete)) {
            then(8);
            return true;
        }
        if (getFlag(luctalk::JusticeCleansed)) {
            says("Thou art the Avatar. I am sorry for the trouble.");
            // Speaker 0 is the avatar; the says of this class would give the line to Luc.
            ScriptedDialogue::says(0, "Zuriv is her name.");
            says("I am sorry. Thornwick must rethink its justice.");
        } else {
            says("The pirate was found guilty. I am proud of Thornwick's justice.");
        }
        end();
        return true;
    // No reply or then leads here, so this is a starting state of its own, apart from state 1.
    case 100:
        says(getFlag(luctalk::JusticeCleansed) ? "Greetings, Avatar." : "Greetings, stranger.");
        end();
        return true;
    case 8:
        says("A pirate woman is to be tried for murder.");
        says("It is good to see a pirate brought to justice.");
        says("I hope she burns.");
        journalOnce(luctalk::TrialGuard, "A pirate woman is to be tried for murder in Thornwick.");
        reply(5, luctalk::Goodbye);
        reply(7, luctalk::HerName);
        reply(4, luctalk::NotGuilty);
        reply(6, luctalk::YourName);
        offerChoices();
        return true;
    case 4:
        says("Thou art soft on crime.");
        says("Thornwick is the town of justice. She will get what she deserves.");
        // Each answer leaves out the question just asked but offers the rest, including ones asked
        // before, so the player can circle without limit and leave at any point.
        reply(5, luctalk::Goodbye);
        reply(7, luctalk::HerName);
        reply(6, luctalk::YourName);
        offerChoices();
        return true;
    case 6:
        says("I am Luc, a ranger of Thornwick.");
        reply(5, luctalk::Goodbye);
        reply(7, luctalk::HerName);
        reply(4, luctalk::NotGuilty);
        offerChoices();
        return true;
    case 7:
        says("Her name is that of some bird, I think.");
        ScriptedDialogue::says(0, "Zuriv?");
        says("That is it. She will hang.");
        reply(5, luctalk::Goodbye);
        reply(4, luctalk::NotGuilty);
        reply(6, luctalk::YourName);
        offerChoices();
        return true;
    case 5:
        says("Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}
