/*
 * Supplies the numbers and texts of one shrine as a table and leaves the running of the talk to
 * ShrineConversationProcess. The class adds no steps of its own here.
 */
#include "talk/dialogues/ShrineCompassionConversationProcess.h"

// The fields are named, but C++ still requires them in the order in which Script declares them,
// and a field left out takes its default. The numbers from playerMantra to release all differ from
// one another, and a changed one should stay distinct. The aid lines and instructionJournal both
// tell of the Heart of Compassion and the mayor, so they must be edited together. The table is
// static, so it is shared by the conversations and outlives each of them.
const ShrineConversationProcess::Script ShrineCompassionConversationProcess::shrine = {
    .className = "ShrineCompassionConversationProcess",
    .npc = Npc,
    .cleansedFlag = CleansedFlag,
    .mantra = "ia",
    .playerMantra = 20, .playerRight = 17, .playerWrong = 18,
    .cleansingMantra = 19, .cleansingRight = 4, .cleansingWrong = 5,
    .offer = 12, .words = 13, .parting = 14, .wordsRight = 15, .wordsWrong = 16,
    .aid = 11, .afterAid = 0,
    .strength = 6, .release = 10,
    .mantraPrompt = "Speak the mantra of compassion.",
    .aidLines = {
        "Only one who is compassionate may unlock my mystery.",
        "Thou art come to stop the columns of the Usurper.",
        "Each dungeon holds a glyph of corruption.",
        "Join the glyph with the sigil of the virtue.",
        "The sigil of compassion is the Heart of Compassion, kept by the mayor of the capital.",
        "Place both upon the altar and speak my mantra.",
        "These two keys shall undo the corruption.",
    },
    .journal =
        "The shrine of compassion has been cleansed. Perhaps the people of the capital will now help the "
        "poor who live in the swamp.",
    .failureLines = {
        "Thou hast failed. Thou lackest compassion. Purge the cruelty from thyself.",
    },
    .forgotten = "Thou hast forgotten the mantra of compassion, with which thou didst restore me.",
    .restoredLines = {
        "Thy compassion for the people of Esterwold drives thy quest.",
    },
    .farewell = "Go with compassion.",
    .learnTheWords = "Learn the words of restoration and come back to me.",
    .attributeQuestion = "Which attribute wilt thou advance in?",
    .instructionSpell = 37,
    .instructionJournalGuard = 595,
    .instructionJournal =
        "The shrine of compassion told me to bring the glyph of its dungeon and the Heart of Compassion, "
        "which the mayor of the capital keeps, to its altar, and to speak its mantra there.",
};

// There is no setName or init call as in the other dialogues, because the name and the NPC number
// go to the base class inside the table.
ShrineCompassionConversationProcess::ShrineCompassionConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                         std::int32_t b)
    : ShrineConversationProcess(shrine, item, other, a, b)
{
}
