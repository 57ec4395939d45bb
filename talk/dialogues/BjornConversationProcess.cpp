/*
 * Plays Bjorn's tavern talk, in which he trades a hint about a password for gold while Aneassa
 * mocks him from the side. Step 1 picks an opening from what earlier talks left in the game flags,
 * and from there the number in each offered reply names the next step. Refusing to pay or coming
 * up short sets a flag, so a later talk can resume at the bargain instead of the greeting.
 */
#include "talk/dialogues/BjornConversationProcess.h"

#include "talk/dialogues/AneassaConversationProcess.h"

namespace bjorntalk {

constexpr int WhirlpoolsGone = 164;
constexpr int SeekingNewDizirura = 386;
constexpr int SeekingPassword = 387;
constexpr int NoTell = 389;
constexpr int NoMoney = 390;
constexpr int NoPay = 391;
constexpr int NoName = 392;
constexpr int KnowsAvatar = 457;
// Bjorn's lines at steps 15 and 17 spell out 50 as text, so a new price must be changed there too.
constexpr int HintPrice = 50;
constexpr int GoodbyeGesture = 57;

constexpr const char* NewDizirura = "What can you tell me about New Dizirura?";
constexpr const char* Whirlpools = "Do you know anything about the whirlpools?";
constexpr const char* Name = "Hello, what's your name?";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* DontWorry = "You don't worry about who I am.";
constexpr const char* ImTheAvatar = "Sorry, I'm the Avatar.";

} // namespace bjorntalk

// The order of the list matters: Bjorn comes first, so getParticipant(0) in the gesture steps is
// him, while spoken lines pick their speaker by NPC number.
BjornConversationProcess::BjornConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("BjornConversationProcess", {Npc, AneassaConversationProcess::Npc}, item, other, a, b)
{
}

// Shared by steps 13, 15 and 17, so a returning avatar gets the same two replies as at the first
// offer: 12 refuses and 19 pays.
void BjornConversationProcess::offerPayment()
{
    offer({{12, "I'm not going to pay you for information."}, {19, "Okay, here's your gold. What's the password?"}});
}

bool BjornConversationProcess::step(std::int32_t current)
{
    constexpr int Aneassa = AneassaConversationProcess::Npc;
    switch (current) {
    case 1:
        // The order decides when several flags are set, since no step clears them. An avatar who
        // refused to pay (391) and later came up short (390) gets step 13, not 15. Once 164 is set
        // the bargain is passed over, and the talk stays within steps 20, 21 and 6.
        if (getFlag(bjorntalk::WhirlpoolsGone))
            then(20);
        else if (getFlag(bjorntalk::NoMoney))
            then(13);
        else if (getFlag(bjorntalk::NoPay))
            then(15);
        else if (getFlag(bjorntalk::NoTell))
            then(14);
        else
            then(4);
        return true;
    case 4:
        says(Npc, getFlag(bjorntalk::KnowsAvatar) ? "Greetings, Avatar." : "Greetings, stranger.");
        offer({{11, bjorntalk::Name}, {10, bjorntalk::NewDizirura}, {18, bjorntalk::Whirlpools}, {6, bjorntalk::Goodbye}});
        return true;
    case 5:
        setFlag(bjorntalk::KnowsAvatar);
        says(Npc, "The Avatar? Really? I know little of the column.");
        says(Npc, "But a sailor's hunch ties it to the whirlpools.");
        offer({{10, bjorntalk::NewDizirura}, {18, bjorntalk::Whirlpools}, {6, bjorntalk::Goodbye}});
        return true;
    case 6:
        addGesture(getParticipant(0), bjorntalk::GoodbyeGesture, 0);
        end();
        return true;
    case 7:
        says(Npc, "You ask a lot of questions. Who are you?");
        offer({{16, bjorntalk::DontWorry}, {8, "Just think of me as a friend."}, {5, bjorntalk::ImTheAvatar}});
        return true;
    case 8:
        says(Npc, "I have all the friends I need. Who are you?");
        // The friend reply is dropped here, so the player must either give his name through 5 or
        // end the talk through 16.
        offer({{16, bjorntalk::DontWorry}, {5, bjorntalk::ImTheAvatar}});
        return true;
    case 9:
        says(Npc, "No ship can put in at New Dizirura.");
        avatarSays("Is there another way?");
        says(Npc, "Ask Keagan, the map maker. Who would want to go there, anyway?");
        // This sets 386, whereas the password reply at step 10 depends on 387, so asking the way
        // does not by itself open the bargain.
        setFlag(bjorntalk::SeekingNewDizirura);
        offer({{10, bjorntalk::NewDizirura}, {18, bjorntalk::Whirlpools}, {11, "What's your name?"}, {6, bjorntalk::Goodbye}});
        return true;
    case 10:
        says(Npc, "New Dizirura is nearly empty. The shepherds left.");
        says(Npc, "It was always dull, if you ask me.");
        // Flag 387 swaps the first reply: with it the talk can go on to the price at 17, without
        // it to the map maker at 9. option() puts this one reply ahead of the fixed three that
        // offer() adds.
        if (getFlag(bjorntalk::SeekingPassword))
            option(17, "Do you know the tunnel's password?");
        else
            option(9, "How do I get to New Dizirura?");
        offer({{18, bjorntalk::Whirlpools}, {11, "What's your name?"}, {6, bjorntalk::Goodbye}});
        return true;
    case 11:
        says(Npc, "I'm Bjorn, and this is Aneassa, my best friend.");
        says(Aneassa, "Only because I won't be his lover.");
        says(Npc, "Because she serves me drinks.");
        offer({{10, bjorntalk::NewDizirura}, {18, bjorntalk::Whirlpools}, {6, bjorntalk::Goodbye}});
        return true;
    case 12:
        says(Npc, "Then we have nothing more to talk about.");
        // Makes the next talk open at 15 with the price, unless 164 or 390 is also set.
        setFlag(bjorntalk::NoPay);
        end();
        return true;
    case 13:
        says(Npc, "You're back. I hope you have the gold this time.");
        offerPayment();
        return true;
    case 14:
        says(Npc, "Mr. No Name wants to ask more? Your name first.");
        offer({{16, bjorntalk::DontWorry}, {5, bjorntalk::ImTheAvatar}});
        return true;
    case 15:
        says(Npc, "My price hasn't changed. 50 gold for the password.");
        offerPayment();
        return true;
    case 16:
        says(Npc, "Then I need not answer your questions either.");
        says(Npc, "Now, Aneassa, where were we?");
        setFlag(bjorntalk::NoName);
        end();
        return true;
    case 17:
        says(Npc, "Not so loud! I know the password, but it will cost you.");
        avatarSays("How much?");
        says(Npc, "50 gold.");
        offerPayment();
        return true;
    case 18:
        says(Npc, "I know the whirlpools are dangerous.");
        avatarSays("What else?");
        says(Npc, "There were only a few before the column rose.");
        says(Npc, "Within a few years they were everywhere.");
        says(Npc, "It's dangerous out there.");
        says(Aneassa, "That's why he drinks here instead of sailing.");
        says(Npc, "Fetch me another beer, woman.");
        says(Npc, "As if she were my wife.");
        offer({{10, bjorntalk::NewDizirura}, {7, "Do you know anything about the columns?"}, {6, bjorntalk::Goodbye}});
        return true;
    case 19:
        // Both gestures come before the gold is counted, so they are added even when the purchase
        // fails.
        addGesture(avatarRecord(), AvatarGesture, 0);
        addGesture(getParticipant(0), SellerGesture, 0);
        // Exactly 50 gold is enough and 49 is not. The test must stay ahead of takeGold(), so that
        // he is not charged for more than he carries.
        if (avatarGold() < bjorntalk::HintPrice) {
            says(Npc, "Come back when you have the money.");
            setFlag(bjorntalk::NoMoney);
        } else {
            takeGold(bjorntalk::HintPrice);
            says(Npc, "I don't have the password myself, but Zuriv does.");
            says(Npc, "Go and see her.");
        }
        end();
        return true;
    case 20:
        says(Npc, "Greetings! Come in for a drink?");
        offer({{21, "A drink, perhaps. You are here again?"}, {6, bjorntalk::Goodbye}});
        return true;
    case 21:
        says(Aneassa, "He never left.");
        says(Npc, "Very funny. I'll sail again now that the whirlpools are gone.");
        says(Aneassa, "Keep drinking and the sea legs will come back.");
        end();
        return true;
    default:
        return false;
    }
}
