/*
 * Plays a parrot's short talk as a small state machine. State 100 reads up to two flags and either
 * speaks and ends at once or hands over to state 8 or 9; only state 9 gives the player answers to
 * pick.
 */
#include "talk/dialogues/PearliConversationProcess.h"

namespace pearlitalk {

constexpr int WyvernFreed = 59;
constexpr int WhirlpoolsGone = 164;

} // namespace pearlitalk

PearliConversationProcess::PearliConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("PearliConversationProcess", {Npc}, item, other, a, b)
{
}

bool PearliConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 100:
        // This flag outranks the other: with both set, the cannon line plays and the whirlpool
        // flag is not read.
        if (getFlag(pearlitalk::WyvernFreed)) {
            saysUnstaged(Npc, "Squawk! Fire the cannon, open the cave!", true);
            end();
        } else {
            then(getFlag(pearlitalk::WhirlpoolsGone) ? 8 : 9);
        }
        return true;
    case 8:
        saysUnstaged(Npc, "Squawk! Saved the day! Saved the day!", true);
        saysUnstaged(Npc, "What's up with the moons? Squawk!", true);
        end();
        return true;
    case 9:
        says(Npc, "Squawk! The Guild is hoarding Wyvernwine!");
        offer({{4, "What?!"}, {5, "Shut up, noisy bird."}});
        return true;
    case 4:
        says(Npc, "Nothing at all! Nothing at all!");
        end();
        return true;
    case 5:
        says(Npc, "Squawk!");
        end();
        return true;
    default:
        return false;
    }
}
