// The Oracle and the demon Randolas of the Rozavud through the talk rig: tables of cases and the
// walker over every entry state.

#include "talk/dialogues/OracleConversationProcess.h"
#include "talk/dialogues/RandolasConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Oracle = OracleConversationProcess::Npc;
constexpr int Randolas = RandolasConversationProcess::Npc;

class RozavudTest : public ::testing::Test {
protected:
    TalkRig rig{{{Oracle, "Oracle"}, {Randolas, "Randolas"}}};
};

TEST_F(RozavudTest, Oracle)
{
    // Flag 279 marks the question as asked. With it entry 101 goes straight to the refusal and
    // entry 7 stays silent, until 487 brings back the list {14, 13}. Owning his part with 14 sets
    // 672 and pulls trigger 2, while 13 sets 671 and pulls none.
    const DialogueCase cases[] = {
        {"the clue to the mantra", {}, 100, {}, {}, 2, {{669, 1}}, 1},
        {"after the shrine: across the sea", {49}, 100, {}, {}, 2, {{670, 1}}, 1},
        {"owning his part: the book", {}, 101, {14}, {{14, 13}}, 3, {{279, 1}, {672, 1}}, 1, true, {{Oracle, 2}}},
        {"asked before: straight to the refusal", {279}, 101, {}, {}, 1, {{671, 1}}, 1},
        {"questions reopened: asked again, blames the Usurper", {279, 487}, 101, {13}, {{14, 13}}, 3,
         {{671, 1}}, 1},
        {"asked before: nothing at 7", {279}, 7, {}, {}, 0, {}, 0, false},
        {"the questions, then farewell", {}, 7, {9, 12}, {{11, 10, 9}, {11, 10, 12}}, 2, {}, 0},
        {"the return", {}, 6, {13}, {{14, 13}}, 3, {{279, 1}, {671, 1}}, 1},
        {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Oracle, c);
}

TEST_F(RozavudTest, Randolas)
{
    // The pair reads as Randolas against the avatar, who is number 0.
    const std::vector<std::pair<int, int>> fight = {{Randolas, 0}};
    // Pick 13 pulls trigger 1, and 14 after it adds trigger 2. The ways by 10 and by 15 end in the
    // fight and set 740, which makes a later talk at entry 100 fight without offering anything.
    // The empty braces before fight say that no trigger is expected.
    const DialogueCase cases[] = {
        {"trusted: his lair", {}, 100, {13, 14}, {{13, 11}, {14, 15}}, 9, {{674, 1}}, 1, true,
         {{Randolas, 1}, {Randolas, 2}}},
        {"the fool's errand, then the fight", {}, 100, {11, 10}, {{13, 11}, {13, 12, 10}}, 6,
         {{673, 1}, {740, 1}}, 1, true, {}, fight},
        {"no easy prey", {}, 100, {13, 15}, {{13, 11}, {14, 15}}, 10, {{674, 1}, {740, 1}}, 1, true,
         {{Randolas, 1}}, fight},
        // Without a line the talk is not staged: its fight starts in the combat system at once.
        {"turned on the avatar: the fight at once", {740}, 100, {}, {}, 0, {}, 0, false, {}, fight},
        {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Randolas, c);
}

TEST_F(RozavudTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Flags 49, 279 and 487 steer the Oracle and 740 steers Randolas; both are walked with all
    // five sets.
    const std::vector<std::map<int, int>> flagSets = {{}, {{49, 1}}, {{279, 1}}, {{279, 1}, {487, 1}}, {{740, 1}}};
    walkEveryEntry(rig, Oracle, {0, 6, 7, 100, 101}, flagSets);
    walkEveryEntry(rig, Randolas, {0, 100}, flagSets);
}

} // namespace
