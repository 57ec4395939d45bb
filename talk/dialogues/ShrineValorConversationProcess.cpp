/*
 * Supplies the valor shrine's Script; the base class runs the talk.
 */
#include "talk/dialogues/ShrineValorConversationProcess.h"

// Values are positional. The null journal means that accepting the mantra in the cleansing
// sequence writes no entry. Strength at 8 reserves 8 to 11.
const ShrineConversationProcess::Script ShrineValorConversationProcess::shrine = {
    "ShrineValorConversationProcess",
    Npc,
    123,
    "ka",
    20, 17, 18,
    19, 6, 7,
    4, 13, 14, 15, 16,
    5, 0,
    8, 12,
    "Speak the mantra of valor.",
    {"I am corrupted, Avatar. Cowardice has taken hold of me.",
      "Bring me the sigil of valor, my mantra, and the glyph of my anti-virtue.",
      "Then shall I be pure once more."},
    nullptr,
};

ShrineValorConversationProcess::ShrineValorConversationProcess(Item* item, Item* other, std::int32_t a,
                                                               std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
