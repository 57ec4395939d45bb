/*
 * Picks the reply to a talk from two flags in state 1 and plays the freed captive's thanks in
 * state 101; neither scene leads to a further state.
 */
#include "talk/dialogues/LinusConversationProcess.h"

#include "talk/dialogues/BrutusConversationProcess.h"

namespace {

constexpr int LinusFreed = 171;
constexpr int ConvoAttempted = 421;

} // namespace

LinusConversationProcess::LinusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("LinusConversationProcess", {Npc, BrutusConversationProcess::Npc}, item, other, a, b)
{
}

bool LinusConversationProcess::step(std::int32_t current)
{
    constexpr int Brutus = BrutusConversationProcess::Npc;
    switch (current) {
    case 1:
        // LinusFreed is tested first because ConvoAttempted stays set after the first refusal; in
        // the other order a freed Linus could still be answered by Brutus's "Back off!".
        if (getFlag(LinusFreed)) {
            says(Npc, "Thank you again for saving me.");
        } else if (getFlag(ConvoAttempted)) {
            says(Brutus, "Back off!");
        } else {
            // Set on the first try, so the next one gets the shorter rebuff.
            setFlag(ConvoAttempted);
            says(Brutus, "You can talk to him when I am finished with him.");
        }
        end();
        return true;
    case 101:
        says(Npc, "Thank you, stranger. I am no pirate; they took me when they boarded my ship, and most of "
                  "the crew died.");
        avatarSays("Were there other captives?");
        says(Npc, "Only the captain. They hold him in a cave until a ransom is paid.");
        avatarSays("Take care of yourself.");
        says(Npc, "Thank you again.");
        end();
        return true;
    default:
        return false;
    }
}
