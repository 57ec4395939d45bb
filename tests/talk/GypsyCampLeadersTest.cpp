// The Rom Baro, his daughter and the seer of the gypsy camp near Rerov through the talk rig: Laszlo's
// price, the crystal ball, his vision behind his scripted camera and his key; Irina's shop, her
// reading by the avatar's mana and her grief; Morganna's tale and mantra; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/TalkHooks.h"
#include "talk/dialogues/IrinaConversationProcess.h"
#include "talk/dialogues/LaszloConversationProcess.h"
#include "talk/dialogues/MorgannaConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace gypsycampleaderstest {

constexpr int Laszlo = LaszloConversationProcess::Npc;
constexpr int Irina = IrinaConversationProcess::Npc;
constexpr int Morganna = MorgannaConversationProcess::Npc;
constexpr int Ball = LaszloConversationProcess::CrystalBall;
constexpr int Key = LaszloConversationProcess::WagonKey;
constexpr int Gold = 908;
// Counting this line tells whether Laszlo's vision has been spoken yet.
constexpr const char* VisionStarts = "Lies! The ball shows lies!";

class GypsyCampLeadersTest : public ::testing::Test {
protected:
    TalkRig rig{{{Laszlo, "Laszlo"}, {Irina, "Irina"}, {Morganna, "Morganna"}}};
    RigAreas areas;
};

TEST_F(GypsyCampLeadersTest, LaszloNamesHisPriceAndRemembersTheAvatarsManners)
{
    // Flag 237 records that he has named his price and 238 that the avatar walked away. The
    // seventh column holds the flags that the talk changed, with their new values. In the row that
    // starts with both set, striking the bargain puts 238 back to 0, while 237 isn't listed
    // because it was 1 already.
    const DialogueCase cases[] = {
        {"who he is, then no business", {}, 0, {4, 22}, {{4, 5, 32, 22}, {5, 23, 6, 33, 22}}, 4, {{238, 1}}, 0},
        {"his fate", {}, 0, {4, 23, 22}, {{4, 5, 32, 22}, {5, 23, 6, 33, 22}, {24, 6, 22}}, 5,
         {{607, 1}, {238, 1}}, 1},
        {"Morganna from his first words", {}, 0, {32, 22}, {{4, 5, 32, 22}, {4, 5, 22}}, 3, {{238, 1}}, 0},
        {"Morganna after gifts", {}, 0, {5, 34, 22}, {{4, 5, 32, 22}, {4, 6, 34, 22}, {4, 6, 22}}, 4, {{238, 1}}, 0},
        {"the bargain struck", {}, 0, {4, 6, 13, 25, 7, 26},
         {{4, 5, 32, 22}, {5, 23, 6, 33, 22}, {24, 13, 22}, {25, 24, 23, 22}, {7, 24, 23, 22}, {26, 24, 23, 22}},
         14, {{237, 1}, {458, 1}, {606, 1}, {608, 1}}, 2},
        {"the bargain struck after leaving him", {237, 238}, 0, {6, 13, 25, 7, 26},
         {{24, 6, 22}, {24, 13, 22}, {25, 24, 23, 22}, {7, 24, 23, 22}, {26, 24, 23, 22}}, 12,
         {{238, 0}, {458, 1}, {606, 1}, {608, 1}}, 2},
        {"price named, no ball", {237}, 0, {}, {}, 4, {}, 0},
        {"passing by: a stranger", {}, 100, {}, {}, 1, {}, 0, false},
        {"passing by after the price", {237}, 100, {}, {}, 1, {}, 0, false},
        {"passing by after leaving him", {237, 238}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Laszlo, c);
}

TEST_F(GypsyCampLeadersTest, IrinaInvitesFromOutsideHerShopAndTalksInside)
{
    // Run before the shop area is covered, so that Irina is still outside. Even her father's death
    // and the cleansing change nothing there: both rows expect one line and no choice.
    const DialogueCase outside[] = {
        {"outside her shop", {}, 0, {}, {}, 1, {}, 0, false},
        {"outside her shop, her father dead and the shrine cleansed", {235, 236}, 0, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : outside)
        runDialogueCase(rig, Irina, c);

    areas.cover({IrinaConversationProcess::ShopArea});
    // Flag 235 stands for her father's death and 236 for the cleansing. Her apology needs both and
    // sets 379; with 379 set beforehand she has nothing left to offer. With 236 alone her father
    // is still alive, so entry 2 gives the same admiration as with no flag.
    const DialogueCase inside[] = {
        {"flirting, then goodbye", {}, 0, {21}, {{4, 5, 21}}, 2, {}, 0},
        {"her father's death", {235}, 0, {6, 14}, {{22, 6, 13}, {14, 13, 8}}, 3, {{616, 1}}, 1},
        {"her father's destiny", {235}, 0, {22}, {{22, 6, 13}}, 2, {}, 0},
        {"her apology", {235, 236}, 0, {25}, {{24, 25, 8}}, 5, {{379, 1}}, 0},
        {"apologised before", {236, 379}, 0, {}, {}, 1, {}, 0},
        {"near: admiration", {}, 2, {}, {}, 1, {}, 0, false},
        {"near: tears for her father", {235}, 2, {}, {}, 1, {}, 0},
        {"near after the cleansing: wait", {235, 236}, 2, {}, {}, 1, {}, 0, false},
        {"near, the shrine cleansed with her father alive: admiration", {236}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : inside)
        runDialogueCase(rig, Irina, c);
}

TEST_F(GypsyCampLeadersTest, IrinaReadsTheAvatarsKarmaFromHisManaAndNotesAFortune)
{
    areas.cover({IrinaConversationProcess::ShopArea});
    // The values sit on both edges of the middle band: 19 is the last low reading, 20 to 40 is
    // normal and 41 is the first high one.
    const struct {
        int mana;
        const char* reading;
    } cases[] = {
        {19, "Your karma is very low. You cast little magic."},
        {20, "Your karma is normal. You cast a few spells."},
        {40, "Your karma is normal. You cast a few spells."},
        {41, "Your karma is very high. You are a great magic user. Shall I tell your fortune?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mana);
        rig.reset();
        // The maximum lies above every mana tried, so the readings follow from mana alone. Both
        // are set after the reset, just before the talk.
        npcTable[0].maxMana = 60;
        npcTable[0].mana = static_cast<std::uint16_t>(c.mana);
        rig.pickStates = {5, 10, 8};
        rig.start(talkHandlerOf(Irina), Irina, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        const std::vector<std::string> spoken = rig.spoken();
        // Guards the index below: the reading is the third line spoken.
        ASSERT_GE(spoken.size(), 3u);
        EXPECT_EQ(spoken[2], c.reading);
        // The choices are the same for all four readings; only the spoken line differs.
        EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{4, 5, 21}, {10, 8}, {27, 11, 12, 8}}));
        EXPECT_EQ(rig.journal.size(), 1u) << "the day's fortune";
        EXPECT_EQ(npcTable[0].mana, c.mana) << "a reading changes nothing";
    }
}

TEST_F(GypsyCampLeadersTest, MorgannaTellsTheTaleGivesTheMantraAndGoesToHerRest)
{
    // Flag 374 means that the mantra has been told and 464 that she is at rest. Asking about the
    // column with 374 unset offers {6, 10}; with it set, the talk runs on without a second choice
    // and sets 464. The rows that set 464 are also the ones that end with {Morganna, 1}, and a
    // talk started with 464 set says nothing.
    const DialogueCase cases[] = {
        {"the tale, the other island, the mantra", {}, 0, {4, 15, 6},
         {{16, 5, 4}, {17, 15, 5, 10}, {5, 6, 10}}, 13, {{239, 1}, {617, 1}, {374, 1}, {464, 1}}, 2, true,
         {{Morganna, 1}}},
        {"the column, then goodbye", {}, 0, {5, 10}, {{16, 5, 4}, {6, 10}}, 4, {{458, 1}, {241, 1}}, 1},
        {"the column with the mantra told", {374}, 0, {5}, {{16, 5, 4}}, 6, {{458, 1}, {241, 1}, {464, 1}}, 1,
         true, {{Morganna, 1}}},
        {"no way to lift the curse", {}, 0, {16, 4, 17, 10}, {{16, 5, 4}, {5, 4, 10}, {17, 15, 5, 10}, {15, 5, 10}},
         8, {{239, 1}}, 0},
        {"at rest: not a word", {464}, 0, {}, {}, 0, {}, 0, false},
        {"from outside: the column or goodbye", {}, 12, {10}, {{5, 10}}, 0, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Morganna, c);
}

TEST_F(GypsyCampLeadersTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Irina's choices exist only inside her shop, so the walker has to find her there.
    areas.cover({IrinaConversationProcess::ShopArea});
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{235, 1}}, {{236, 1}}, {{235, 1}, {236, 1}}, {{237, 1}}, {{237, 1}, {238, 1}}, {{374, 1}}};
    walkEveryEntry(rig, Laszlo, {0, 100}, flagSets, 3000, 5);
    walkEveryEntry(rig, Irina, {0, 2}, flagSets, 2000, 6);
    walkEveryEntry(rig, Morganna, {0, 12}, flagSets, 2000, 6);
}

// With items: the ball is taken, gold or the vision, and the key to the wagon's chest.
class LaszloItemsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Laszlo, "Laszlo"}}, TalkRig::WithItems, {Key, Ball}};

    // The hooks in SetUp capture nothing, so they reach the running test through these static
    // members.
    static inline TalkRig* current = nullptr;
    // Only its address matters: the talk is given a pointer that isn't null while a camera runs.
    static inline int camera = 0;
    // True from Laszlo's trigger 1 until a test ends the camera. It has to change together with
    // the rig's cameraRunning.
    static inline bool vision = false;

    // Laszlo's trigger 1 starts a scripted camera of its own, as his trigger data does in the game.
    void SetUp() override
    {
        // Each test has a rig of its own, so the pointer must be renewed here; otherwise it would
        // point to the rig of a test that is over.
        current = &rig;
        vision = false;
        // Starts from a copy of the hooks in place, so that the ones not replaced below keep
        // working.
        TalkHooks hooks = talkHooks();
        hooks.triggerItem = [](Item* item, int which) {
            // This hook takes the place of the one before it, so it has to record the trigger
            // itself. It does so before looking at the number, which is why trigger 2 is listed
            // too.
            current->triggers.emplace_back(item->type(), which);
            if (item->type() == Laszlo && which == 1)
                vision = current->cameraRunning = true;
        };
        hooks.scriptedCamera = []() -> const void* { return vision ? &camera : nullptr; };
        setTalkHooks(hooks);
    }

    void startWithBall(const std::vector<int>& picks)
    {
        // Brings the avatar back to Laszlo with the price named, flag 237, and the ball in hand.
        // Everything is set between the reset and the start. The talk is only started here; the
        // caller has to run it.
        rig.reset();
        rig.emptyInventory(0);
        ASSERT_NE(rig.give(0, Ball), nullptr);
        GlobalFlags::set(237, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(Laszlo), Laszlo, 0);
    }

    // Runs up to his trigger 1, then lets its camera end and the talk finish.
    bool runPastCamera()
    {
        // The limit of 3000 passes keeps a talk that never fires the trigger from hanging the
        // test.
        for (int pass = 0; pass < 3000 && rig.triggers.empty(); ++pass)
            rig.pass();
        // Both go down together, for the hook reads vision while the rig keeps its own
        // cameraRunning.
        vision = rig.cameraRunning = false;
        return rig.runUntilEnded();
    }
};

TEST_F(LaszloItemsTest, TheBallForGoldThenTheVisionAfterHisCameraAndTheKey)
{
    // State 11 takes the gold. The other answer, 12, is tried in the next test.
    startWithBall({11});
    // The talk runs up to his trigger 1 and waits there while its camera runs.
    for (int pass = 0; pass < 3000 && rig.triggers.empty(); ++pass)
        rig.pass();
    ASSERT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Laszlo, 1}}));
    EXPECT_TRUE(rig.held(0, Ball).empty()) << "the ball is taken";
    EXPECT_EQ(rig.quantity(0, Gold), 10);
    // A further 200 passes with the camera still on: the talk must neither go on to the vision nor
    // end.
    for (int pass = 0; pass < 200; ++pass)
        rig.pass();
    const std::vector<std::string> before = rig.spoken();
    EXPECT_EQ(std::count(before.begin(), before.end(), VisionStarts), 0) << "no vision while the camera runs";
    ASSERT_NE(rig.talk(), nullptr);

    vision = rig.cameraRunning = false;
    ASSERT_TRUE(rig.runUntilEnded());
    const std::vector<std::string> after = rig.spoken();
    EXPECT_EQ(std::count(after.begin(), after.end(), VisionStarts), 1);
    // Trigger 2 comes only after the camera has ended; until then the list held trigger 1 alone.
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Laszlo, 1}, {Laszlo, 2}}));
    EXPECT_EQ(rig.tagsNear(0, Key), std::vector<int>{LaszloConversationProcess::WagonKeyTag});
    EXPECT_EQ(rig.journal.size(), 2u);
}

TEST_F(LaszloItemsTest, NoGoldAndTheQuestionStillLeadsToTheVision)
{
    // Refusing the gold with 12 leads to the choice {28, 29, 28}. State 28 stands there twice, so
    // two rounds cover both ways on.
    for (int pick : {28, 29}) {
        SCOPED_TRACE(pick);
        startWithBall({12, pick});
        ASSERT_TRUE(runPastCamera());
        EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{11, 12}, {28, 29, 28}}));
        // The inventory was emptied at the start, so any gold here would have come from Laszlo.
        EXPECT_EQ(rig.quantity(0, Gold), 0);
        EXPECT_EQ(rig.tagsNear(0, Key), std::vector<int>{LaszloConversationProcess::WagonKeyTag});
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Laszlo, 1}, {Laszlo, 2}}));
    }
}

} // namespace gypsycampleaderstest
