/*
 * Runs a short paid encounter: at her place, steps 1 and 101 both lead to the offer in step 8,
 * then 13 names the price, 10 takes the gold and 9 fires the trigger. Elsewhere step 1 ends
 * silently, while step 101 first calls the avatar over.
 */
#include "talk/dialogues/JadeConversationProcess.h"

namespace {

constexpr int Place = 41;
// The price is also spelled out in the spoken line of step 13, so the two have to be changed
// together.
constexpr int Price = 100;
constexpr int GoodTime = 2;

} // namespace

JadeConversationProcess::JadeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("JadeConversationProcess", {Npc}, item, other, a, b)
{
}

bool JadeConversationProcess::step(std::int32_t current)
{
    const bool atHerPlace = isNpcInArea(getParticipant(0), Place);
    switch (current) {
    case 1:
        if (atHerPlace)
            then(8);
        else
            end();
        return true;
    case 101:
        if (atHerPlace) {
            then(8);
        } else {
            saysUnstaged(Npc, "Hey, handsome! Come and see me.", true);
            end();
        }
        return true;
    case 8:
        says(Npc, "Want to party?");
        offer({{13, "Sure, let's go."}, {5, "No thanks, I have to go now."}});
        return true;
    case 13:
        says(Npc, "It's 100 gold. Do you still want a good time?");
        offer({{11, "On second thought, goodbye."}, {10, "Yeah, I'm game."}});
        return true;
    case 10:
        // Exactly 100 gold is enough; with 99 she sends the avatar away and takes nothing.
        if (avatarGold() < Price) {
            says(Npc, "Come back when you have the money.");
            end();
        } else {
            says(Npc, "Let's get to it.");
            // The gold is taken before step 9 fires the trigger, so the trigger is reached only
            // once the price has been paid.
            takeGold(Price);
            then(9);
        }
        return true;
    case 9:
        triggerItem(getParticipant(0), GoodTime);
        end();
        return true;
    case 11:
        says(Npc, "Cold feet? You know where to find me.");
        end();
        return true;
    case 100:
        says(Npc, "That was fun. Come back any time.");
        end();
        return true;
    default:
        return false;
    }
}
