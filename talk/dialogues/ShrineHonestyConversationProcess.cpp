/*
 * Supplies the honesty shrine's states and texts as one constant Script and hands it to the base
 * class, whose step() does all the work.
 */
#include "talk/dialogues/ShrineHonestyConversationProcess.h"

// Designated initializers must follow the field order of Script. Strength at 6 also claims 7, 8
// and 9 for dexterity, intelligence and karma, so no other state may use those, and release comes
// at 10. The single failure line leaves the second entry null, which wrongMantra() skips. A null
// attributeQuestion selects the shared question.
const ShrineConversationProcess::Script ShrineHonestyConversationProcess::shrine = {
    .className = "ShrineHonestyConversationProcess",
    .npc = Npc,
    .cleansedFlag = CleansedFlag,
    .mantra = "ren",
    .playerMantra = 20, .playerRight = 17, .playerWrong = 18,
    .cleansingMantra = 19, .cleansingRight = 4, .cleansingWrong = 5,
    .offer = 12, .words = 13, .parting = 14, .wordsRight = 15, .wordsWrong = 16,
    .aid = 11, .afterAid = 0,
    .strength = 6, .release = 10,
    .mantraPrompt = "Speak the mantra of honesty.",
    .aidLines = {
        "Vezereve was once the city of honesty, but deceit has corrupted it.",
        "Return to me with the Writ and the Glyph of Vexmire.",
        "Only then shall Vezereve be purified.",
        "Where the Writ lies I cannot tell thee. The Glyph lies deep within the Dungeon of Vexmire.",
        "Go now, and make haste.",
    },
    .journal = "I cleansed the shrine of honesty. Perhaps Vezereve may return to honesty now.",
    .failureLines = {
        "Thou hast failed. Only those who walk with honesty may unlock my secrets. Cleanse thy soul of "
        "deceit and try again.",
    },
    .forgotten = "Thou hast forgotten the mantra of honesty, the very words with which thou didst restore me.",
    .restoredLines = {
        "I am clean once more, and I thank thee, Avatar. Yet more remains to be done.",
        "The moons draw ever nearer. Stop their fall, and keep to honesty.",
    },
    .farewell = "Walk with honesty.",
    .learnTheWords = "Learn the words of restoration and come back to me.",
    .attributeQuestion = nullptr,
};

// The static Script is passed by reference, so it needs no copy for each talk.
ShrineHonestyConversationProcess::ShrineHonestyConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                   std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
