/*
 * Handles both a sale and a plea from a cell, choosing by where Montego is and which flags are
 * set. Her location is looked up afresh on each call of step, and steps 1 and 2 branch on it. At
 * large, the sale runs from step 1 through 16 to payment in step 14; in the cell, step 4 leads to
 * a plea that can be accepted, questioned or refused. The flags set on the way change the greeting
 * next time.
 */
#include "talk/dialogues/MontegoConversationProcess.h"

namespace montegotalk {

constexpr int WalkedAway = 332;
constexpr int StopSlaving = 419;
constexpr int KatieFreed = 451;
constexpr int KatieBought = 514;
constexpr int Cell = 44;
constexpr int Price = 3000;

constexpr const char* HappyToHelp = "I'll be happy to help.";
constexpr const char* WhatDidYouDo = "What did you do to get thrown in here?";
constexpr const char* MustGo = "Sorry, I must go. Farewell.";

} // namespace montegotalk

// The base class takes the name and the participant list as arguments, so the body has nothing
// left to set up.
MontegoConversationProcess::MontegoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("MontegoConversationProcess", {Npc}, item, other, a, b)
{
}

bool MontegoConversationProcess::step(std::int32_t current)
{
    const bool jailed = isNpcInArea(getParticipant(0), montegotalk::Cell);
    switch (current) {
    case 1:
    case 100:
        // Being in the cell outweighs the other flags. Outside it KatieBought is tested before
        // StopSlaving, so with both set she speaks of having no more girls and step 11 is not
        // reached.
        if (jailed) {
            then(getFlag(montegotalk::StopSlaving) ? 12 : 4);
        } else if (getFlag(montegotalk::KatieBought)) {
            says(Npc, "I have no more girls like the last one, but I will find something to suit you.");
            end();
        } else if (getFlag(montegotalk::StopSlaving)) {
            then(11);
        } else {
            says(Npc, "Come, look over the girl on offer.");
            offer({{16, "I will buy this girl."}, {13, "Farewell."}});
        }
        return true;
    case 2:
        // In the cell she calls out only until StopSlaving is set; after that this step ends
        // without a word.
        if (!jailed) {
            saysUnstaged(Npc, "The auction begins! One fine girl for sale!", true);
            saysUnstaged(Npc, "Strong and healthy, she is. Take a look, stranger.", true);
        } else if (!getFlag(montegotalk::StopSlaving)) {
            saysUnstaged(Npc, "Let me out of here! Please!", true);
        }
        end();
        return true;
    case 4:
        // Steps 5 and 6 differ in the opening line alone and offer the same three answers.
        // WalkedAway, set by the refusal in step 7, selects the reproachful one.
        then(getFlag(montegotalk::WalkedAway) ? 5 : 6);
        return true;
    case 5:
        says(Npc, "You again. This time do not walk by. Let me out!");
        offer({{9, montegotalk::HappyToHelp}, {8, montegotalk::WhatDidYouDo}, {7, montegotalk::MustGo}});
        return true;
    case 6:
        says(Npc, "Please, let me out. I am innocent!");
        offer({{9, montegotalk::HappyToHelp}, {8, montegotalk::WhatDidYouDo}, {7, montegotalk::MustGo}});
        return true;
    case 7:
        says(Npc, "You cannot walk away! Open this door!");
        setFlag(montegotalk::WalkedAway);
        end();
        return true;
    case 8:
        says(Npc, "They jailed me for slaving, though slavery is legal in Rozezidad'o Rid.");
        says(Npc, "I would understand it in Vezereve or the capital, but here?");
        says(Npc, "Let me out.");
        journal("I found Montego in a cell. She sold a girl and claims she kept within the town's law. She "
                "wants me to let her out.");
        // Her crime has just been explained, so that question is dropped and only helping or
        // leaving remains.
        offer({{9, montegotalk::HappyToHelp}, {7, montegotalk::MustGo}});
        return true;
    case 9:
        says(Npc, "Open the door from your side. Quickly!");
        // Agreeing to help costs the avatar one point of maximum mana.
        adjustMaxMana(avatarRecord(), -1);
        says(Npc, "Thank you for the favour.");
        end();
        return true;
    case 10:
        says(Npc, "All right, I agree. Slaving has become too hard a living.");
        setFlag(montegotalk::StopSlaving);
        end();
        return true;
    case 11:
        says(Npc, "Greetings.");
        avatarSays("I thought you were going to quit the slave trade.");
        says(Npc, "It is too profitable.");
        end();
        return true;
    case 12:
        says(Npc, "Thank you again for letting me out.");
        end();
        return true;
    case 14:
        // The purse is checked before anything is taken or set, so a refusal changes nothing and
        // the player can return later. Exactly 3000 is enough, while 2999 is turned away.
        if (avatarGold() < montegotalk::Price) {
            says(Npc, "Come back when you have the money.");
        } else {
            takeGold(montegotalk::Price);
            says(Npc, "Sold, for three thousand gold!");
            setFlag(montegotalk::KatieFreed);
            // This flag closes the sale: step 1 tests it before making the offer, so the price
            // cannot be charged again by that route. KatieFreed is set beside it but is not read
            // in this dialogue.
            setFlag(montegotalk::KatieBought);
            journal("I freed the girl Katie, who was to be sold into slavery.");
        }
        end();
        return true;
    case 15:
        says(Npc, "Then stop wasting my time.");
        end();
        return true;
    case 16:
        says(Npc, "The price is 3,000 gold. Do you still want her?");
        offer({{15, "Three thousand? I can't afford that."}, {14, "Yes, I'll buy her."}});
        return true;
    default:
        return false;
    }
}
