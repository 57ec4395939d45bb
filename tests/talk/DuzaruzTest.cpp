// Duzaruz, his voice and the spirit Zirezuv through the talk rig: the voice's talks and its
// catch-up dispatcher, Zirezuv's forgiveness or failure, and Duzaruz ending his own scene at once.
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/DuzaruzConversationProcess.h"
#include "talk/dialogues/DuzaruzVoiceConversationProcess.h"
#include "talk/dialogues/ZirezuvConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int Duzaruz = DuzaruzConversationProcess::Npc;
constexpr int Voice = DuzaruzVoiceConversationProcess::Npc;
constexpr int Zirezuv = ZirezuvConversationProcess::Npc;

// Starts the spirit's class directly. The handler registered for this NPC creates no talk, as the
// end of the forgiveness test shows, so the conversation has to be entered this way.
void buildZirezuv(UsecodeArgs* args)
{
    makeConversation<ZirezuvConversationProcess>(args);
}

class DuzaruzTest : public ::testing::Test {
protected:
    // The voice is a separate NPC with its own number but shares the display name, so the tests
    // tell the two apart by number and not by name.
    TalkRig rig{{{Duzaruz, "Duzaruz"}, {Voice, "Duzaruz"}, {Zirezuv, "Zirezuv"}}};

    // Flags are set after the reset, which clears them, and before the start, because the opening
    // state is chosen from them. The expectations after a call see this talk's records alone.
    void talk(UsecodeHandler handler, int npc, int entry, std::initializer_list<int> flags = {},
              std::initializer_list<int> picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(handler, npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(DuzaruzTest, TheVoicesDispatcherStartsWhicheverTalkIsDue)
{
    struct Case {
        std::vector<int> flags;
        int state;
        std::size_t lines;
        std::size_t journal;
    };
    // The first clear flag among 258, 259 and 260 decides the state: with 258 alone set, 259 is
    // the first clear one and state 10 runs. From there the later talks follow in the same run, so
    // the line counts fall from 19 to 12 to 7. The last row shows that a clear 258 wins even when
    // 259 and 260 are set, and that the whole 19 lines are then played.
    const std::vector<Case> cases = {
        {{}, 9, 19, 3},
        {{258}, 10, 12, 2},
        {{258, 259}, 102, 7, 1},
        {{258, 259, 260}, 103, 2, 1},
        {{259, 260}, 9, 19, 3},
    };
    for (const Case& c : cases) {
        rig.reset();
        for (int flag : c.flags)
            GlobalFlags::set(flag, 1);
        rig.start(talkHandlerOf(Voice), Voice, 104);
        ASSERT_TRUE(rig.runUntilEnded());
        const std::string step = "talk: DuzaruzVoiceConversationProcess state " + std::to_string(c.state);
        // The whole log line is compared and must occur once, so the chosen talk was entered and
        // not repeated by the chain.
        EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), step), 1) << c.state;
        EXPECT_EQ(rig.lines.size(), c.lines) << c.state;
        EXPECT_EQ(rig.journal.size(), c.journal) << c.state;
        for (int flag : {258, 259, 260})
            EXPECT_EQ(GlobalFlags::get(flag), 1) << "every talk due is made up for: " << flag;
    }
}

TEST_F(DuzaruzTest, TheVoiceHintsOnceTeachesTheRitualAndIgnoresThePlayer)
{
    talk(talkHandlerOf(Voice), Voice, 4);
    EXPECT_EQ(rig.lines.size(), 2u) << "without the three artifacts";
    EXPECT_EQ(rig.journal.size(), 1u);
    // The same hint with the guard flag already set: the two lines are spoken again, but the
    // journal gets nothing new.
    talk(talkHandlerOf(Voice), Voice, 4, {DuzaruzVoiceConversationProcess::ArtifactsGuard});
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_TRUE(rig.journal.empty()) << "the hint's entry once";

    talk(talkHandlerOf(Voice), Voice, 8);
    EXPECT_EQ(rig.lines.size(), 8u);
    // The ritual is checked on the avatar's record itself, besides the flag 659 that records it.
    EXPECT_TRUE(npcTable[0].knowsSpell(42));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{659, 1}}));

    talk(talkHandlerOf(Voice), Voice, 5);
    EXPECT_EQ(rig.lines.size(), 13u);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{258, 1}}));
    for (int entry : {1, 2}) {
        talk(talkHandlerOf(Voice), Voice, entry);
        EXPECT_TRUE(rig.lines.empty()) << entry;
    }
}

TEST_F(DuzaruzTest, ZirezuvForgivesAndTeachesTheCallOfPyrosOrLeaves)
{
    talk(buildZirezuv, Zirezuv, 0, {}, {4, 8, 12, 14});
    EXPECT_TRUE(npcTable[0].knowsSpell(43));
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_TRUE(rig.changedFlags().empty());
    bool duzaruzVoicedPlace = false;
    for (const TalkRig::Line& line : rig.lines)
        duzaruzVoicedPlace |= line.speaker == Duzaruz;
    EXPECT_TRUE(duzaruzVoicedPlace) << "Duzaruz speaks in the spirit's talk";

    struct Case {
        std::vector<int> picks;
        bool intervened;   // Duzaruz asks to talk (state 13) before the failure
    };
    // Three ways to fail, all ending with flag 489 and trigger 1 on Zirezuv. The third begins with
    // 4 and 8 like the successful talk and goes wrong at 9 instead of 12. It is also the one row
    // that passes through state 13.
    for (const Case& c : {Case{{6, 7}, false}, Case{{5, 8, 10}, false}, Case{{4, 8, 9, 11, 16}, true}}) {
        // The successful talk above taught spell 43, so the reset is what makes the later check
        // that he does not know it meaningful.
        rig.reset();
        rig.pickStates.assign(c.picks.begin(), c.picks.end());
        rig.start(buildZirezuv, Zirezuv, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{489, 1}}));
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Zirezuv, 1}}));
        EXPECT_EQ(rig.logged("talk: ZirezuvConversationProcess state 13") > 0, c.intervened);
        EXPECT_FALSE(npcTable[0].knowsSpell(43));
    }

    rig.reset();
    // The talk is not run to an end here, because the point is that none has been created.
    rig.start(talkHandlerOf(Zirezuv), Zirezuv, 1);
    EXPECT_EQ(rig.talk(), nullptr) << "talking to NPC 126 does nothing";
}

TEST_F(DuzaruzTest, DuzaruzOpensByHisStoryFlagsAndRaisesZirezuv)
{
    talk(talkHandlerOf(Duzaruz), Duzaruz, 1);
    EXPECT_TRUE(rig.lines.empty()) << "not yet back";
    // Four flags choose the opening of entry 1. Without 256 he is silent, with 256 and 257 he
    // greets the avatar, with 342 added he is silent again, and 222 on top of that brings the
    // farewell. The last talk below has 256 alone, which leads to the explanation and sets 257 and
    // 342 itself.
    talk(talkHandlerOf(Duzaruz), Duzaruz, 1, {256, 257});
    ASSERT_FALSE(rig.lines.empty());
    EXPECT_EQ(rig.lines[0].text, "I am glad thou hast returned.");
    // At least once, not exactly once, because a menu state may be entered again after an answer.
    EXPECT_GE(rig.logged("talk: DuzaruzConversationProcess state 14"), 1);

    talk(talkHandlerOf(Duzaruz), Duzaruz, 1, {256, 257, 342});
    EXPECT_TRUE(rig.lines.empty());
    talk(talkHandlerOf(Duzaruz), Duzaruz, 1, {256, 257, 342, 222});
    EXPECT_EQ(rig.lines.size(), 4u) << "the farewell";

    // The Usurper's explanation, then the ruler, the gate ritual and the demon: Zirezuv is raised.
    talk(talkHandlerOf(Duzaruz), Duzaruz, 1, {256}, {15, 18, 14, 21, 23});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{257, 1}, {342, 1}}));
    EXPECT_EQ(rig.journal.size(), 2u);
}

TEST_F(DuzaruzTest, StateTwelveEndsTheSceneAtOnceRestoringTheBarOnceWithNoCameraLeft)
{
    rig.reset();
    // Set after the reset and before the start, so that the talk begins while a camera is already
    // running and has to finish it on its way out.
    rig.cameraRunning = true;   // a scripted camera of the scene
    rig.start(talkHandlerOf(Duzaruz), Duzaruz, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_FALSE(rig.cameraRunning);
    EXPECT_EQ(rig.finishedCameras, 1);
    EXPECT_EQ(rig.returnMoves, 0) << "no return move after the camera was finished";
    // Counted and not merely looked for, since an abrupt end could restore the saved mode in the
    // state and again in the usual closing steps.
    EXPECT_EQ(std::count(rig.hudModes.begin(), rig.hudModes.end(), 7), 1) << "the saved mode, restored once";
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Duzaruz, 1}}));
    // The early end must also release the avatar, who would otherwise stay held after the scene.
    EXPECT_FALSE(npcTable[0].isScriptHeld());
}

TEST_F(DuzaruzTest, ThePathWalkerEndsEveryPath)
{
    struct Case {
        UsecodeHandler handler;
        int npc, entry;
        std::map<int, int> flags;
    };
    // Voice entry 104 without flags takes the longest route, through all the talks due, and the
    // spirit is again started by its own builder.
    const std::vector<Case> cases = {
        {talkHandlerOf(Duzaruz), Duzaruz, 1, {{256, 1}}},
        {talkHandlerOf(Duzaruz), Duzaruz, 1, {{256, 1}, {257, 1}}},
        {talkHandlerOf(Duzaruz), Duzaruz, 2, {{256, 1}}},
        {buildZirezuv, Zirezuv, 0, {}},
        {talkHandlerOf(Voice), Voice, 104, {}},
        {talkHandlerOf(Voice), Voice, 6, {}},
        {talkHandlerOf(Voice), Voice, 7, {}},
    };
    for (const Case& c : cases) {
        const PathWalk walk = walkPaths(rig, c.handler, c.npc, c.entry, c.flags, 120, 5);
        // The walk collects the paths that did not reach an end, so an empty list means that every
        // path it tried finished.
        EXPECT_TRUE(walk.unended.empty()) << c.npc << " entry " << c.entry;
    }
}

} // namespace
