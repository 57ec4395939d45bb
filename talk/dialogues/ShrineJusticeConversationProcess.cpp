/*
 * Supplies the justice shrine's Script; the base class runs the talk.
 */
#include "talk/dialogues/ShrineJusticeConversationProcess.h"

// Values are positional, so a new field in the middle of Script would shift them. Strength at 8
// reserves 8 to 11, just below release at 12, and the omitted texts use the shared lines.
const ShrineConversationProcess::Script ShrineJusticeConversationProcess::shrine = {
    "ShrineJusticeConversationProcess",
    Npc,
    249,
    "sil",
    20, 17, 18,
    19, 6, 7,
    4, 13, 14, 15, 16,
    5, 0,
    8, 12,
    "Speak the mantra of justice.",
    {"I am corrupted, Avatar. Injustice has taken hold of me.",
      "Bring me the sigil of justice, my mantra, and the glyph of my anti-virtue.",
      "Then shall I be pure once more."},
    "The Shrine of Justice has been cleansed.",
};

ShrineJusticeConversationProcess::ShrineJusticeConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                   std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
