/*
 * Plays a dock worker's talk as a chain of numbered states. State 1 weighs five story flags and
 * opens with an invitation to drink, a celebration, a plain greeting, the news of an arrest or a
 * joke about a goat. State 2 stands apart as a single remark that ends at once. The arrest news
 * leads into three questions that offer one another until the player takes his leave. What
 * outlasts the talk is up to three journal entries and the flag that keeps the joke from being
 * repeated.
 */
#include "talk/dialogues/PeiterConversationProcess.h"

namespace peitertalk {

constexpr int CompassionCleansed = 2;
constexpr int DrawnToGorvath = 12;
constexpr int CorvinaRescued = 15;
constexpr int GoatTeased = 32;
constexpr int CorvinaArrested = 316;
constexpr int ZurivJournal = 592;
constexpr int GhostsJournal = 593;
constexpr int ArrestJournal = 594;

// ThankYou has no case in step(), so that answer falls through to the default branch. The three
// numbers after it are both answer ids and case labels.
constexpr std::int32_t ThankYou = 7;
constexpr std::int32_t Arrested = 18;
constexpr std::int32_t Jail = 19;
constexpr std::int32_t Sister = 20;
constexpr const char* AskSister = "What is your sister's name?";
constexpr const char* AskJail = "Will they put Zuriv in jail?";
constexpr const char* AskArrested = "What was Zuriv arrested for?";
constexpr const char* SayThanks = "Thank you, Peiter. Goodbye.";

} // namespace peitertalk

PeiterConversationProcess::PeiterConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("PeiterConversationProcess");
    init({Npc});
}

bool PeiterConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // While flag 2 is clear no other flag is read and the talk opens at 4. After that flag 12
        // outranks flag 15, which outranks flag 316: with 15 and 316 set and 12 clear, the avatar
        // gets the plain greeting in 16 and not the arrest news in 17.
        if (!getFlag(peitertalk::CompassionCleansed)) {
            then(4);
        } else if (getFlag(peitertalk::DrawnToGorvath)) {
            if (getFlag(peitertalk::GoatTeased)) {
                then(16);
            } else {
                // Set before the player has answered, so the joke is spent even if he brushes it
                // off, and the next talk on this path goes to 16.
                setFlag(peitertalk::GoatTeased);
                says(Npc, "I heard you stole the farmer's goat! Ha! Good for you!");
                then(21);
            }
        } else if (getFlag(peitertalk::CorvinaRescued)) {
            then(16);
        } else {
            then(getFlag(peitertalk::CorvinaArrested) ? 17 : 11);
        }
        return true;
    // The remark follows the first two flags of state 1 but sets none, so hearing it does not use
    // up the goat joke.
    case 2:
        if (!getFlag(peitertalk::CompassionCleansed))
            saysUnstaged(Npc, "Hello there.", true);
        else if (getFlag(peitertalk::DrawnToGorvath))
            saysUnstaged(Npc, "Avatar! Good to see you, friend!", true);
        else
            saysUnstaged(Npc, "Sigh. What to do now...", true);
        end();
        return true;
    case 4:
        says(Npc, "Ahoy! I'm off to get drunk on rum.");
        says(Npc, "I'm sick of work.");
        says(Npc, "Care to come along?");
        addChoice(6, nullptr, "I would love to, but I must travel.");
        addChoice(5, nullptr, "No thank you. Farewell.");
        offerChoices();
        return true;
    case 6:
        says(Npc, "A ship is the only way to see this land, and a ship needs a captain.");
        says(Npc, "The pirate Zuriv has her own ship.");
        says(Npc, "Stay and drink with me, and she may show up.");
        says(Npc, "So, will you stay and get drunk?");
        // Written as soon as Zuriv has been named, so the lead is kept whichever of the three
        // answers follows.
        journalOnce(peitertalk::ZurivJournal, "Peiter the dock worker named the pirate Zuriv, who has her own ship and may carry "
                                  "me about.");
        addChoice(9, nullptr, "Have you considered watering down your rum?");
        addChoice(8, nullptr, "I would love to, but the land is in danger.");
        addChoice(peitertalk::ThankYou, nullptr, "Maybe some other time. Farewell.");
        offerChoices();
        return true;
    // Two differently worded excuses get the same offended reply, so both pass straight on to
    // state 10.
    case 8:
    case 9:
        then(10);
        return true;
    case 10:
        says(Npc, "Too good for the likes of me, eh? Tomorrow we may all be dragged off to Millbrook.");
        end();
        return true;
    case 11:
        says(Npc, "Avatar!");
        says(Npc, "Have a celebratory bottle!");
        addChoice(13, nullptr, "How are things since the shrine was cleansed?");
        addChoice(12, nullptr, "No thanks, I must be on my way.");
        offerChoices();
        return true;
    case 13:
        says(Npc, "My mates are back from Millbrook, and we celebrated all night.");
        says(Npc, "Even the ghosts are happier.");
        addChoice(14, nullptr, "Ghosts?");
        addChoice(15, nullptr, "Excellent news. Farewell.");
        offerChoices();
        return true;
    case 14:
        says(Npc, "The ghosts of pirates who went down with their ships roam the city at night, drinking and "
                  "toasting.");
        // Only a player who asks about the ghosts gets this entry; the other answer in state 13
        // leaves the talk without it.
        journalOnce(peitertalk::GhostsJournal, "Peiter says the ghosts of drowned pirates roam the capital at night.");
        end();
        return true;
    case 16:
        says(Npc, "Good to see you, Avatar.");
        end();
        return true;
    case 17:
        says(Npc, "I'm glad you came.");
        says(Npc, "Zuriv has been arrested and taken to Thornwick.");
        says(Npc, "My sister there can help you.");
        // The entry already names Lucy and her trade, so a player who says goodbye at once still
        // knows whom to look for. State 20 adds only the advice to mention Peiter.
        journalOnce(peitertalk::ArrestJournal, "Zuriv was arrested and taken to Thornwick to be tried on pain of death. Peiter's "
                                   "sister Lucy, barmaid in Thornwick, can help.");
        addChoice(peitertalk::Sister, nullptr, peitertalk::AskSister);
        addChoice(peitertalk::Jail, nullptr, peitertalk::AskJail);
        addChoice(peitertalk::Arrested, nullptr, peitertalk::AskArrested);
        addChoice(peitertalk::ThankYou, nullptr, peitertalk::SayThanks);
        offerChoices();
        return true;
    // States 18, 19 and 20 each offer the other two questions and the farewell, so they can be
    // asked in any order and as often as the player likes. A further question would have to be
    // added to the menus of all three as well as to state 17.
    case peitertalk::Arrested:
        says(Npc, "A trumped-up charge of destroying the gargoyle nation.");
        says(Npc, "She will be found guilty. That is how justice goes in Thornwick.");
        addChoice(peitertalk::Sister, nullptr, peitertalk::AskSister);
        addChoice(peitertalk::Jail, nullptr, peitertalk::AskJail);
        addChoice(peitertalk::ThankYou, nullptr, peitertalk::SayThanks);
        offerChoices();
        return true;
    case peitertalk::Jail:
        says(Npc, "Only until they execute her. Death is Thornwick's one punishment.");
        says(Npc, "No ships go there. You must travel over land.");
        // Leads to the same state as AskSister; only the wording differs here.
        addChoice(peitertalk::Sister, nullptr, "Who is your sister?");
        addChoice(peitertalk::Arrested, nullptr, peitertalk::AskArrested);
        addChoice(peitertalk::ThankYou, nullptr, peitertalk::SayThanks);
        offerChoices();
        return true;
    case peitertalk::Sister:
        says(Npc, "My sister is Lucy, the barmaid in Thornwick.");
        says(Npc, "Tell her you are Peiter's friend.");
        addChoice(peitertalk::Jail, nullptr, peitertalk::AskJail);
        addChoice(peitertalk::Arrested, nullptr, peitertalk::AskArrested);
        addChoice(peitertalk::ThankYou, nullptr, peitertalk::SayThanks);
        offerChoices();
        return true;
    // Has no line of its own, because these answers reply to the joke spoken in state 1. Entering
    // here by another way would show them without the remark they refer to.
    case 21:
        addChoice(22, nullptr, "I did not steal anyone's goat!");
        addChoice(23, nullptr, "I have no time for this.");
        offerChoices();
        return true;
    case 22:
        says(Npc, "Of course you didn't.");
        says(Npc, "The goat wandered off all by herself.");
        end();
        return true;
    case 23:
        says(Npc, "I won't keep you from your important work.");
        end();
        return true;
    default:
        // Answers 5, 7, 12 and 15 have no case and end up here, so these farewells get no reply
        // from Peiter.
        return false;
    }
}
