/*
 * Runs an innkeeper's talk in two phases, chosen in entry 1 by the story flags. While the inn is
 * shut, entries 10, 4, 12 and 13 form a loop of questions, and 8 and 6 are short exchanges that
 * end at once. After the honor flag is set, 7 leads into a shop loop: buying a drink, renting a
 * room or declining one comes back to 15, which offers the same choices again until Goodbye ends
 * the talk. The room sale is split, with the gold checked in 14 and taken in 16.
 */
#include "talk/regions/SynnoveaConversationProcess.h"

namespace synnoveatalk {

constexpr int HonorCleansed = 117;
constexpr int PeopleConvinced = 120;
constexpr int ChaliceRetrieved = 121;
constexpr int GiveGesture = 125;
constexpr int TakeGesture = 126;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* Drink = "What about a drink?";
constexpr const char* Name = "What is thy name?";
constexpr const char* Room = "I would like a room.";
constexpr const char* DrinkPlease = "I would like a drink.";
constexpr const char* WhyClosed = "Why is the inn closed?";

} // namespace synnoveatalk

SynnoveaConversationProcess::SynnoveaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SynnoveaConversationProcess");
    init({Npc});
}

// Calls offerChoices itself, so it must be the last step of an entry; a reply that belongs to the
// same menu has to be queued before it.
void SynnoveaConversationProcess::roomOrDrink()
{
    reply(11, synnoveatalk::Goodbye);
    reply(14, synnoveatalk::Room);
    reply(5, synnoveatalk::DrinkPlease);
    offerChoices();
}

bool SynnoveaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The first flag set in this order decides. With 120 and 121 set but 117 clear, the talk
        // opens at 6 and the chalice is not looked at.
        if (getFlag(synnoveatalk::HonorCleansed))
            then(7);
        else if (getFlag(synnoveatalk::PeopleConvinced))
            then(6);
        else
            then(getFlag(synnoveatalk::ChaliceRetrieved) ? 8 : 10);
        return true;
    case 10:
        says("The inn is closed.");
        // Each entry of the closed-inn loop offers the other topics and leaves out the one just
        // answered, so a new topic must be added to all the others.
        reply(11, synnoveatalk::Goodbye);
        reply(4, synnoveatalk::Drink);
        reply(12, synnoveatalk::Name);
        reply(13, synnoveatalk::WhyClosed);
        offerChoices();
        return true;
    case 4:
        says("The inn and the tavern are both closed.");
        reply(11, synnoveatalk::Goodbye);
        reply(12, synnoveatalk::Name);
        reply(13, synnoveatalk::WhyClosed);
        offerChoices();
        return true;
    case 12:
        says("I am Synnovea, and this is my friend Emile.");
        emile("Hello there.");
        says("As I said, we are closed.");
        reply(11, synnoveatalk::Goodbye);
        reply(4, synnoveatalk::Drink);
        reply(13, synnoveatalk::WhyClosed);
        offerChoices();
        return true;
    case 13:
        says("Business was poor, and I would rather sit with my friend.");
        reply(11, synnoveatalk::Goodbye);
        reply(4, synnoveatalk::Drink);
        reply(12, synnoveatalk::Name);
        offerChoices();
        return true;
    case 8:
        says("The place is still closed.");
        emile("What about the man staying in the back room?");
        says("Him? I charge him triple, and he does not even know it.");
        end();
        return true;
    case 6:
        says("I have second thoughts about charging that man triple.");
        emile("Does he pay it?");
        says("He does. It still feels wrong.");
        end();
        return true;
    case 7:
        says("Forgive my rudeness before. The first drink is on me; after that thou payest, or get Emile to pay.");
        emile("I gave back the gold, I did!");
        // Built by hand because the question about the tavern stands between Goodbye and the room,
        // where roomOrDrink has no place for it.
        reply(11, synnoveatalk::Goodbye);
        reply(9, "Hast thou opened the tavern?");
        reply(14, synnoveatalk::Room);
        reply(5, synnoveatalk::DrinkPlease);
        offerChoices();
        return true;
    case 9:
        says("I have opened again.");
        roomOrDrink();
        return true;
    case 5:
        openMerchantBuyPage(Drinks);
        // Leads back into the shop menu, so several purchases fit in one talk.
        then(15);
        return true;
    case 15:
        says("Can I get thee anything else?");
        roomOrDrink();
        return true;
    case 14:
        says("A room is 150 gold a night.");
        // Exactly 150 gold is enough; with 149 the avatar declines and the talk returns to 15. The
        // price in the spoken line is plain text and must be changed along with RoomPrice.
        if (countItem(avatarRecord(), GoldType) < RoomPrice) {
            ScriptedDialogue::says(0, "I cannot pay that.");
            then(15);
            return true;
        }
        reply(15, "No, thank thee.");
        reply(16, "Agreed.");
        offerChoices();
        return true;
    case 16:
        says("Here is thy key.", synnoveatalk::GiveGesture);
        addGesture(avatarRecord(), synnoveatalk::TakeGesture, 0);
        // The gold is not counted again here: this entry relies on being reached through the reply
        // that 14 queues after its check.
        removeItemQuantity(avatarRecord(), GoldType, RoomPrice);
        giveItem(avatarRecord(), RoomKey, RoomKeyTag, 1);
        then(15);
        return true;
    case 100:
        says("Hello.");
        end();
        return true;
    case 11:
        end();
        return true;
    default:
        return false;
    }
}
