/*
 * Checks the shrine ritual, a process that moves through numbered stages as frames run, animation
 * events arrive and a talk sets answer flags on the shrine. The fixture replaces the item, talk
 * and log hooks: a fake talk records its entry state and sets the prepared answer at once, and the
 * ritual's log lines are kept so that a test can compare the order of stages. Tests drive the
 * sequence by calling frames() and animationEnds() in turn, since an event is acted on in a later
 * frame. The hooks, the weather scale and the process table are shared globals, which the fixture
 * puts back afterwards.
 */
#include "usecode/ShrineCleansing.h"

#include "FakeUsecodeWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "npc/NPCRecord.h"
#include "scene/ViewState.h"
#include "talk/ConversationEntryState.h"
#include "talk/TalkWorld.h"
#include "tests/support/NullConversationProcess.h"
#include "world/Item.h"
#include "world/ItemServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int ShrineType = 300;
// This tag on a shrine of ShrineType is what gives virtue 1 in the first test.
constexpr std::uint16_t ShrineTag = 65530;
constexpr std::uint32_t Shown = 0x10;
constexpr std::uint32_t Solid = 0x2;

// A shrine talk that stays open until it is killed.
class OpenTalk : public NullConversationProcess {
public:
    explicit OpenTalk(Item* shrine) : NullConversationProcess(shrine, nullptr, 0, 0) {}
    void run() override {}
};

// These lists live outside the fixture because the hooks that use them capture nothing. The
// constructor empties them so that no test sees another's entries.
std::vector<int> entries;
std::map<int, std::uint32_t> answers;   // entry state -> flags the talk sets on the shrine at once
std::vector<int> hudModes;

class ShrineCleansingTest : public ::testing::Test {
protected:
    ShrineCleansingTest()
    {
        // Old processes go before the table is rebuilt, so that a frame run by this test steps
        // only its own processes.
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        entries.clear();
        answers.clear();
        hudModes.clear();
        savedServices = ItemServices::get();
        // Event 3 opens the talk. A state with no entry in answers yields 0 from the map, which
        // leaves the shrine's flags alone and so acts as a talk that gave no answer.
        ItemServices::get().dispatchEvent = [](Item* item, int event, Item*, int) {
            if (event == 3) {
                entries.push_back(conversationEntryState);
                item->setFlagWord(item->flags() | answers[conversationEntryState]);
            }
            return 0;
        };
        savedTalk = TalkWorld::get();
        TalkWorld::get() = TalkWorld();
        TalkWorld::get().setHudMode = [](int mode) {
            hudModes.push_back(mode);
            // The number 7 has no other use here. The sequence hands it back when it restores the
            // bar, so a 7 in hudModes proves that the returned mode was kept.
            return 7;
        };
        // The sink captures this fixture and writes to its log, so it must be replaced before the
        // fixture is gone.
        previousSink = setLogSink([this](const char* text) {
            const std::string line = text;
            if (line.rfind("ritual: ", 0) == 0)
                log.push_back(line);
        });
        // One frame is 100 ms, so a wait in ms divided by 100 gives its length in frames.
        world.step = 100;
        weatherSystem.stormRadiusScale = 1.0f;
        ViewState::pointerModeFlag = true;
        avatar = world.add(0, {1000, 1000, 0});
        world.avatarItem = avatar;
        shrine = world.add(ShrineType, {1000, 1400, 0}, Shown | Solid, ShrineTag);
        rune = world.add(4890, {1100, 1400, 0}, Shown | Solid);
        // It shares type 5288 with restored below. Only the Solid flag and the missing tag tell
        // them apart, which is what the search for the second piece is tested on.
        piece = world.add(5288, {900, 1400, 0}, Shown | Solid);
        // The three items with tag 1330 are changed by the ritual: this one is destroyed, while
        // base loses flag 0x100 and restored loses 0x40000.
        corrupt = world.add(4382, {1000, 1420, 0}, Shown, 1330);
        base = world.add(3239, {1000, 1440, 0}, Shown | 0x100, 1330);
        restored = world.add(5288, {1000, 1460, 0}, Shown | 0x40000, 1330);
    }
    ~ShrineCleansingTest() override
    {
        // Processes are ended while the world and the replaced hooks still exist, because ending
        // one may use them.
        killAllProcesses();
        initProcessTable();
        setLogSink(previousSink);
        TalkWorld::get() = savedTalk;
        ItemServices::get() = savedServices;
        weatherSystem.stormRadiusScale = 1.0f;
        ViewState::pointerModeFlag = true;
        resetNpcTable();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }
    // Runs until the sequence waits in stage 4 for the kneeling animation 465.
    ShrineCleansing* startAndKneel()
    {
        // The process table owns the sequence. Its id is kept because animation events are
        // addressed by id, and because the pointer must not be used to ask whether it has ended.
        auto* sequence = new ShrineCleansing(shrine);
        pid = sequence->getPid();
        frames(8);
        EXPECT_EQ(sequence->stage(), 4);
        return sequence;
    }
    // The argument is the stage that follows the animation: 465 with 5 leads to stage 5, and 423
    // with 14 leads to stage 14.
    void animationEnds(int animation, int argument)
    {
        ShrineCleansing::animationEvent(animation, ShrineCleansing::AnimationEnded, pid, argument);
    }
    bool running() const
    {
        // A finished process may already be out of the table or still be in it with the terminated
        // flag, and both count as ended.
        const Process* p = getProcess(pid);
        return p && !p->hasFlag(Process::FlagTerminated);
    }

    FakeUsecodeWorld world;
    ItemServices savedServices;
    TalkWorld savedTalk;
    LogSink previousSink;
    std::vector<std::string> log;
    Item* avatar = nullptr;
    Item* shrine = nullptr;
    Item* rune = nullptr;
    Item* piece = nullptr;
    Item* corrupt = nullptr;
    Item* base = nullptr;
    Item* restored = nullptr;
    int pid = -1;
};

TEST_F(ShrineCleansingTest, FindsTheShrinesPiecesAndHoldsTheAvatarOnTheWay)
{
    auto* sequence = new ShrineCleansing(shrine);
    EXPECT_EQ(sequence->virtue(), 1);
    EXPECT_EQ(sequence->rune().get(), rune);
    EXPECT_EQ(sequence->secondPiece().get(), piece) << "the solid one, not the tagged restored piece";
    EXPECT_TRUE(getNpcRecord(0)->isScriptHeld()) << "held from the start, before the avatar is ready";
    frames(1);
    EXPECT_TRUE(getNpcRecord(0)->isScriptHeld());
    EXPECT_FALSE(ViewState::pointerModeFlag) << "the camera switch is saved and cleared";
    EXPECT_EQ(hudModes, std::vector<int>{2});
    EXPECT_EQ(sequence->stage(), 2) << "no marker of tag 49995: the avatar turns where it stands";

    // With the marker the walk comes first.
    killAllProcesses();
    initProcessTable();
    // The marker stands between the avatar at y 1000 and the shrine at y 1400, and the first frame
    // now leads to stage 1 instead of 2.
    world.add(1134, {1000, 1200, 0}, Shown, 49995);
    sequence = new ShrineCleansing(shrine);
    frames(1);
    EXPECT_EQ(sequence->stage(), 1);
}

TEST_F(ShrineCleansingTest, AcceptanceRunsItsStagesInOrderAndRestoresTheShrine)
{
    answers[ShrineCleansing::FirstEntry] = ShrineCleansing::MantraAccepted;
    ShrineCleansing* sequence = startAndKneel();
    animationEnds(465, 5);
    // Two frames take stages 5 and 6. The fake talk has answered by then, so the sequence goes on
    // to stage 8.
    frames(2);
    EXPECT_EQ(entries, std::vector<int>{100});
    EXPECT_EQ(sequence->stage(), 8);

    // The storm calms linearly over 6 s of world time.
    frames(30);
    // At 3100 ms the scale is about 0.638. One frame changes it by about 0.012, so the tolerance
    // of 0.02 forgives one frame of difference but not two.
    EXPECT_NEAR(weatherSystem.stormRadiusScale, 1.0f - 0.7f * 3100.0f / 6000.0f, 0.02f);
    frames(40);
    // Now 70 frames have passed, more than 6 s, so the scale must have stopped at 0.3.
    EXPECT_FLOAT_EQ(weatherSystem.stormRadiusScale, 0.3f);

    // The three answers step through stages 8, 9 and 10 to 4. MantraAccepted comes twice, so a
    // flag left set would answer a later turn before its time.
    for (std::uint32_t answer : {ShrineCleansing::MantraAccepted, ShrineCleansing::TurnOver,
                                 ShrineCleansing::MantraAccepted}) {
        shrine->setFlagWord(shrine->flags() | answer);
        frames(1);
        EXPECT_FALSE(shrine->flags() & answer) << "each answer is taken once";
    }
    EXPECT_EQ(sequence->stage(), 4);
    EXPECT_TRUE(shrine->flags() & 0x1000) << "translucent while the virtue flows in";
    animationEnds(466, 11);
    frames(1);
    EXPECT_EQ(sequence->stage(), -1) << "the gesture plays";
    // Marker kinds 1 and 2 lead to stages 12 and 13. Between them the sequence returns to -1,
    // which means that it waits for the next event.
    ShrineCleansing::animationEvent(423, 1, pid, 0);
    frames(1);
    ShrineCleansing::animationEvent(423, 2, pid, 0);
    frames(1);
    EXPECT_TRUE(world.state(corrupt).destroyed);
    // The mask 0x40100 joins 0x40000 and 0x100, so one check serves both items although each
    // started with just one of the bits.
    EXPECT_EQ(restored->flags() & 0x40100u, 0u);
    EXPECT_EQ(base->flags() & 0x40100u, 0u);
    EXPECT_FALSE(shrine->flags() & 0x1000);
    animationEnds(423, 14);
    frames(1);
    EXPECT_EQ(entries, (std::vector<int>{100, 101}));
    EXPECT_FALSE(getNpcRecord(0)->isScriptHeld()) << "the staging is given back before the closing talk";
    shrine->setFlagWord(shrine->flags() | ShrineCleansing::TurnOver);
    frames(1);
    EXPECT_FALSE(running());

    std::vector<int> stages;
    // The prefix is 21 characters long, so substr(21) starts at the stage number, and stoi also
    // reads the minus sign of -1.
    for (const std::string& line : log)
        if (line.rfind("ritual: shrine stage ", 0) == 0)
            stages.push_back(std::stoi(line.substr(21)));
    // Stage 4 appears twice, as the shared wait for the kneeling and the rising animation. Stage 1
    // is missing because there is no marker to walk to, and 7 because it belongs to a refusal.
    EXPECT_EQ(stages, (std::vector<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 4, 11, -1, 12, -1, 13, -1, 14, 15}));
}

// A long frame passes both markers of the gesture and its end before the sequence runs again, or
// another clip cuts the gesture short before one or both of its markers: each marker's stage is
// still taken, in order, before the end's.
struct GestureEvents {
    std::vector<int> markers;   // marker kinds passed before the end, all in one frame
    const char* name;
};

class ShrineGestureTest : public ShrineCleansingTest, public ::testing::WithParamInterface<GestureEvents> {};

TEST_P(ShrineGestureTest, TheGesturesMarkerStagesComeInOrderBeforeItsEnd)
{
    answers[ShrineCleansing::FirstEntry] = ShrineCleansing::MantraAccepted;
    ShrineCleansing* sequence = startAndKneel();
    animationEnds(465, 5);
    frames(2);
    for (std::uint32_t answer : {ShrineCleansing::MantraAccepted, ShrineCleansing::TurnOver,
                                 ShrineCleansing::MantraAccepted}) {
        shrine->setFlagWord(shrine->flags() | answer);
        frames(1);
    }
    animationEnds(466, 11);
    frames(1);
    ASSERT_EQ(sequence->stage(), -1);
    // Drops the stages up to the gesture, so the list below starts at 12.
    log.clear();
    for (int kind : GetParam().markers)
        ShrineCleansing::animationEvent(423, kind, pid, 0);
    // No frame runs between the markers and this end, so the sequence finds them all waiting when
    // it next runs.
    animationEnds(423, 14);
    frames(6);
    EXPECT_TRUE(world.state(corrupt).destroyed);
    EXPECT_EQ(restored->flags() & 0x40100u, 0u);
    EXPECT_EQ(entries, (std::vector<int>{100, 101}));
    std::vector<int> stages;
    for (const std::string& line : log)
        if (line.rfind("ritual: shrine stage ", 0) == 0)
            stages.push_back(std::stoi(line.substr(21)));
    // The expected list is the same for all three cases. A marker that did not arrive still gets
    // its stage, so the shrine is restored even if the gesture is cut short.
    EXPECT_EQ(stages, (std::vector<int>{12, -1, 13, -1, 14, 15}));
}

// The last argument turns each name into the test's suffix. GoogleTest needs these suffixes to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Gesture, ShrineGestureTest,
                         ::testing::Values(GestureEvents{{1, 2}, "BothMarkersAndTheEndInOneFrame"},
                                           GestureEvents{{}, "CutShortBeforeItsFirstMarker"},
                                           GestureEvents{{1}, "CutShortBetweenItsMarkers"}),
                         [](const ::testing::TestParamInfo<GestureEvents>& info) { return std::string(info.param.name); });

TEST_F(ShrineCleansingTest, ARefusalRaisesTheAvatarAndGivesPlayBack)
{
    struct Case {
        const char* what;
        std::uint32_t answer;
        const char* note;   // the log line's start, empty for none
    } cases[] = {
        {"the shrine refuses", ShrineCleansing::TurnOver, ""},
        {"the talk ends without an answer", 0, "ritual: shrine talk ended without an answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        hudModes.clear();
        world.sounds.clear();
        // Both cases use the same shrine item. The second has no answer only if the sequence took
        // the first one's TurnOver flag off the shrine.
        answers[ShrineCleansing::FirstEntry] = c.answer;
        startAndKneel();
        animationEnds(465, 5);
        frames(2);
        EXPECT_EQ(world.sounds, std::vector<std::string>{"sample 934 loop 0 key 2 volume 100"});
        EXPECT_TRUE(running()) << "waits for the rising animation";
        animationEnds(466, 7);
        frames(1);
        EXPECT_FALSE(running());
        EXPECT_FALSE(getNpcRecord(0)->isScriptHeld());
        EXPECT_TRUE(ViewState::pointerModeFlag);
        // The bar is hidden with 2, then set to the 7 that the fake hook returned as the mode to
        // go back to.
        EXPECT_EQ(hudModes, (std::vector<int>{2, 7}));
        const bool noted = std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            // An empty note begins with the terminator, so *c.note is 0 and no line can match.
            return *c.note && l.rfind(c.note, 0) == 0;
        });
        EXPECT_EQ(noted, *c.note != 0);
        killAllProcesses();
        initProcessTable();
    }
}

TEST_F(ShrineCleansingTest, AnOpenTalkIsWaitedFor)
{
    ShrineCleansing* sequence = startAndKneel();
    animationEnds(465, 5);
    frames(1);
    // The talk has to exist before the frame that handles stage 6. Without it that stage would
    // find no open talk and go straight to the refusal.
    auto* talk = new OpenTalk(shrine);
    frames(5);
    EXPECT_EQ(sequence->stage(), 6);
    talk->terminate();
    frames(2);
    EXPECT_EQ(sequence->stage(), 4) << "the ended talk counts as a refusal";
}

TEST_F(ShrineCleansingTest, ARefusedAnimationIsWaitedForABoundedTimeThenSkipped)
{
    answers[ShrineCleansing::FirstEntry] = ShrineCleansing::TurnOver;
    ShrineCleansing* sequence = startAndKneel();
    EXPECT_EQ(sequence->currentAnimation(), -1) << "no animation controller: the request is refused";
    // AnimationWaitMs / 100 is the wait counted in frames. Two frames fewer still leave stage 4,
    // and three more are past it, which brackets the limit closely.
    frames(ShrineCleansing::AnimationWaitMs / 100 - 2);
    EXPECT_EQ(sequence->stage(), 4);
    frames(3);
    EXPECT_EQ(entries, std::vector<int>{100}) << "stage 5 was taken without the callback";
    frames(ShrineCleansing::AnimationWaitMs / 100 + 2);
    EXPECT_FALSE(running()) << "the refused rise was skipped too";
    const auto notes = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("ritual: shrine animation refused", 0) == 0;
    });
    // Both the kneeling and the rising request were refused, yet the note is written once for the
    // whole sequence.
    EXPECT_EQ(notes, 1);
}

} // namespace
