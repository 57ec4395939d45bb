/*
 * Supplies the spirituality shrine's Script; the base class runs the talk.
 */
#include "talk/dialogues/ShrineSpiritualityConversationProcess.h"

// Values are positional. The explicit null among the aid lines is skipped when they are spoken, as
// are the unfilled entries after it. Strength at 8 reserves 8 to 11, so release can be 12.
const ShrineConversationProcess::Script ShrineSpiritualityConversationProcess::shrine = {
    "ShrineSpiritualityConversationProcess",
    Npc,
    222,
    "ae",
    20, 17, 18,
    19, 6, 7,
    4, 13, 14, 15, 16,
    5, 0,
    8, 12,
    "Speak the mantra of spirituality.",
    {"I am corrupted, Avatar. Bring me my sigil, my mantra and the glyph of my anti-virtue.",
      "Then shall I be pure once more.",
      nullptr},
    "The Shrine of Spirituality has been cleansed.",
};

ShrineSpiritualityConversationProcess::ShrineSpiritualityConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                             std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
