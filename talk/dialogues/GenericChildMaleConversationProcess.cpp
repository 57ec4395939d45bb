/*
 * Holds the remark tables for one kind of townsfolk and hands them to the base class, whose step
 * picks from the first on entry 1 and from the second on entry 2, then ends the talk.
 */
#include "talk/dialogues/GenericChildMaleConversationProcess.h"

namespace genericchildmaletalk {

// Draws are uniform over the array, so each of the 14 lines has a 1 in 14 chance; repeating a line
// would double its share.
constexpr const char* onTalk[] = {
    "Wanna play tag?",
    "My father says I cannot talk to strangers.",
    "I found a frog this morning!",
    "Are you a real knight?",
    "I am going to be a sailor one day.",
    "Have you seen my dog?",
    "I can throw a stone farther than anyone.",
    "Mum says supper is soon.",
    "Is that sword heavy?",
    "I am not scared of the dark. Much.",
    "Do you know any stories?",
    "The baker gives me crusts sometimes.",
    "I climbed the big tree by the well!",
    "Bet you cannot catch me!",
};
// Must outlive every process built from it, since the base stores a view and not a copy.
constexpr const char* onApproach[] = {
    "Hello!",
    "Hi, mister!",
    "Look at me!",
    "Where are you going?",
    "Are you lost?",
    "I am busy playing.",
    "Catch!",
    "You look funny.",
    "Hey!",
    "Bye!",
};

} // namespace genericchildmaletalk

GenericChildMaleConversationProcess::GenericChildMaleConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                         std::int32_t b)
    : GenericConversationProcess("GenericChildMaleConversationProcess", Npc, item, other, a, b, genericchildmaletalk::onTalk, genericchildmaletalk::onApproach)
{
}
