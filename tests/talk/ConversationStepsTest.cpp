/*
 * Runs a scripted conversation frame by frame in a TalkRig and checks what the player would see
 * and hear, as well as the state left behind. Tests prepare the rig (picks, typed answers,
 * characters that never hold), start the talk at a chosen state, pass frames, then read the
 * recorded lines, offers, shots and log. In the script, step() turns a state into queued lines and
 * names the next state through then(), choices, a request or end(). Tests with several talks call
 * rig.reset() between them, before preparing the next one.
 */
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationProcess.h"
#include "talk/DialogueClass.h"
#include "talk/DestinationRequest.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkWorld.h"
#include "tests/support/NullConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Innkeeper = 40;
constexpr int Guest = 41;
constexpr int Stranger = 42;

// A small script over the framework: a state-only step, three lines and two choices, a typed
// answer, a fight request and an unknown state.
class InnkeeperConversationProcess : public ConversationProcess {
public:
    InnkeeperConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : ConversationProcess(item, other, a, b)
    {
        setName("InnkeeperConversationProcess");
        // Read once, while the talk is being built, so the switch must be set before rig.start.
        randomCamera = everyShotMoving ? 1 : 0;
        // The order fixes the indexes used in step(): participant 0 is the innkeeper, 1 the guest.
        init({Innkeeper, Guest});
    }
    // Shared by all talks of this class. A test that sets it must clear it again, or later talks
    // also shoot only moving shots.
    static inline bool everyShotMoving = false;

protected:
    // Returns whether the state has a case. False makes the framework log the state and end the
    // talk.
    bool step(std::int32_t current) override
    {
        NPCRecord* me = getParticipant(0);
        switch (current) {
        case 1:
            // Queues nothing, yet state 2 still waits for the next frame.
            then(2);
            return true;
        case 2:
            sayLine(me, "One.");
            sayLine(getParticipant(1), "Two.");
            sayLine(me, "Three.");
            addChoice(10, nullptr, "Rooms?");
            addChoice(20, nullptr, "Bye.");
            offerChoices();
            return true;
        case 10:
            sayLine(me, "All full.");
            GlobalFlags::set(900, 1);
            end();
            return true;
        case 20:
            sayLine(me, "Farewell.");
            end();
            return true;
        case 30:
            // 31 is the state for a matching answer and 32 the one for any other text.
            requestTypedAnswer(makeLine(me, "The word?", -1, 0), makeUiLine("Honesty"), 0, 31, 32);
            return true;
        case 31:
        case 32:
            // Maps the state to its flag: 31 sets 901 and 32 sets 902, so the flag shows which way
            // the answer went.
            GlobalFlags::set(900 + current - 30, 1);
            end();
            return true;
        case 40:
            // These fields only record the request. The fight starts when the talk ends, even if
            // the talk is broken off.
            fightPending = 1;
            fightAttacker = getParticipant(1)->getItem();
            fightTarget = avatarRecord()->getItem();
            sayLine(me, "Get him!");
            then(41);
            return true;
        case 41:
            sayLine(me, "And again!");
            // Names its own state again, so this talk never ends by itself. Tests use it to break
            // off a talk that is still running and to give the path walker a path without an end.
            then(41);
            return true;
        case 50:
            then(77);
            return true;
        case 60:
            requestDestination(makeLine(me, "Where to?", -1, 0), 1, 2, 3, 4);
            // A placeholder: the real next state, 61, is set by the input hook while the request
            // is handled, which comes after this step.
            then(0);
            return true;
        case 61:
            GlobalFlags::set(961, 1);
            end();
            return true;
        case 80:
            sayLine(me, "Rooms or supper?");
            choicePromptLine = makeLine(me, "Well?", -1, 0);
            addChoice(20, nullptr, "Supper.");
            // Both choices lead to state 20, so the talk goes on alike whichever is picked and
            // only a spoken reply tells them apart.
            addChoice(20, nullptr, "Nothing.");
            offerChoices();
            return true;
        case 90:
            sayLineUnstaged(me, "Psst.");
            end();
            return true;
        case 91:
            addJournalEntry(makeUiLine("Noted in the diary."), false);
            sayLine(me, "Noted.");
            end();
            return true;
        case 70:
            say(makeLine(me, "Take this.", -1, 0), 2, 0, 0, 0, 100);
            // Added to the line just queued, which then carries two gestures of two characters: 2
            // for the innkeeper and 125 for the guest.
            addGesture(getParticipant(1), 125, 0);
            end();
            return true;
        default:
            return false;
        }
    }
};

class ConversationStepsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Innkeeper, "Innkeeper"}, {Guest, "Guest", -1, 1040, 1000}, {Stranger, "Stranger"}}};

    int passOfLog(const std::string& text) const
    {
        for (std::size_t i = 0; i < rig.log.size(); ++i) {
            if (rig.log[i] == text)
                return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(ConversationStepsTest, StepsRunInOrderAndThePickChoosesTheNextState)
{
    struct Case {
        const char* name;
        int pick;
        std::vector<std::string> lines;
        bool flag900;
    };
    const std::vector<Case> cases = {
        {"rooms", 0, {"One.", "Two.", "Three.", "All full."}, true},
        {"bye", 1, {"One.", "Two.", "Three.", "Farewell."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.reset();
        // Picks by position in the offer: 0 is "Rooms?" and leads to state 10, 1 is "Bye." and
        // leads to state 20.
        rig.pickPositions = {c.pick};
        rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
        rig.pass();
        EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess state 1"), 1);
        EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess state 2"), 0) << "a state-only step waits a frame";
        rig.pass();
        EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess state 2"), 1);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.spoken(), c.lines);
        ASSERT_EQ(rig.offers.size(), 1u);
        // The offer comes in the order the choices were added, although ChoiceList numbers them
        // from the newest.
        EXPECT_EQ(rig.offers[0].texts, (std::vector<std::string>{"Rooms?", "Bye."}));
        EXPECT_EQ(rig.offers[0].states, (std::vector<int>{10, 20}));
        EXPECT_EQ(GlobalFlags::get(900) != 0, c.flag900);
        // After end() no further step is made, so state 0 is never entered.
        EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess state 0"), 0);
    }
}

TEST_F(ConversationStepsTest, StagingLowersAndRestoresEverything)
{
    // Picks by the state a choice leads to instead of by its position.
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    ASSERT_TRUE(rig.runUntilEnded());
    // Each list holds one change and one restore for a talk of four lines: staging happens once
    // for the talk, not for each line.
    EXPECT_EQ(rig.musicScales, (std::vector<int>{30, 100}));
    EXPECT_EQ(rig.listenerAtCamera, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.controlSwitches, (std::vector<int>{0, 1}));
    EXPECT_EQ(rig.pointerModes, (std::vector<int>{1, 0}));
    EXPECT_EQ(rig.hudModes, (std::vector<int>{2, 7}));
    for (int n : {0, Innkeeper, Guest}) {
        EXPECT_FALSE(npcTable[n].isScriptHeld()) << n;
        EXPECT_NE(npcTable[n].activityType, NPCActivityManager::conversationHold) << n;
    }
}

TEST_F(ConversationStepsTest, AwaitedCharacterInTheFastAreaHoldsTheLinesBack)
{
    // The guest never settles into the hold the talk waits for. Twenty passes of 100 ms make two
    // seconds without a line, and the talk is still waiting.
    rig.neverHolds = {Guest};
    rig.frameMs = 100;
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    for (int i = 0; i < 20; ++i)
        rig.pass();
    EXPECT_TRUE(rig.lines.empty());
    ASSERT_TRUE(rig.runUntilEnded());
    // One, Two, Three and Farewell: the wait delays the lines but drops none of them.
    EXPECT_EQ(rig.lines.size(), 4u) << "the bounded wait lets the talk go on";
    EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess waited too long"), 1);

    rig.reset();
    rig.outsideFastArea = {Guest};
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    for (int i = 0; i < 6; ++i)
        rig.pass();
    EXPECT_FALSE(rig.lines.empty()) << "one outside the fast area is not waited for";
}

TEST_F(ConversationStepsTest, DeadSpeakerEndsTheTalkUndoesStagingAndStartsTheFight)
{
    // State 40 requests the fight and moves on to the endless state 41, so after ten passes the
    // talk is still alive and only the speaker's death can end it.
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 40);
    for (int i = 0; i < 10; ++i)
        rig.pass();
    ASSERT_NE(rig.talk(), nullptr);
    npcTable[Innkeeper].hitPoints = 0;
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.musicScales.back(), 100);
    // Guest attacks NPC 0, the avatar, as state 40 asked.
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Guest, 0}}));
    EXPECT_FALSE(npcTable[0].isScriptHeld());

    rig.reset();
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 40);
    for (int i = 0; i < 10; ++i)
        rig.pass();
    npcTable[Innkeeper].mapNumber = 3;
    EXPECT_TRUE(rig.runUntilEnded()) << "leaving the map ends it too";
}

TEST_F(ConversationStepsTest, ASpeakerWhoseItemLiesOutsideTheMapsStoreLosesOnlyItsLines)
{
    rig.outsideItemStore = {Innkeeper};
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    ASSERT_TRUE(rig.runUntilEnded());
    // The lines lost are "One.", "Three." and "Farewell.". The choices still work, since the talk
    // reaches its end through state 20.
    EXPECT_EQ(rig.spoken(), std::vector<std::string>{"Two."}) << "the guest's line is still spoken";
}

TEST_F(ConversationStepsTest, TalkWhileTheAvatarIsHeldEndsUnstaged)
{
    // The avatar is already held by a conversation before this one starts, so the new talk must
    // end within five passes and touch neither music nor lines.
    npcTable[0].activityType = NPCActivityManager::conversationHold;
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    ASSERT_TRUE(rig.runUntilEnded(5));
    EXPECT_TRUE(rig.musicScales.empty());
    EXPECT_TRUE(rig.lines.empty());
}

TEST_F(ConversationStepsTest, HalfStagingReleasesOnlyTheParticipants)
{
    npcTable[0].setScriptHeld();
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.musicScales.empty());
    EXPECT_TRUE(rig.listenerAtCamera.empty());
    EXPECT_TRUE(rig.controlSwitches.empty());
    // The avatar was held before the talk began, so that hold belongs to something else and must
    // outlive this talk. Only holds the talk placed itself are released.
    EXPECT_TRUE(npcTable[0].isScriptHeld());
    EXPECT_FALSE(npcTable[Innkeeper].isScriptHeld());
    EXPECT_FALSE(npcTable[Guest].isScriptHeld());
}

TEST_F(ConversationStepsTest, TypedAnswersIgnoreCaseButNotTrailingBlanks)
{
    struct Case {
        const char* typed;
        int flag;
    };
    // Declared outside the loop because the case keeps only the pointer from c_str(), which is
    // valid as long as this string lives.
    const std::string tooLong(300, 'h');
    for (const Case& c : {Case{"hOnEsTy", 901}, Case{"Honesty ", 902}, Case{"", 902}, Case{tooLong.c_str(), 902}}) {
        SCOPED_TRACE(std::string(c.typed).substr(0, 20));
        rig.reset();
        rig.typedAnswers = {c.typed};
        rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 30);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.prompts, (std::vector<std::string>{"The word?"}));
        // Compares the whole map, so a second flag set by mistake would fail as well.
        EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{c.flag, 1}}));
    }
}

TEST_F(ConversationStepsTest, StateWithoutACaseEndsTheTalkLoggedOnce)
{
    // State 50 has a case, but it names 77, which has none. The talk ends there instead of trying
    // the state again each frame.
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 50);
    ASSERT_TRUE(rig.runUntilEnded(10));
    EXPECT_EQ(rig.logged("talk: InnkeeperConversationProcess has no case"), 1);
}

TEST_F(ConversationStepsTest, EntryStateBecomesTheFirstState)
{
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 20);
    ASSERT_NE(rig.talk(), nullptr);
    // The entry state is in place before the first pass, so states 1 and 2 are skipped and
    // "Farewell." is the only line.
    EXPECT_EQ(rig.talk()->getState(), 20);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 1u);
}

// Offers list operations to the test and never advances: run() is empty, and the using lines make
// addParticipant and init public.
class ListsTalk : public NullConversationProcess {
public:
    explicit ListsTalk(Item* item) : NullConversationProcess(item, nullptr, 0, 0) { setName("ListsTalk"); }
    using ConversationProcess::addParticipant;
    using ConversationProcess::init;
    void run() override {}
};

TEST_F(ConversationStepsTest, FixedListsRefuseTheExtraEntryLoggedOnce)
{
    auto* talk = new ListsTalk(rig.body(Innkeeper));
    // The numbers 1 to 7 fill the list. Both 8 and 9 are refused, but the log gets a single entry
    // for the two.
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(talk->addParticipant(n));
    EXPECT_FALSE(talk->addParticipant(8));
    EXPECT_FALSE(talk->addParticipant(9));
    EXPECT_EQ(talk->getParticipant(7), nullptr);
    EXPECT_EQ(rig.logged("talk: ListsTalk has more than 7 participants"), 1);

    // States 0 to 31 fill the 32 places, while 32 and 33 are refused. The search therefore finds
    // 31, the last one that fitted. A refused addChoice still returns something setChoiceLine can
    // be called on.
    for (int i = 0; i < 34; ++i)
        talk->getChoices().addChoice(i).setChoiceLine(ConversationProcess::makeUiLine("Same"));
    EXPECT_EQ(talk->getChoiceCount(), 32);
    EXPECT_EQ(talk->getChoices().findStateByText("Same"), 31) << "of equal texts the one added last wins";
    EXPECT_EQ(rig.logged("talk: more than 32 choices"), 1);

    talk->say(nullptr, -1, 0, 0, 0, 100);
    // makeLine gives null for a null speaker, so this is the second line refused, and the two
    // share one log entry.
    talk->say(talk->makeLine(nullptr, "x", -1, 0), -1, 0, 0, 0, 100);
    EXPECT_EQ(talk->queuedLineCount(), 0);
    EXPECT_EQ(rig.logged("talk: ListsTalk made a line that cannot be queued"), 1);

    // Nine of the eleven fit; the two refusals are logged once.
    for (int i = 0; i < 11; ++i)
        talk->addExtraProcess(new ListsTalk(rig.body(Innkeeper)));
    EXPECT_EQ(rig.logged("talk: ListsTalk has more than 9 extra processes"), 1);

    // A first participant outside the table fails the talk; another one is left out of the list.
    auto* missingFirst = new ListsTalk(rig.body(Innkeeper));
    missingFirst->init({600, Innkeeper});
    EXPECT_TRUE(missingFirst->hasFlag(Process::FlagTerminated));
    auto* missingOther = new ListsTalk(rig.body(Innkeeper));
    missingOther->init({Innkeeper, 600, 1});
    EXPECT_FALSE(missingOther->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(missingOther->getParticipant(0), &npcTable[Innkeeper]);
    // The entry left out leaves no gap: NPC 1 moves up to index 1. Scripts address participants by
    // index, so a missing NPC shifts those after it.
    EXPECT_EQ(missingOther->getParticipant(1), &npcTable[1]);
    EXPECT_EQ(missingOther->getParticipant(2), nullptr);
    // One entry for each of the two talks: logging once applies to a talk, not to the whole run.
    EXPECT_EQ(rig.logged("talk: ListsTalk names NPC 600, which the table does not hold"), 2);
}

TEST_F(ConversationStepsTest, DestinationRequestRunsTheSkygateInput)
{
    // Static so that the lambda can write to it without a capture.
    static ConversationProcess* asked = nullptr;
    TalkWorld::get().makeSkygateInput = [](ConversationProcess& talk) -> Process* {
        asked = &talk;
        EXPECT_EQ(talk.getDestinationRequest()->fieldWidth, 4);
        // The prompt's camera is set to mode 0, which makes no shot, whereas a new line starts
        // with mode 1.
        EXPECT_EQ(talk.getDestinationRequest()->prompt->camera.shotMode, 0);
        // Chooses the next state directly and returns no process, so there is no input to wait for
        // and the talk goes on with state 61.
        talk.setState(61);
        return nullptr;
    };
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 60);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_NE(asked, nullptr);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{961, 1}}));
}

TEST_F(ConversationStepsTest, LineGesturesPlayAndTheirCallbacksGoAtTheEnd)
{
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 70);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.lines.size(), 1u);
    bool speaker = false;
    bool taker = false;
    // Talk idles are recorded in the same list, so the test looks for the two gestures instead of
    // comparing the list as a whole. Gesture 2 plays 260 or 261 at random, while 125 has 555
    // alone.
    for (const auto& [who, animation] : rig.animations) {
        speaker |= who == Innkeeper && (animation == 260 || animation == 261);
        taker |= who == Guest && animation == 555;
    }
    EXPECT_TRUE(speaker);
    EXPECT_TRUE(taker);
    // One for the innkeeper and one for the guest.
    EXPECT_EQ(rig.clearedCallbacks.size(), 2u);
}

TEST_F(ConversationStepsTest, ThePickedReplyIsSpokenOnlyWithRepliesOn)
{
    for (bool replies : {false, true}) {
        SCOPED_TRACE(replies);
        rig.reset();
        rig.enableConvoReplies = replies;
        rig.pickPositions = {1};
        rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 80);
        ASSERT_TRUE(rig.runUntilEnded());
        ASSERT_EQ(rig.offers.size(), 1u);
        EXPECT_EQ(rig.offers[0].prompt, "Well?");
        // The prompt "Well?" belongs to the choice box and is not among the spoken lines, with or
        // without replies.
        std::vector<std::string> expected{"Rooms or supper?"};
        if (replies)
            expected.push_back("Nothing.");
        expected.push_back("Farewell.");
        EXPECT_EQ(rig.spoken(), expected);
        if (replies) {
            // The reply is spoken by NPC 0, the avatar, between the line before the choice and the
            // answer to it.
            EXPECT_EQ(rig.lines[1].speaker, 0);
            EXPECT_EQ(rig.lines[1].displayMode, 4);
        }
    }
}

// A talk that ends while it holds the prompt of its choices frees the prompt (the leak checker
// tells): killed with the choice box open, or its speaker dead while the box waits for the others.
TEST_F(ConversationStepsTest, ATalkEndedBeforeThePickFreesThePromptOfItsChoices)
{
    for (bool speakerDies : {false, true}) {
        SCOPED_TRACE(speakerDies ? "the speaker dies before the box opens" : "the talk is killed, the box open");
        rig.reset();
        // With the innkeeper never holding, the box cannot open, so the talk keeps waiting with
        // its prompt in hand.
        rig.neverHolds = speakerDies ? std::set<int>{Innkeeper} : std::set<int>{};
        rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 80);
        for (int i = 0; i < 5 && rig.offers.empty(); ++i)
            rig.pass();
        ASSERT_EQ(rig.offers.size(), speakerDies ? 0u : 1u);
        // In both cases the talk still owns the prompt at this point; freeing it is left to the
        // way the talk ends.
        ASSERT_NE(rig.talk()->getChoicePromptLine(), nullptr);
        if (speakerDies) {
            npcTable[Innkeeper].hitPoints = 0;
            EXPECT_TRUE(rig.runUntilEnded());
        }
    }
    // Clears the rig while the test is still running, as the reset at the top of the loop did for
    // the talk whose box was open.
    rig.reset();
}

TEST_F(ConversationStepsTest, UnstagedLinesStayOutOfAStagedTalk)
{
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 90);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1);
    EXPECT_TRUE(rig.musicScales.empty());
    EXPECT_TRUE(rig.shots.empty()) << "no camera for an unstaged line";

    rig.reset();
    // Set after the reset and before the start, so the speaker is already held when the talk
    // begins. An unstaged line is then dropped instead of waiting.
    npcTable[Innkeeper].setScriptHeld();
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 90);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty()) << "its speaker is held by another talk";
}

TEST_F(ConversationStepsTest, RandomCameraMovesEveryShotAndTheEndReturnsTheCamera)
{
    InnkeeperConversationProcess::everyShotMoving = true;
    rig.pickStates = {20};
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper);
    ASSERT_TRUE(rig.runUntilEnded());
    // Cleared before the second talk below is built, so that one has the usual camera again.
    InnkeeperConversationProcess::everyShotMoving = false;
    ASSERT_GE(rig.shots.size(), 5u) << "four lines and the choice box";
    for (const TalkRig::Shot& shot : rig.shots) {
        // The duration and flags of a moving shot, here for each line and for the choice box,
        // whatever their own modes.
        EXPECT_EQ(shot.durationMs, 700);
        EXPECT_EQ(shot.flags, 0x21);
    }
    EXPECT_EQ(rig.returnMoves, 1);

    rig.reset();
    rig.start(makeConversation<InnkeeperConversationProcess>, Innkeeper, 91);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.diarySignals, 1);
    // Writing the entry raises the flag and the talk takes it down again as it sends the signal,
    // so one entry gives exactly one signal.
    EXPECT_FALSE(rig.diaryWritten) << "the flag is taken";
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"Noted in the diary."}));
}

TEST_F(ConversationStepsTest, WalkerEndsEveryPath)
{
    const PathWalk walk = walkPaths(rig, makeConversation<InnkeeperConversationProcess>, Innkeeper, 0, {});
    // The only branch is the choice in state 2 with its two options, which gives one choice point
    // and two runs, both of which end.
    EXPECT_EQ(walk.runs, 2);
    EXPECT_EQ(walk.choicePoints, 1);
    EXPECT_TRUE(walk.unended.empty());

    // From 40 the talk goes to 41 and stays there. No choice lies on the way, so there is a single
    // path, and it is reported as unended.
    const PathWalk looping = walkPaths(rig, makeConversation<InnkeeperConversationProcess>, Innkeeper, 40, {}, 3);
    EXPECT_EQ(looping.unended.size(), 1u);
}

} // namespace
