/*
 * Serves drinks through numbered states, with two separate rounds depending on whether justice has
 * been restored. Before that, a request for a drink passes the release form, and the signature is
 * kept in a flag so that later orders go straight to the shop page. Afterwards the round of states
 * 14, 19 and 16 sells without any form. The trial flag changes what she asks and which question
 * about the trial is offered.
 */
#include "talk/regions/LucyConversationProcess.h"

namespace lucytalk {

constexpr int TrialComplete = 195;
constexpr int FirstConvo = 205;
constexpr int SignedForm = 206;
constexpr int JusticeCleansed = 249;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* TheTrial = "What of the trial?";
constexpr const char* ToDrink = "What is there to drink?";
constexpr const char* ADrink = "A drink, please.";

} // namespace lucytalk

LucyConversationProcess::LucyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LucyConversationProcess");
    init({Npc});
}

bool LucyConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // JusticeCleansed outweighs the rest: with it set, even a first meeting opens with state
        // 17, and FirstConvo stays unset because state 5 is skipped.
        then(getFlag(lucytalk::JusticeCleansed) ? 17 : getFlag(lucytalk::FirstConvo) ? 4 : 5);
        return true;
    case 2:
        // A passing greeting that reads FirstConvo but does not raise it, so the full introduction
        // still follows at the first real talk.
        sayLineUnstaged(getParticipant(0), getFlag(lucytalk::FirstConvo) ? "Hello again, handsome." : "Welcome, friend!");
        end();
        return true;
    case 5:
        setFlag(lucytalk::FirstConvo);
        says("I am Lucy. Welcome to the tavern.");
        reply(7, lucytalk::Goodbye);
        reply(8, lucytalk::TheTrial);
        reply(9, lucytalk::ToDrink);
        offerChoices();
        return true;
    case 4:
        says("What can I do for thee?");
        if (getFlag(lucytalk::TrialComplete))
            says("Didst thou see Jean-Paul's trial?");
        reply(7, lucytalk::Goodbye);
        // Goes to state 13, which looks for a signature, whereas the question of what there is to
        // drink goes straight to the form in state 9.
        reply(13, lucytalk::ADrink);
        // Just one question about the trial is offered: state 18 looks back on it, state 8 talks
        // of it as still to come.
        if (getFlag(lucytalk::TrialComplete))
            reply(18, "What didst thou think of the trial?");
        else
            reply(8, lucytalk::TheTrial);
        offerChoices();
        return true;
    case 8:
        says("There are too many trials to follow.");
        says("I keep away from them.");
        says("The courthouse is in the north-east of the town. That is all.");
        reply(7, lucytalk::Goodbye);
        reply(9, lucytalk::ToDrink);
        reply(20, "Thy brother Peiter said thou couldst tell me.");
        offerChoices();
        return true;
    case 20:
        says("I keep out of trouble, for the tavern's sake.");
        says("The courthouse is in the north-east. What can I get thee?");
        reply(7, lucytalk::Goodbye);
        reply(9, lucytalk::ToDrink);
        offerChoices();
        return true;
    case 9:
        says("First, sign the release form.");
        ScriptedDialogue::says(0, "What release form?");
        says("It says the tavern is not to blame if thou drinkest too much.");
        says("A patron who hurt himself sued Jean-Paul, so now every drinker signs.");
        reply(10, "No.");
        reply(11, "I will sign.");
        offerChoices();
        return true;
    // Refusing leaves SignedForm unset and offers the drink again, so the player can change his
    // mind in the same talk.
    case 10:
        says("No signature, no drink.");
        reply(7, lucytalk::Goodbye);
        reply(8, lucytalk::TheTrial);
        reply(9, lucytalk::ToDrink);
        offerChoices();
        return true;
    case 11:
        says("Here is the form.");
        // Must be raised before state 6, which opens the shop without looking at the flag.
        setFlag(lucytalk::SignedForm);
        then(6);
        return true;
    // A silent junction without lines of its own. Example: with flag 206 set it goes to 12 and on
    // to the shop; unset, it goes to 9 and the form.
    case 13:
        then(getFlag(lucytalk::SignedForm) ? 12 : 9);
        return true;
    case 12:
        says("I am glad the form is signed. What will it be?");
        then(6);
        return true;
    // Reached from state 11, which has just raised SignedForm, or from 12, which lies behind the
    // check in 13. A new way in must keep to that, or drinks would be sold without a signature.
    case 6:
        openMerchantBuyPage(Drinks);
        says("Anything else?");
        reply(7, "No thanks. Goodbye.");
        // Returns to state 12 and not 13, as the form is known to be signed by now.
        reply(12, "Another drink.");
        offerChoices();
        return true;
    case 17:
        says("No form is needed any more.");
        says("We acted foolishly.");
        reply(7, lucytalk::Goodbye);
        reply(14, lucytalk::ADrink);
        reply(15, "No form?");
        offerChoices();
        return true;
    case 15:
        says("People take responsibility for themselves now. What can I get thee?");
        reply(7, lucytalk::Goodbye);
        reply(14, lucytalk::ADrink);
        offerChoices();
        return true;
    case 14:
        says("Certainly.");
        then(19);
        return true;
    // The restored town's own shop state: it goes on to 16, whose replies stay clear of the form,
    // where state 6 would lead back to the line about signing.
    case 19:
        openMerchantBuyPage(Drinks);
        then(16);
        return true;
    case 16:
        says("Anything else?");
        reply(7, lucytalk::Goodbye);
        reply(14, lucytalk::ADrink);
        offerChoices();
        return true;
    case 18:
        says("Jean-Paul's jailing is sad, but it was his own fault.");
        says("Justice was served. What can I get thee?");
        reply(7, lucytalk::Goodbye);
        reply(13, lucytalk::ADrink);
        offerChoices();
        return true;
    case 7:
        says("Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}
