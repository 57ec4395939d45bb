/*
 * Maps a run of entry numbers onto a table of remarks, speaks the one asked for and ends.
 */
#include "talk/dialogues/EnilesConversationProcess.h"

#include <array>

namespace {

constexpr std::int32_t FirstEntry = 100;
constexpr std::array<const char*, 7> remarks = {
    "Gypsy! Here, my pet!",
    "I sense an intruder.",
    "Gypsy, get rid of this intruder!",
    "Gypsy, mind your diet. Spit that one out.",
    "My poor Gypsy! What have you done to her?",
    "You will leave this cave only over my dead body!",
    "There are three of them!",
};

} // namespace

EnilesConversationProcess::EnilesConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("EnilesConversationProcess");
    init({Npc});
}

bool EnilesConversationProcess::step(std::int32_t current)
{
    // The range test comes before the subtraction, so the index stays within the table: 102 gives
    // index 2, 106 gives the last, 6, and 99 or 107 is refused.
    if (current < FirstEntry || current >= FirstEntry + static_cast<std::int32_t>(remarks.size()))
        return false;
    say(makeLine(getParticipant(0), remarks[static_cast<std::size_t>(current - FirstEntry)], -1, 0), -1, 0, 1, 0,
        100);
    end();
    return true;
}
