/*
 * Picks a remark for the camp's men and women, with the flag SacrificeCleansed choosing the surly
 * or the friendly list and a draw of 0 to 2 choosing the line.
 */
#include "talk/dialogues/RerovGenericGypsyConversationProcess.h"

#include "core/Random.h"

namespace {

constexpr int SacrificeCleansed = 236;

// Each list must hold at least three lines, since both remark methods draw below 3 whichever list
// is used.
constexpr const char* MenBefore[] = {"Stay away from the lunatics of Lakemere.", "Leave me be.",
                                     "Do not start trouble with gypsies."};
constexpr const char* MenAfter[] = {"A good day today.", "Hello, traveller.", "Things are much better now."};
constexpr const char* WomenBefore[] = {"Stay away from here, stranger.", "Leave me alone or be cursed.",
                                       "Does Irina make more money than I?"};
constexpr const char* WomenAfter[] = {"A good day today.", "Hello, traveller.", "Good fortune to you, friend."};

} // namespace

const char* RerovGenericGypsyMaleConversationProcess::remark()
{
    const int draw = randomBelow(3);
    return (getFlag(SacrificeCleansed) ? MenAfter : MenBefore)[draw];
}

const char* RerovGenericGypsyFemaleConversationProcess::remark()
{
    const int draw = randomBelow(3);
    return (getFlag(SacrificeCleansed) ? WomenAfter : WomenBefore)[draw];
}
