/*
 * Plays a tavern patron's talk as numbered entries, each run by one call of step. Entry 1 picks an
 * opening from the story flags: 10 and 11 speak and end, while 9 opens a menu whose replies name
 * the entry that answers them. Entries 5, 7 and 8 queue fresh replies and call offerChoices, so
 * the talk goes round until Goodbye leads to 4. Flag 207, set in entry 5, remembers what was heard
 * and changes the menu of entry 7.
 */
#include "talk/regions/SvenConversationProcess.h"

namespace sventalk {

constexpr int TrialComplete = 195;
constexpr int SignedForm = 206;
constexpr int ToldOfForm = 207;
constexpr int JusticeCleansed = 249;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* YourName = "What is thy name?";

} // namespace sventalk

SvenConversationProcess::SvenConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SvenConversationProcess");
    init({Npc});
}

// Queues one reply without offering it, so the caller may add more after it and must then call
// offerChoices itself.
void SvenConversationProcess::drinksQuestion()
{
    if (getFlag(sventalk::SignedForm))
        reply(5, "But they do serve drinks.");
    else
        reply(6, "Do they not serve drinks?");
}

bool SvenConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The justice flag is tested first: with both 195 and 249 set the talk opens at 11, not
        // 10.
        then(getFlag(sventalk::JusticeCleansed) ? 11 : getFlag(sventalk::TrialComplete) ? 10 : 9);
        return true;
    case 2:
        sayLineUnstaged(getParticipant(0), "Hello there.");
        end();
        return true;
    case 9:
        says("Whoever seeks a drink here dies of thirst.");
        reply(4, sventalk::Goodbye);
        drinksQuestion();
        reply(7, sventalk::YourName);
        offerChoices();
        return true;
    case 6:
        // Both wordings of the drinks question share the answer in 5.
        then(5);
        return true;
    case 5:
        says("Only those who sign a release form may drink, and I will not. No wonder the owner was jailed.");
        says("May he and the pirate woman get what is coming to them.");
        setFlag(sventalk::ToldOfForm);
        reply(4, sventalk::Goodbye);
        reply(8, "The pirate?");
        reply(7, sventalk::YourName);
        offerChoices();
        return true;
    case 7:
        says("I am Sven.");
        reply(4, sventalk::Goodbye);
        // The pirate is first mentioned in entry 5, which sets this flag; until then the way to
        // that answer is offered instead.
        if (getFlag(sventalk::ToldOfForm))
            reply(8, "The pirate?");
        else
            drinksQuestion();
        offerChoices();
        return true;
    case 8:
        says("She is a pirate, and she will hang, as pirates do in the city of justice.");
        reply(4, sventalk::Goodbye);
        reply(7, sventalk::YourName);
        offerChoices();
        return true;
    case 10:
        says("The owner was jailed, and he deserved it, as did the pirate woman.");
        says("I want another drink.");
        end();
        return true;
    case 11:
        says("I know thee: the one asking questions.");
        says("Everybody reviews the court cases now.");
        says("People cannot keep to a decision. I have decided on another drink.");
        end();
        return true;
    case 4:
        says("Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}
