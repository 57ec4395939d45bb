/*
 * Supplies two fixed lists to the shared generic step, which draws one remark per talk and then
 * ends it; no state is kept between talks, so a remark can repeat.
 */
#include "talk/dialogues/GenericChildFemaleConversationProcess.h"

namespace genericchildfemaletalk {

// The base class keeps only a span over this array, so it must have static storage; the length is
// taken from the array, and lines can be added freely.
constexpr const char* onTalk[] = {
    "Do you like my ribbon?",
    "I am helping my mother today.",
    "Have you ever seen a dragon?",
    "My doll's name is Pip.",
    "I know a secret, but I will not tell.",
    "Flowers grow best by the river.",
    "Are you going on an adventure?",
    "My brother is always teasing me.",
    "I can count to a hundred!",
    "The cat had kittens last week.",
    "Will you come back tomorrow?",
};
constexpr const char* onApproach[] = {
    "Hello!",
    "Good day!",
    "Hi there!",
    "Where did you come from?",
    "Nice boots!",
    "I am playing a game.",
    "Shh, I am hiding!",
    "Bye bye!",
};

} // namespace genericchildfemaletalk

GenericChildFemaleConversationProcess::GenericChildFemaleConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                             std::int32_t b)
    : GenericConversationProcess("GenericChildFemaleConversationProcess", Npc, item, other, a, b, genericchildfemaletalk::onTalk, genericchildfemaletalk::onApproach)
{
}
