// Seline's ghost and Leeland, the sage's son, through the talk rig: tables of cases and the walker
// over every entry state.

#include "talk/dialogues/LeelandConversationProcess.h"
#include "talk/dialogues/SelineGhostConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Ghost = SelineGhostConversationProcess::Npc;
constexpr int Leeland = LeelandConversationProcess::Npc;

class SelineAndLeelandTest : public ::testing::Test {
protected:
    TalkRig rig{{{Ghost, "Seline Ghost"}, {Leeland, "Leeland"}}};
};

TEST_F(SelineAndLeelandTest, SelinesGhost)
{
    const DialogueCase cases[] = {
        {"sorry: she forgives", {}, 0, {4}, {{5, 4}}, 6, {}, 0},
        {"the Scaleguard", {}, 0, {5}, {{5, 4}}, 5, {}, 0},
        {"a greeting as the avatar comes near", {}, 2, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ghost, c);
}

TEST_F(SelineAndLeelandTest, Leeland)
{
    const std::vector<std::pair<int, int>> plea = {{Leeland, 2}};
    const std::vector<std::pair<int, int>> excuse = {{Leeland, 3}};
    const DialogueCase cases[] = {
        {"asks a stranger for help", {}, 0, {}, {}, 1, {}, 0},
        {"between the pleas: nothing", {44}, 0, {}, {}, 0, {}, 0, false},
        {"after the third plea: sorry", {44, 43}, 0, {}, {}, 1, {}, 0},
        {"first plea: where is your father", {}, 100, {5, 8}, {{6, 5, 23}, {8, 9}}, 5, {{665, 1}}, 1, true, plea},
        {"first plea: Esterwold first", {}, 100, {6, 9}, {{6, 5, 23}, {8, 9}}, 2, {}, 0, true, plea},
        {"first plea: no time", {}, 100, {23}, {{6, 5, 23}}, 1, {}, 0},
        {"caught out after the first plea", {}, 101, {}, {}, 6, {}, 0, true, excuse},
        {"his excuses after the second", {44}, 101, {26, 30, 28}, {{27, 26, 28}, {30, 27, 28}, {27, 26, 28}}, 5,
         {}, 0, true, excuse},
        {"the wild goose chase", {44}, 101, {27, 29, 28}, {{27, 26, 28}, {29, 26, 28}, {27, 26, 28}}, 5, {}, 0, true,
         excuse},
        {"after the third: nobody believes a liar", {43}, 101, {}, {}, 2, {}, 0},
        {"second plea, not believed", {}, 102, {14, 16}, {{15, 14}, {17, 16}}, 3, {{44, 1}}, 0, true, plea},
        {"second plea: his mother", {}, 102, {15}, {{15, 14}}, 3, {{44, 1}, {666, 1}}, 1, true, plea},
        {"third plea: doubted, then refused", {}, 103, {19, 22}, {{21, 19, 20}, {20, 22}}, 2, {{43, 1}, {667, 1}}, 1,
         true, plea},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Leeland, c);
}

TEST_F(SelineAndLeelandTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {{}, {{44, 1}}, {{43, 1}, {44, 1}}};
    walkEveryEntry(rig, Ghost, {0, 2}, flagSets);
    walkEveryEntry(rig, Leeland, {0, 100, 101, 102, 103}, flagSets, 1000, 6);
}

} // namespace
