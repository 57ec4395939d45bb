/*
 * Supplies the sacrifice shrine's states and texts as one constant Script, which the base class
 * reads while it runs the talk.
 */
#include "talk/dialogues/ShrineSacrificeConversationProcess.h"

// Strength at 8 reserves 8 to 11 for the four advancements, with release right after at 12. Both
// failure lines are filled, so a wrong mantra before the cleansing gets the two in order. Only one
// restored line is given; the null second entry is skipped and the ritual question follows it.
// With afterAid at 0 this shrine does not reach the branch that runs trigger script 3.
const ShrineConversationProcess::Script ShrineSacrificeConversationProcess::shrine = {
    .className = "ShrineSacrificeConversationProcess",
    .npc = Npc,
    .cleansedFlag = CleansedFlag,
    .mantra = "dov",
    .playerMantra = 20, .playerRight = 17, .playerWrong = 18,
    .cleansingMantra = 19, .cleansingRight = 6, .cleansingWrong = 7,
    .offer = 5, .words = 13, .parting = 14, .wordsRight = 15, .wordsWrong = 16,
    .aid = 4, .afterAid = 0,
    .strength = 8, .release = 12,
    .mantraPrompt = "Speak the mantra of sacrifice.",
    .aidLines = {
        "The people of Rerov covet the goods of their neighbours, for greed has filled their hearts.",
        "This befell Rerov when my light was dimmed.",
        "The Usurper twisted this shrine, and with it the hearts of the people.",
        "Find the sigil among the people, and the glyph, and bring them to me.",
    },
    .journal = "I repaired the shrine of sacrifice. How fine the restored shrines are to behold.",
    .failureLines = {
        "That is not the mantra of sacrifice. Do not suffer from greed.",
        "Only when thou art purged of thine impurities canst thou purge this shrine.",
    },
    .forgotten = "Thou hast forgotten the mantra of sacrifice, with which thou didst restore me.",
    .restoredLines = {
        "The hearts of the people are freed from greed. A blessing upon thee, Avatar.",
    },
    .farewell = "Go forth, and show thy willingness to sacrifice.",
    .learnTheWords = "Thou must learn the words of restoration, and then return unto me.",
    .attributeQuestion = nullptr,
};

// The base class keeps a reference to this static Script for the whole talk.
ShrineSacrificeConversationProcess::ShrineSacrificeConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                       std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
