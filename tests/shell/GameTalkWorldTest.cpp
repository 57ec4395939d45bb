// The game's conversation hooks: once installed every one of them is filled, and those that a run
// of a talk shows nothing of reach the game's pointer, fast area, ship steering and language.

#include "shell/GameTalkWorld.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/TextGump.h"
#include "core/DataFileNames.h"
#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/AvatarControl.h"
#include "shell/PointerState.h"
#include "talk/ConversationAnimationProcess.h"
#include "talk/TalkWorld.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Each test runs on a hook table that was emptied and then filled by installGameTalkWorld alone.
// The table is a global shared with other tests, so the one found at the start is kept in saved_
// and put back afterwards.
class GameTalkWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = TalkWorld::get();
        // Emptying the table first matters: a hook left over from an earlier test would otherwise
        // count as filled even if the installation forgot it.
        TalkWorld::get() = TalkWorld();
        installGameTalkWorld();
    }
    void TearDown() override { TalkWorld::get() = saved_; }

    // A reference to the global table, not a copy. It is bound before SetUp runs, yet sees the
    // installed hooks because SetUp assigns into that same object.
    const TalkWorld& w = TalkWorld::get();

private:
    TalkWorld saved_;
};

// Pairs a hook's name, as text for the failure message, with whether it is set. It reads w, so it
// works only inside a test of this fixture. A hook newly added to TalkWorld is not covered until
// it gets its own line in the list below.
#define HOOK(name) std::pair<const char*, bool>{#name, w.name != nullptr}

TEST_F(GameTalkWorldTest, EveryHookIsFilled)
{
    const std::pair<const char*, bool> hooks[] = {
        HOOK(frameMs),
        HOOK(currentMap),
        HOOK(inFastArea),
        HOOK(wrapDelta),
        HOOK(itemPosition),
        HOOK(stopAvatar),
        HOOK(setCameraMode),
        HOOK(lookAtItem),
        HOOK(endLookAt),
        HOOK(setPlayerControl),
        HOOK(setViewScripted),
        HOOK(pointerMode),
        HOOK(setPointerMode),
        HOOK(cursorPosition),
        HOOK(setCursorPosition),
        HOOK(resyncPointer),
        HOOK(setMusicScale),
        HOOK(setConversationListener),
        HOOK(setListenerSwitches),
        HOOK(hudExists),
        HOOK(setHudMode),
        HOOK(setHudSlots),
        HOOK(takeDiaryUpdate),
        HOOK(signalDiaryUpdate),
        HOOK(setActiveConversation),
        HOOK(activeConversation),
        HOOK(closeItemGumps),
        HOOK(setEnemy),
        HOOK(enterCombat),
        HOOK(scriptedCameraRunning),
        HOOK(startScriptedCamera),
        HOOK(followUpScriptedCamera),
        HOOK(startReturnCamera),
        HOOK(setCameraRestoreControl),
        HOOK(finishScriptedCamera),
        HOOK(restoreScriptedCameraState),
        HOOK(viewCameraPosition),
        HOOK(segmentBlocked),
        HOOK(modelHeight),
        HOOK(itemHeading),
        HOOK(controllerHeading),
        HOOK(startTurnToAngle),
        HOOK(ridesSupport),
        HOOK(startItemCamera),
        HOOK(fadeItem),
        HOOK(lookAtPoint),
        HOOK(setHeadTurnRate),
        HOOK(playTemplateSound),
        HOOK(avatarSteersShip),
        HOOK(showSpeechText),
        HOOK(showVoicedText),
        HOOK(showChoiceBox),
        HOOK(showTextEntry),
        HOOK(showsText),
        HOOK(setTalking),
        HOOK(startRestoration),
        HOOK(releaseCameraHold),
        HOOK(makeSkygateInput),
        HOOK(hasSpeechSample),
        HOOK(speechPlaying),
        HOOK(playSpeech),
        HOOK(stopSpeech),
        HOOK(enableAudio),
        HOOK(enableText),
        HOOK(enableConvoReplies),
        HOOK(languageIsEnglish),
        HOOK(currentAnimation),
        HOOK(idleAnimation),
        HOOK(hasAnimationController),
        HOOK(movementIdle),
        HOOK(startAnimation),
        HOOK(clearAnimationCallback),
        HOOK(restartIdleAnimation),
    };
    // EXPECT rather than ASSERT, so one run names every hook that is missing instead of stopping
    // at the first.
    for (const auto& [name, filled] : hooks)
        EXPECT_TRUE(filled) << name;
    // This callback lives in the frame callback table and not in TalkWorld, so the list above
    // cannot cover it.
    EXPECT_NE(FrameCallbackTable::animation(ConversationAnimationProcess::CallbackEntry), nullptr)
        << "the end of a gesture reaches its process";
}

#undef HOOK

TEST_F(GameTalkWorldTest, TheCursorIsKeptInThePointersPlace)
{
    const PointerState before = pointerState;
    w.setCursorPosition(123, 45);
    EXPECT_EQ(pointerState.cursorX, 123);
    EXPECT_EQ(pointerState.cursorY, 45);
    int x = 0;
    int y = 0;
    // x is changed behind the hook's back while y keeps the 45 set through it. Reading 300 and 45
    // shows that the hook looks at pointerState itself and holds no copy of its own.
    pointerState.cursorX = 300;
    w.cursorPosition(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 45);
    pointerState = before;
}

TEST_F(GameTalkWorldTest, TheActiveConversationIsTheFastAreas)
{
    // Only the address is kept: no conversation is needed behind it.
    static char marker;
    auto* talk = reinterpret_cast<ConversationProcess*>(&marker);
    FastArea* const previous = fastArea;
    {
        // Nothing here assigns fastArea, yet the hooks must reach this object, so constructing it
        // has to make it the current fast area.
        FastArea area;
        w.setActiveConversation(talk);
        EXPECT_EQ(area.activeConversation(), talk);
        EXPECT_EQ(w.activeConversation(), talk);
        w.setActiveConversation(nullptr);
        EXPECT_EQ(area.activeConversation(), nullptr);
    }
    // Once the area is gone the hook must answer null and not read through a stale pointer.
    EXPECT_EQ(w.activeConversation(), nullptr) << "no fast area";
    fastArea = previous;
}

TEST_F(GameTalkWorldTest, ShipSteeringAndLanguageAreTheGames)
{
    EXPECT_FALSE(w.avatarSteersShip()) << "no avatar control";
    {
        // A new control starts outside ship mode, so its mere existence is not enough: the answer
        // turns true only after shipMode is set.
        AvatarControl control;
        EXPECT_FALSE(w.avatarSteersShip());
        control.shipMode = 1;
        EXPECT_TRUE(w.avatarSteersShip());
    }
    const int language = languageIndex;
    // Index 0 alone counts as English. The global is put back after the loop, since other tests
    // read it too.
    for (const auto& [index, english] : {std::pair{0, true}, {1, false}, {2, false}}) {
        languageIndex = index;
        EXPECT_EQ(w.languageIsEnglish(), english) << index;
    }
    languageIndex = language;
}

TEST_F(GameTalkWorldTest, TheTextEntryFieldHasTheAskedWidth)
{
    GumpDispatcher dispatcher;
    auto* root = new Gump;
    root->rect = Rect{0, 0, 640, 480};
    dispatcher.pushGump(root);
    // The text limit stays at 128 while the width changes. With 100 the two differ, so a field
    // sized by the limit would fail. The buffer has 129 bytes, one more than the limit, which
    // leaves room for the closing zero.
    for (const int width : {100, 128}) {
        char typed[129] = {};
        ASSERT_NE(w.showTextEntry(nullptr, "Enter the word.", typed, 128, width, 1), nullptr);
        const TextGump* field = TextGump::focused();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->rect.right - field->rect.left, width);
    }
    dispatcher.removeAllRoots();
    killAllProcesses();
}

} // namespace
