/*
 * Gives the honor shrine its Script and adds a small dialogue of its own about a hero's ashes. The
 * override handles its extra states first and leaves every other number to the base class, so the
 * two sets of numbers must not overlap.
 */
#include "talk/dialogues/ShrineHonorConversationProcess.h"

// The values are positional and must keep the field order of Script. Strength at 17 reserves 17 to
// 20, and the fields left out at the end fall back to the shared lines.
const ShrineConversationProcess::Script ShrineHonorConversationProcess::shrine = {
    "ShrineHonorConversationProcess",
    Npc,
    117,
    "vosk",
    29, 26, 27,
    28, 15, 16,
    5, 22, 23, 24, 25,
    6, 0,
    17, 21,
    "Speak the mantra of honor.",
    {"I am corrupted, Avatar. Dishonor has taken hold of me.",
      "Bring me the sigil of honor, my mantra, and the glyph of my anti-virtue.",
      "Then shall I be pure once more."},
    "The Shrine of Honor has been cleansed.",
};

ShrineHonorConversationProcess::ShrineHonorConversationProcess(Item* item, Item* other, std::int32_t a,
                                                               std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}

bool ShrineHonorConversationProcess::step(std::int32_t current)
{
    switch (current) {
    // Without the ashes the talk goes straight to the aid request in state 6, with no mantra
    // asked.
    case 7:
        then(getFlag(AshesPlacedFlag) ? 8 : shrine.aid);
        return true;
    case 8:
        shrineSays("Thou hast brought the ashes of an honourable hero. Wilt thou speak with him, or meditate?");
        addChoice(9, nullptr, "I wish to speak to Durir.");
        addChoice(shrine.aid, nullptr, "I wish to meditate.");
        offerChoices();
        return true;
    case 9:
        shrineSays("Then speak the words of the Spirit Speak ritual.");
        end();
        return true;
    case 13:
        shrineSays("Thou dost lack focus.");
        addChoice(11002, nullptr, "Let me try again.");
        addChoice(14, nullptr, "Goodbye.");
        offerChoices();
        return true;
    // Trying again returns to the ritual prompt in state 9, which ends the talk.
    case 11002:
        then(9);
        return true;
    case 14:
        shrineSays("Find what the land has lost before thou speakest to the hero.");
        end();
        return true;
    default:
        return ShrineConversationProcess::step(current);
    }
}
