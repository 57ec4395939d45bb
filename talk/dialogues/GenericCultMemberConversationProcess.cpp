/*
 * Leaves the talk list empty, so entry 1 ends silently, and gives the approach list alone to the
 * inherited step.
 */
#include "talk/dialogues/GenericCultMemberConversationProcess.h"

namespace {

// One of the six is drawn at each approach; the base refers to this static array without copying
// it.
constexpr const char* onApproach[] = {
    "All hail Zeroriri, queen of the deep!",
    "The serpent queen sees you, stranger.",
    "Leave this place before the queen takes notice of you!",
    "Glory to the scales of Zeroriri!",
    "You do not belong here. Go, while you can.",
    "The queen's coils shall hold the world!",
};

} // namespace

GenericCultMemberConversationProcess::GenericCultMemberConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                           std::int32_t b)
    : GenericConversationProcess("GenericCultMemberConversationProcess", Npc, item, other, a, b, {}, onApproach)
{
}
