/*
 * Supplies the humility shrine's Script; the base class runs the talk.
 */
#include "talk/dialogues/ShrineHumilityConversationProcess.h"

// Values are positional: here words is 15 and parting 14. Strength at 9 reserves 9 to 12. The
// afterAid state 20 lets the aid request go on to trigger script 3.
const ShrineConversationProcess::Script ShrineHumilityConversationProcess::shrine = {
    "ShrineHumilityConversationProcess",
    Npc,
    164,
    "tor",
    22, 18, 19,
    21, 7, 8,
    4, 15, 14, 16, 17,
    5, 20,
    9, 13,
    "Speak the mantra of humility.",
    {"I am corrupted, Avatar. The false prophet has defiled me.",
      "Bring me the sigil of humility, my mantra, and the glyph of pride.",
      "Then shall I be pure once more."},
    "The Shrine of Humility has been cleansed.",
};

ShrineHumilityConversationProcess::ShrineHumilityConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                     std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
