/*
 * Drives a sales pitch as a chain of numbered states: each call to step plays one state, which
 * names the next with then, offers answers that carry state numbers, or ends the talk. All routes
 * to a sale pass through state 10, and gold and goods change hands in state 13 alone.
 */
#include "talk/dialogues/JonahConversationProcess.h"

namespace {

constexpr int WhirlpoolsGone = 164;
constexpr int Treasure = 5602;
constexpr int PitchGesture = 38;
constexpr int PitchGestureDelay = 3000;

constexpr const char* MustGo = "Excuse me, I've got to go.";
constexpr const char* TooMuch = "That's too much for me.";
constexpr const char* Pass = "I'll pass this time. Farewell.";

} // namespace

JonahConversationProcess::JonahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("JonahConversationProcess", {Npc}, item, other, a, b)
{
}

bool JonahConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Once the whirlpools are gone the pitch is short: 17 goes straight on to 10, while 18
        // leads through 5 or 4 to 16 and 8 before a price can be accepted.
        then(getFlag(WhirlpoolsGone) ? 17 : 18);
        return true;
    case 2:
        saysUnstaged(Npc, "Step right up! Be rich, smart, healthy and attractive!", true);
        end();
        return true;
    case 4:
        says(Npc, "But friend!");
        says(Npc, "It is a one-time offer that will change your life.");
        offer({{7, "Well, in that case..."}, {6, "I'm not interested and will be on my way."}, {19, MustGo}});
        return true;
    case 5:
    case 7:
        then(16);
        return true;
    case 8:
        says(Npc, "And it is yours for the low price of half your gold.");
        offer({{11, TooMuch}, {12, "Do you take me for a common fool?"}, {10, "An unbelievable deal!"}});
        return true;
    case 10:
        says(Npc, "Open your purse and the treasure is yours.");
        offer({{13, "Here you are."}, {14, Pass}});
        return true;
    case 11:
        // The discount is talk only: neither answer leads to 10 or 13, so this branch gives up the
        // sale.
        says(Npc, "For you, a special discount!");
        offer({{15, "No, absolutely not."}, {14, Pass}});
        return true;
    case 12:
        says(Npc, "But, friend...");
        offer({{11, TooMuch}, {15, "No, absolutely not."}});
        return true;
    case 13: {
        addGesture(getParticipant(0), SellerGesture, 0);
        addGesture(avatarRecord(), AvatarGesture, 0);
        const int gold = avatarGold();
        // Tested before gold moves, so an empty purse gets two lines, loses nothing and receives
        // no treasure.
        if (gold < 1) {
            avatarSays("I'm out of gold.");
            says(Npc, "Come back when you have some money.");
        } else {
            // Integer division rounds down, so 7 gold costs 3 and 100 costs 50. A single coin is a
            // case of its own, as 1 / 2 is 0 and the treasure would then be free.
            takeGold(gold == 1 ? 1 : gold / 2);
            says(Npc, "Here it is!");
            giveItem(avatarRecord(), Treasure, 0, 1);
        }
        end();
        return true;
    }
    case 16:
        says(Npc, "It does everything! It even slices an onion into a party decoration!");
        addGesture(getParticipant(0), PitchGesture, PitchGestureDelay);
        offer({{8, "How have I ever lived without this treasure?"},
               {9, "Stop, I don't have time for slick salesmen."}, {19, MustGo}});
        return true;
    case 17:
        says(Npc, "It is yours for half your gold, in ten easy instalments.");
        then(10);
        return true;
    case 18:
        says(Npc, "Greetings, friend! I have just come upon a special treasure.");
        says(Npc, "Would you like to see it?");
        offer({{5, "Yes, what is it?"}, {4, "Not today, thank you."}, {19, MustGo}});
        return true;
    default:
        return false;
    }
}
