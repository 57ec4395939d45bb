// Castro and Felix, the captives of Scornhold, and the drowned crew of Captain Bill through the
// talk rig: the release's reward once, trigger code 2 on Felix once, the banter and the crew's
// replay and farewell.

#include "npc/NPCRecord.h"
#include "talk/dialogues/CaptainBillConversationProcess.h"
#include "talk/dialogues/CastroConversationProcess.h"
#include "talk/dialogues/DaveyConversationProcess.h"
#include "talk/dialogues/FelixConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The NPC numbers come from the conversation processes themselves, so the tables below follow a
// renumbering without an edit.
constexpr int Castro = CastroConversationProcess::Npc;
constexpr int Felix = FelixConversationProcess::Npc;
constexpr int Bill = CaptainBillConversationProcess::Npc;
constexpr int Davey = DaveyConversationProcess::Npc;
// Simon's number is taken from Captain Bill's process, the one whose scene he speaks in.
constexpr int Simon = CaptainBillConversationProcess::Simon;

using Triggers = std::vector<std::pair<int, int>>;

// Each test gets a rig of its own with all five people in it, since Castro's talk triggers Felix
// and Captain Bill's scene gives lines to Davey and Simon. Within one test the cases run one after
// another on the same rig.
class ScornholdCaptivesTest : public ::testing::Test {
protected:
    TalkRig rig{{{Castro, "Castro"}, {Felix, "Felix"}, {Bill, "Captain Bill"}, {Davey, "Davey"}, {Simon, "Simon"}}};
};

// Castro's parting word after goodbye is said in passing while the talk still holds him, so it is
// not shown; his parting word from the world is.
TEST_F(ScornholdCaptivesTest, Castro)
{
    // A row pairs its picks with the menus offered, one for one. In the first row 18 is picked
    // from {18, 8}, 4 from {4, 8}, 7 from {7, 8} and finally 8 from {4, 8}. Answer 8 is in every
    // menu and ends the questions.
    const DialogueCase cases[] = {
        {"released: who they are, the stone, the pieces, goodbye", {}, 0, {18, 4, 7, 8},
         {{18, 8}, {4, 8}, {7, 8}, {4, 8}}, 12, {{769, 1}, {180, 1}, {559, 1}, {215, 1}}, 1, true,
         {{Felix, 2}, {Castro, 1}}},
        {"released again: straight to goodbye", {769}, 0, {8}, {{18, 8}}, 1, {}, 0, true, {{Felix, 2}, {Castro, 1}}},
        {"the stone told: their thanks", {180}, 0, {}, {}, 2, {}, 0},
        {"the banter in the cell", {}, 100, {}, {}, 13, {{194, 1}}, 0, false},
        {"a cry for help", {}, 101, {}, {}, 1, {}, 0},
        {"the release from the world", {769}, 102, {8}, {{18, 8}}, 1, {}, 0, true, {{Felix, 2}, {Castro, 1}}},
        {"a parting word", {}, 103, {}, {}, 1, {}, 0, false},
        {"the world's state 11", {}, 11, {}, {}, 1, {}, 0},
        {"the world's state 13", {}, 13, {}, {}, 0, {}, 0, false, {{Felix, 1}}},
        {"the approach: nothing", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Castro, c);
}

// However often the release talk runs, its karma point comes once.
TEST_F(ScornholdCaptivesTest, CastrosRewardComesOnce)
{
    // The reset stands before the loop and not inside it, because flag 769 has to survive from one
    // talk to the next for the reward to be held back.
    rig.reset();
    // The reward shows as one point of maximum mana: 20 becomes 21 after three talks, where a
    // reward paid each time would give 23.
    npcTable[0].maxMana = npcTable[0].mana = 20;
    for (int talk = 0; talk < 3; ++talk) {
        rig.pickStates = {8};
        rig.start(talkHandlerOf(Castro), Castro, 102);
        // A talk that does not end stops the test here, so the next round never starts on top of a
        // running one.
        ASSERT_TRUE(rig.runUntilEnded());
    }
    EXPECT_EQ(npcTable[0].maxMana, 21);
    EXPECT_NE(GlobalFlags::get(769), 0);
}

// Flag 180, which Castro sets when he tells of the stone, is what gives Felix his two lines at
// entry 0. At entry 100 he stays silent even with the flag set.
TEST_F(ScornholdCaptivesTest, FelixAndTheCrew)
{
    const DialogueCase felix[] = {
        {"before the stone is told: nothing", {}, 0, {}, {}, 0, {}, 0, false},
        {"the stone told: the captives' thanks", {180}, 0, {}, {}, 2, {}, 0},
        {"from the world: nothing", {180}, 100, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : felix)
        runDialogueCase(rig, Felix, c);

    // Flag 2 alone decides between the two scenes of the approach: nine lines without it, four
    // with it.
    const DialogueCase bill[] = {
        {"the approach: the sinking replayed", {}, 2, {}, {}, 9, {}, 0, false},
        {"the approach after the restoration: farewell", {2}, 2, {}, {}, 4, {}, 0, false},
        {"talked to: nothing", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : bill)
        runDialogueCase(rig, Bill, c);
    rig.reset();
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Bill), Bill, 2, {}));
    std::vector<int> speakers;
    for (const TalkRig::Line& line : rig.lines)
        speakers.push_back(line.speaker);
    // The nine speakers match the nine lines counted in the replay case above, so a line moved to
    // another mouth fails here even though the count still holds.
    EXPECT_EQ(speakers, (std::vector<int>{Bill, Davey, Simon, Simon, Davey, Davey, Simon, Bill, Simon}));

    // Davey speaks three lines in the captain's scene, but his own process says nothing at either
    // entry.
    for (int entry : {0, 2}) {
        const DialogueCase davey{"Davey is silent", {}, entry, {}, {}, 0, {}, 0, false};
        runDialogueCase(rig, Davey, davey);
    }
}

TEST_F(ScornholdCaptivesTest, CaptainBillGoesOnWithoutSimonsRecord)
{
    // Simon has four of the nine lines at entry 2, so this scene depends on his record more than
    // on any other but the captain's own.
    expectGoesOnWithout(rig, talkHandlerOf(Bill), Bill, 2, Simon, "CaptainBillConversationProcess");
}

TEST_F(ScornholdCaptivesTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Each set holds at most one flag, so every branch that hangs on a single flag is walked both
    // with and without it.
    const std::vector<std::map<int, int>> flagSets = {{}, {{180, 1}}, {{769, 1}}, {{215, 1}}, {{2, 1}}};
    walkEveryEntry(rig, Castro, {0, 100, 101, 102, 103, 11, 13}, flagSets, 2000, 6);
    walkEveryEntry(rig, Felix, {0}, flagSets);
    walkEveryEntry(rig, Bill, {2}, flagSets);
    walkEveryEntry(rig, Davey, {0}, flagSets);
}

} // namespace
