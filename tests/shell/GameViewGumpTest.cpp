/*
 * Feeds a game view mouse, key and idle input and checks the effect on pointer mode, view angles,
 * item use, dragging, tooltips and key commands. Most input goes through send, which turns a
 * window message into an event and runs the dispatcher; drags and idle ticks are handed straight
 * to the view. FakeWorld supplies what the view asks about and logs what it does, so a test sets
 * fields, sends input and reads fields back. TearDown restores only the dispatcher, item store and
 * world: a test that changes another global, such as the movie host or the process table, has to
 * put it back itself.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/TooltipGump.h"
#include "npc/AvatarControl.h"
#include "npc/NPCRecord.h"
#include "platform/win/WinTypes.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "audio/movie/MoviePlayer.h"
#include "shell/GameMovieHost.h"
#include "shell/GameItemPick.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/PointerState.h"
#include "shell/WorldClock.h"
#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "shell/debug/FrameMetrics.h"
#include "tests/support/NullAvatarControlWorld.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

// The world around the view: angles, the pick and the avatar as plain fields, and a log of uses
// and cursor moves.
struct FakeWorld : GameViewWorld {
    ViewState state;
    float yaw = 1.0f;
    float pitch = 0.0f;
    int mode = 2;
    bool wizardEye = false;
    Item* picked = nullptr;
    Item* avatar = nullptr;
    std::vector<Item*> used;
    std::vector<std::pair<int, int>> cursorMoves;
    bool pointerShown = false;
    // The length reported for every frame. The tooltip test counts idle ticks against its delay
    // with this value.
    std::uint32_t ms = 100;
    int wizardEyeEnds = 0;

    ViewState& viewState() override { return state; }
    bool hasControlledObject() override { return true; }
    bool playerControlled = true;
    bool avatarPlayerControlled() override { return playerControlled; }
    bool avatarScriptHeld() override { return false; }
    bool avatarBusy() override { return false; }
    float viewYaw() override { return yaw; }
    float viewPitch() override { return pitch; }
    void setViewYaw(float v) override { yaw = v; }
    void setViewPitch(float v) override { pitch = v; }
    int cameraMode() override { return mode; }
    // Avatar and view angles share the same fields, so a test sees a turn whichever of the two the
    // view chooses to set.
    void setAvatarYaw(float v) override { yaw = v; }
    void setAvatarPitch(float v) override { pitch = v; }
    bool storyFlag(int) override { return false; }
    // Gives nothing while the view state is scripted, which is how a held right button suppresses
    // picks. elementItemUnderPointer does not look at that state.
    Item* pickedItem() override { return state.isScripted() ? nullptr : picked; }
    Item* elementItemUnderPointer() override { return picked; }
    void useItem(Item* item) override { used.push_back(item); }
    void setPointerVisible(bool visible) override { pointerShown = visible; }
    void pointerMoved(int, int) override {}
    void moveSystemCursor(int x, int y) override { cursorMoves.emplace_back(x, y); }
    std::uint32_t frameMs() override { return ms; }
    bool wizardEyeActive() override { return wizardEye; }
    // Only counts: wizardEye stays true until the test clears it.
    void endWizardEye() override { ++wizardEyeEnds; }
    bool typeName(int, char* buffer, int) override
    {
        // Every type has the same name, so a tooltip's text varies only with the quantity in front
        // of it.
        std::snprintf(buffer, 16, "stone");
        return true;
    }
    Item* avatarItem() override { return avatar; }
    // This clock stands still; time passes for the view through frameMs and the dispatcher's own
    // clock.
    std::uint32_t tickCount() override { return 0; }
    // Not owned. A test that points this at a local camera must set it back to null before
    // returning, because TearDown removes the view after that camera is gone.
    CameraController* held = nullptr;
    CameraController* camera() override { return held; }
};

// A global, because the key map calls countingHandler as a plain function with no object to count
// in. SetUp zeroes it.
int handlerCalls = 0;
int countingHandler(const void*)
{
    ++handlerCalls;
    return 0;
}

class GameViewGumpTest : public ::testing::Test, protected FastAreaWorld {
protected:
    // Sets up no types file and no process table, so a test that needs processes calls
    // initProcessTable itself.
    void SetUp() override
    {
        buildWorld({FirstMap}, 64);
        ASSERT_FALSE(HasFatalFailure());
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        pointerState = PointerState();
        // The dispatcher reads its time from now, which moves only in send, so timing does not
        // depend on how fast the test runs.
        dispatcher.clock = [this] { return now; };
        keymap.load();
        registerGameViewCommands(&keymap);
        view = new GameViewGump(world);
        dispatcher.pushGump(view);
        view->initInterface(&keymap);
        resetNpcTable();
        handlerCalls = 0;
    }

    void TearDown() override
    {
        // The view goes first, while the item store it may still refer to is in place.
        dispatcher.removeAllRoots();
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    Item* make(std::uint16_t type, std::int32_t x, std::int32_t y)
    {
        currentItemStore->createItem(type, 0, x, y, 0, Item::flagSolid);
        return currentItemStore->placeItem(x, y, 0, nullptr);
    }

    // A window message through the dispatcher to the view, delivered at once.
    void send(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
    {
        // Puts 600 between one message and the next, so two messages never share a time.
        now += 600;
        dispatcher.translateMessage(nullptr, message, wParam, lParam);
        dispatcher.run();
    }
    // The zero wParam says that no button is held, so a move sent this way cannot drag; dragTo
    // sets the held button itself.
    void mouse(win::UINT message, int x, int y) { send(message, 0, win::MAKELPARAM(x, y)); }
    void key(int code, bool down, bool repeat = false)
    {
        // Bit 30 of lParam is the key's previous state: clear for a first press, set for an
        // auto-repeat and for a release.
        send(down ? win::WM_KEYDOWN : win::WM_KEYUP, static_cast<win::WPARAM>(code),
             (down && !repeat) ? 0 : (1L << 30));
    }
    // The command must already be registered, since the lookup result is used unchecked.
    void bind(const char* command, const char* keyText) { keymap.findCommand(command)->addBinding(keyText); }

    // A mouse move with the left button held, straight to the view.
    void dragTo(int x, int y)
    {
        // Passes by the dispatcher and leaves now unchanged.
        GumpEvent move(GumpEvent::Move, x, y, 0, view, view, 0);
        move.modifiers = GumpEvent::LeftHeld;
        view->onMouse(&move);
    }

    std::uint32_t now = 1000;
    GumpDispatcher dispatcher;
    KeymapManager keymap;
    FakeWorld world;
    GameViewGump* view = nullptr;
};

TEST_F(GameViewGumpTest, TheHandKeyTogglesThePointerModeAndEscapeGoesBackToMouseLook)
{
    bind("activate_hand", "H");
    EXPECT_EQ(world.state.getMode(), 0);
    key('H', true);
    // The release must not toggle: if it did, the mode would be back at 0 on the next line.
    key('H', false);
    EXPECT_EQ(world.state.getMode(), 1);
    EXPECT_TRUE(world.pointerShown);
    key('H', true);
    EXPECT_EQ(world.state.getMode(), 0);
    EXPECT_FALSE(world.pointerShown);

    // Escape closes the open world containers and finds the pointer mode again.
    GumpId containerId(GumpId::make(GameViewGump::ContainerGumpKind, 1));
    containerId.tag = 0;
    // The view is given as parent, so hasOpenContainerGump can find the gump among its children;
    // no pointer to it is kept here.
    new Gump(containerId, view, Gump::AllButIdle);
    // Making the gump directly does not switch the mode, so the view is told to look again. It
    // finds an open container and goes to mode 1.
    view->updatePointerMode();
    EXPECT_EQ(world.state.getMode(), 1);
    key(win::VK_ESCAPE, true);
    EXPECT_FALSE(view->hasOpenContainerGump());
    EXPECT_EQ(world.state.getMode(), 0);
}

TEST_F(GameViewGumpTest, MouseLookTurnsByTheSensitivityAndPullsThePointerBackToTheCentre)
{
    const float sensitivity = pointerState.lookSensitivity;
    // The first move sits on the centre of the 640 by 480 screen and gives later moves a known
    // starting point. The cursor moves it may cause are then thrown away.
    mouse(win::WM_MOUSEMOVE, 320, 240);
    world.cursorMoves.clear();
    mouse(win::WM_MOUSEMOVE, 360, 240);
    // Moving right lowers the yaw: 40 pixels from 320 to 360, times the sensitivity.
    EXPECT_FLOAT_EQ(world.yaw, 1.0f - 40 * sensitivity);
    // x went beyond 340 with y unchanged: halfway back to 320.
    ASSERT_FALSE(world.cursorMoves.empty());
    EXPECT_EQ(world.cursorMoves.back(), std::make_pair(340, 240));
    EXPECT_EQ(view->lookX, 340);

    // Up is a positive pitch, or negative with the inverted mouse; locked pitch stays.
    mouse(win::WM_MOUSEMOVE, 340, 200);
    EXPECT_FLOAT_EQ(world.pitch, 40 * sensitivity);
    EXPECT_EQ(view->lookY, 220);
    bind("invert_mouse", "I");
    key('I', true);
    // Another 40 pixels up, from 220 to 180. Inverted, they subtract exactly what the last move
    // added, so the pitch returns to 0.
    mouse(win::WM_MOUSEMOVE, 340, 180);
    EXPECT_FLOAT_EQ(world.pitch, 0.0f);
    bind("pitchlocked", "L");
    key('L', true);
    mouse(win::WM_MOUSEMOVE, 340, 230);
    EXPECT_FLOAT_EQ(world.pitch, 0.0f);
    // The look position still follows the pointer when the pitch is locked. 230 is near enough to
    // 240 that it is not pulled back.
    EXPECT_EQ(view->lookY, 230);
    // Far moves come halfway back and stay within the look band.
    mouse(win::WM_MOUSEMOVE, 639, 479);
    // Halfway with whole numbers: (639 + 320) / 2 is 479 and (479 + 240) / 2 is 359, the halves
    // dropped.
    EXPECT_EQ(view->lookX, 479);
    EXPECT_EQ(view->lookY, 359);
}

// The game's movie host takes the look switch while a movie plays and gives it back after.
TEST_F(GameViewGumpTest, NoMouseLookTurningWhileAMoviePlays)
{
    installGameMovieHost(nullptr);
    mouse(win::WM_MOUSEMOVE, 320, 240);
    // The returned value is the look setting from before the movie and has to be handed back to
    // restore it.
    const std::uint32_t saved = movieHost.takePointerCapture();
    mouse(win::WM_MOUSEMOVE, 360, 240);
    EXPECT_FLOAT_EQ(world.yaw, 1.0f);
    movieHost.restorePointerCapture(saved);
    // The host is global, so it is emptied here; TearDown does not touch it.
    movieHost = MovieHost{};
    mouse(win::WM_MOUSEMOVE, 400, 240);
    // Only the direction is checked, so the test does not depend on which position the view
    // remembers from the time of the movie.
    EXPECT_LT(world.yaw, 1.0f);
}

TEST_F(GameViewGumpTest, ACursorAtTheScreenEdgeTurnsTheViewAndIsHeldOffTheEdge)
{
    view->enterCursorMode();
    const float turn = 50 * pointerState.lookSensitivity;
    // The left edge raises the yaw, the same direction as moving left in mouse look, but by a
    // fixed 50 pixels' worth. The cursor is then set to column 1.
    mouse(win::WM_MOUSEMOVE, 0, 200);
    EXPECT_FLOAT_EQ(world.yaw, 1.0f + turn);
    EXPECT_EQ(pointerState.cursorX, 1);
    EXPECT_EQ(world.cursorMoves.back(), std::make_pair(1, 200));
    // Resting there keeps turning on every idle tick.
    GumpEvent idle(GumpEvent::Idle, 0, 200, 0, view, view, 0);
    view->onMouse(&idle);
    EXPECT_FLOAT_EQ(world.yaw, 1.0f + 2 * turn);
    // Row 479 is the bottom of 480 rows: the view tilts down by the same fixed step, and the
    // cursor is held two rows higher, at 477.
    mouse(win::WM_MOUSEMOVE, 300, 479);
    EXPECT_FLOAT_EQ(world.pitch, -turn);
    EXPECT_EQ(pointerState.cursorY, 477);
}

TEST_F(GameViewGumpTest, AClickOnAnItemUsesItAndAReleaseOverAnotherItemDoesNothing)
{
    Item* stone = make(1300, 2000, 2000);
    Item* other = make(1300, 2200, 2000);
    view->enterCursorMode();
    // Press and release both find the stone, which makes this a click and a use.
    world.picked = stone;
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    mouse(win::WM_LBUTTONUP, 100, 100);
    ASSERT_EQ(world.used.size(), 1u);
    EXPECT_EQ(world.used[0], stone);

    mouse(win::WM_LBUTTONDOWN, 100, 100);
    world.picked = other;
    mouse(win::WM_LBUTTONUP, 100, 100);
    // Still the one use from the first click. The checks below compare with the same 1, so each
    // shows that nothing was added.
    EXPECT_EQ(world.used.size(), 1u);

    // While use is blocked, or while the avatar's own controller is not the player's (a script
    // moves it), nothing is used.
    world.picked = stone;
    view->useBlocked = 1;
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    mouse(win::WM_LBUTTONUP, 100, 100);
    EXPECT_EQ(world.used.size(), 1u);
    view->useBlocked = 0;
    world.playerControlled = false;
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    mouse(win::WM_LBUTTONUP, 100, 100);
    EXPECT_EQ(world.used.size(), 1u);
    world.playerControlled = true;

    // The right button suppresses picks while held.
    mouse(win::WM_RBUTTONDOWN, 100, 100);
    EXPECT_TRUE(world.state.isScripted());
    mouse(win::WM_RBUTTONUP, 100, 100);
    EXPECT_FALSE(world.state.isScripted());
}

// At the helm or oars (lying or seated in their bed or chair) a button or a key is not taken: it
// starts the character leaving them instead.
TEST_F(GameViewGumpTest, AtTheHelmOrOarsButtonsAndKeysStandTheCharacterUpInsteadOfActing)
{
    // The key is bound to a counting handler, so a press that reached the key map would show in
    // handlerCalls.
    keymap.registerCommand("forward", countingHandler, 0, "undefined");
    bind("forward", "W");
    world.picked = make(1300, 2000, 2000);
    NullAvatarControlWorld controlWorld;
    // This setting is global and points at a local, so it is cleared before the test returns.
    setAvatarControlWorld(&controlWorld);
    struct Case {
        const char* name;
        // A pointer to member lets one loop cover both places, bedState for the helm and seatState
        // for the oars.
        std::int32_t AvatarControl::*place;
        std::function<void()> input;
    };
    const std::vector<Case> cases = {
        {"left press at the helm", &AvatarControl::bedState, [&] { mouse(win::WM_LBUTTONDOWN, 100, 100); }},
        {"right press at the helm", &AvatarControl::bedState, [&] { mouse(win::WM_RBUTTONDOWN, 100, 100); }},
        {"key at the helm", &AvatarControl::bedState, [&] { key('W', true); }},
        {"right press at the oars", &AvatarControl::seatState, [&] { mouse(win::WM_RBUTTONDOWN, 100, 100); }},
        {"key at the oars", &AvatarControl::seatState, [&] { key('W', true); }},
    };
    for (const Case& c : cases) {
        AvatarControl control;
        control.*c.place = AvatarControl::Seated;
        // Clears what an earlier row could have left, so that each row's checks speak for its own
        // input alone.
        view->pressedOnItem = 0;
        world.state.setScripted(false);
        handlerCalls = 0;
        c.input();
        // The input has to start the character getting up and do nothing else; the three checks
        // below rule out the key map, the right button and the left button in turn.
        EXPECT_EQ(control.*c.place, AvatarControl::GettingUp) << c.name;
        EXPECT_EQ(handlerCalls, 0) << c.name << ": the key reached the key map";
        EXPECT_FALSE(world.state.isScripted()) << c.name << ": the right button was taken";
        EXPECT_FALSE(view->pressedOnItem) << c.name << ": the left button was taken";
        control.*c.place = AvatarControl::NoSeat;
    }
    setAvatarControlWorld(nullptr);
}

TEST_F(GameViewGumpTest, TheItemPickTakesTheClickedFullItemOnceInsteadOfUsingIt)
{
    CameraController camera(nullptr);
    // cameraTargetMode is not overridden in FakeWorld, so the base version answers; the camera is
    // made available to it here.
    world.held = &camera;
    GameItemPick& pick = GameItemPick::instance();
    Item* reagent = make(1300, 2000, 2000);
    Item* compact = make(1300, 2200, 2000);
    // The only difference between the two items besides their position, so this flag decides which
    // of them the pick accepts.
    compact->setFlags(compact->flags() | Item::flagCompact);
    view->enterCursorMode();

    // A click on a compact item picks nothing, and the click ends the pick.
    ASSERT_TRUE(pick.begin(&camera));
    EXPECT_EQ(camera.scriptedMode, GameItemPick::Mode);
    EXPECT_EQ(world.cameraTargetMode(), GameItemPick::Mode);
    world.picked = compact;
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    mouse(win::WM_LBUTTONUP, 100, 100);
    // The click on the compact item leaves no choice behind, yet the camera is free again, so the
    // next pick has to call begin anew.
    EXPECT_EQ(pick.take(), nullptr);
    EXPECT_FALSE(camera.isScripted());
    EXPECT_EQ(world.cameraTargetMode(), 0);

    // A click on a full item selects it instead of using it; it is taken once.
    ASSERT_TRUE(pick.begin(&camera));
    world.picked = reagent;
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    mouse(win::WM_LBUTTONUP, 100, 100);
    EXPECT_TRUE(world.used.empty());
    EXPECT_FALSE(camera.isScripted());
    // take empties the choice as it returns it, so a second call gives null.
    EXPECT_EQ(pick.take(), reagent);
    EXPECT_EQ(pick.take(), nullptr);

    // Another scripted control holding the camera refuses the pick; without a camera there is none.
    camera.beginScriptedControl(nullptr, 3, 0);
    EXPECT_FALSE(pick.begin(&camera));
    EXPECT_EQ(world.cameraTargetMode(), 0);
    camera.endScriptedControl();
    EXPECT_FALSE(pick.begin(nullptr));
    // The camera is a local and is gone by the time TearDown removes the view.
    world.held = nullptr;
}

// Leaving for the new camera takes the camera from its scripted control first: the control hears
// that it is cancelled (the pick drops what it had chosen), and the view follows nothing.
TEST_F(GameViewGumpTest, LeavingForTheNewCameraDropsTheScriptedControlAndItsTarget)
{
    CameraController camera(nullptr);
    world.held = &camera;
    GameItemPick& pick = GameItemPick::instance();
    ASSERT_TRUE(pick.begin(&camera));
    Item* reagent = make(1300, 2000, 2000);
    // Chooses directly through the world, without a click. Because nothing has taken the choice
    // yet, the pick still holds it when the key is pressed.
    world.targetChosen(reagent);
    ASSERT_EQ(world.followedItem(), reagent);
    bind("exit_to_new_camera", "N");
    key('N', true);
    EXPECT_EQ(camera.scriptedController, nullptr);
    // The camera is not set free: it stays in scripted mode 1 but with no controller, so the test
    // ends that control itself below.
    EXPECT_EQ(camera.scriptedMode, 1);
    EXPECT_EQ(pick.take(), nullptr) << "the dropped pick kept its choice";
    EXPECT_EQ(world.followedItem(), nullptr);
    EXPECT_TRUE(quitRequested);
    // The quit flag is global, and TearDown does not clear it.
    quitRequested = false;
    camera.endScriptedControl();
    world.held = nullptr;
}

TEST_F(GameViewGumpTest, PressingAndMovingFivePixelsDragsAndTheReleaseEndsTheDrag)
{
    ItemHandle stone(make(1300, 2000, 2000));
    view->enterCursorMode();
    world.picked = stone.get();
    mouse(win::WM_LBUTTONDOWN, 100, 100);
    dragTo(102, 100);  // the start of the motion
    // The distance counts from the first move at 102, not from the press at 100: 106 is four
    // pixels away and 107 is five, which starts the drag.
    dragTo(106, 100);
    EXPECT_FALSE(view->isDragging());
    dragTo(107, 100);
    ASSERT_TRUE(view->isDragging());
    EXPECT_EQ(stone.getProperty(ItemDrag::PropertyHeld), 1);
    // Keys are swallowed while dragging.
    bind("activate_hand", "H");
    // Outside a drag this key would switch the pointer mode from 1 to 0, so a mode that stays at 1
    // shows the key was swallowed.
    key('H', true);
    EXPECT_EQ(world.state.getMode(), 1);
    mouse(win::WM_LBUTTONUP, 107, 100);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(stone.getProperty(ItemDrag::PropertyHeld), 0);
    // The stone is still the picked item at the release, but a release that ends a drag is not a
    // click, so nothing is used.
    EXPECT_TRUE(world.used.empty());
}

TEST_F(GameViewGumpTest, ADragFromMouseLookShowsTheCursorAndHidesItWhenTheButtonComesUp)
{
    ItemHandle stone(make(1300, 2000, 2000));
    world.picked = stone.get();
    mouse(win::WM_LBUTTONDOWN, 320, 240);
    EXPECT_TRUE(view->pressedOnItem);
    dragTo(320, 240);  // records the start in degrees
    // Four degrees, converted to radians. The pointer stays at the centre, so only the turned view
    // can start this drag.
    world.yaw += 4.0f / 57.2957764f;
    dragTo(320, 240);
    EXPECT_TRUE(view->dragFromLook);
    EXPECT_EQ(world.state.getMode(), 1);
    EXPECT_TRUE(world.pointerShown);
    EXPECT_TRUE(view->isDragging());
    // Sent straight to the view. The release both ends the drag and undoes the switch to cursor
    // mode that the drag made.
    GumpEvent up(GumpEvent::LeftUp, 320, 240, 0, view, view, 0);
    view->onMouse(&up);
    EXPECT_EQ(world.state.getMode(), 0);
    EXPECT_FALSE(world.pointerShown);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(GameViewGumpTest, TheKeyboardPointerSpeedsUpFromOneToTenPixelsATick)
{
    view->enterCursorMode();
    mouse(win::WM_MOUSEMOVE, 320, 240);
    bind("mouse_right", "D");
    key('D', true);
    std::vector<int> steps;
    int last = 320;
    // Twelve ticks move the pointer 75 pixels in all, from 320 to 395, well clear of the screen
    // edge where the cursor would be held back.
    for (int tick = 0; tick < 12; ++tick) {
        view->stepKeyboardMouse();
        steps.push_back(pointerState.cursorX - last);
        last = pointerState.cursorX;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    key('D', false);
    view->stepKeyboardMouse();
    // Letting go clears the time the key has been held, so the next press starts again at one
    // pixel.
    EXPECT_EQ(view->keyMouseMs, 0);
    EXPECT_EQ(pointerState.cursorX, last);
}

TEST_F(GameViewGumpTest, AKeyTappedWithinOneTickStillMovesThePointerOnce)
{
    view->enterCursorMode();
    mouse(win::WM_MOUSEMOVE, 320, 240);
    const struct {
        const char* command;
        const char* key;
        int dx, dy;
    } keys[] = {{"mouse_left", "A", -1, 0}, {"mouse_right", "D", 1, 0}, {"mouse_up", "W", 0, -1}, {"mouse_down", "S", 0, 1}};
    for (const auto& k : keys) {
        bind(k.command, k.key);
        const int x = pointerState.cursorX;
        const int y = pointerState.cursorY;
        // Down and up both arrive before the tick, so the tick finds no key held and has to rely
        // on the press having been remembered.
        key(k.key[0], true);
        key(k.key[0], false);
        view->stepKeyboardMouse();
        EXPECT_EQ(pointerState.cursorX - x, k.dx) << k.command;
        EXPECT_EQ(pointerState.cursorY - y, k.dy) << k.command;
        // The remembered tap is used up by the first tick; a second one must not move the pointer
        // again.
        view->stepKeyboardMouse();
        EXPECT_EQ(pointerState.cursorX - x, k.dx) << k.command << ": once only";
        EXPECT_EQ(pointerState.cursorY - y, k.dy) << k.command << ": once only";
        EXPECT_EQ(view->keyMouseMs, 0) << k.command;
    }
}

TEST_F(GameViewGumpTest, WizardEyeSwallowsKeysButEscapeEndsItAndStillReachesTheKeyMap)
{
    // The two commands share a handler and differ in their third argument: during the wizard eye
    // the key of the one registered with 1 is swallowed, and that of the one with 0 still runs.
    keymap.registerCommand("open_journal", countingHandler, 1, "undefined");
    keymap.registerCommand("forward", countingHandler, 0, "undefined");
    bind("open_journal", "J");
    bind("forward", "W");
    // Replaces the real handler, so that escape is counted instead of leaving the game.
    keymap.findCommand("exit_game")->handler = countingHandler;
    bind("exit_game", "escape");
    world.wizardEye = true;
    key('J', true);
    EXPECT_EQ(handlerCalls, 0);
    key('W', true);
    EXPECT_EQ(handlerCalls, 1);
    key(win::VK_ESCAPE, true);
    EXPECT_EQ(world.wizardEyeEnds, 1);
    // Escape does two things: it ends the wizard eye and then still runs its own command, which
    // brings the count from 1 to 2.
    EXPECT_EQ(handlerCalls, 2);
}

TEST_F(GameViewGumpTest, KeyCommandsActOnTheKeyEventsTheirRowsName)
{
    bind("mouseSensitivity_increase", "K");
    bind("mouseSensitivity_decrease", "M");
    const float start = pointerState.lookSensitivity;
    // A tap multiplies twice, at the press and at the release; each auto-repeat once more.
    key('K', true);
    key('K', false);
    // Two steps of 1.25 make 1.5625.
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start * 1.5625f);
    key('M', true);
    key('M', false);
    // A tap of the decrease key also acts twice and undoes the increase exactly: 1.5625 * 0.64 is
    // 1.
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start);
    key('K', true);
    // The repeat adds a third step between press and release, giving about 1.95 times the start.
    key('K', true, true);
    key('K', false);
    EXPECT_FLOAT_EQ(pointerState.lookSensitivity, start * 1.25f * 1.25f * 1.25f);

    bind("examine", "X");
    key('X', true);
    EXPECT_EQ(view->examining, 1);
    key('X', false);
    EXPECT_EQ(view->examining, 0);

    bind("toggle_avatar_invulnerable", "V");
    key('V', true);
    EXPECT_TRUE(getNpcRecord(0)->flags & NPCRecord::flagInvulnerable);
    // An auto-repeat must not toggle again, or holding the key would switch the flag off and on.
    key('V', true, true);
    EXPECT_TRUE(getNpcRecord(0)->flags & NPCRecord::flagInvulnerable);

    // The keyboard's first button presses and releases the left mouse button at the pointer.
    Item* stone = make(1300, 2000, 2000);
    view->enterCursorMode();
    world.picked = stone;
    bind("mouse_button1", "B");
    key('B', true);
    EXPECT_EQ(view->keyButton1, 1);
    // The repeat does not press the button a second time, so the whole sequence is one click and
    // one use.
    key('B', true, true);
    key('B', false);
    EXPECT_EQ(view->keyButton1, 0);
    ASSERT_EQ(world.used.size(), 1u);

    bind("next_mono_screen", "N");
    // A count other than zero, so that the check below shows that changing the page starts the
    // measurement over.
    frameMetrics.frames = 33;
    key('N', true);
    EXPECT_EQ(frameMetrics.monoPage, 1);
    EXPECT_EQ(frameMetrics.frames, 0u);
    // The metrics are global, so the page is hidden and set back to 0 for later tests.
    frameMetrics.hidePage();
    frameMetrics.setPage(0);
}

TEST_F(GameViewGumpTest, TheSunCommandsJumpBetweenTheirHours)
{
    // The clock needs the process table, which SetUp does not prepare. The table is emptied and
    // set up again at the end.
    initProcessTable();
    auto* worldTime = new WorldClock;
    WorldClock& clock = *worldTime;
    bind("toggle_sun", "T");
    bind("sunrise_sunset", "R");
    struct Case {
        // T goes to 5400000 from the time just before it, and to 0 from 5400000 itself. R swaps
        // 3510000 and 9450000.
        int key;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {'T', 5400000 - 9000, 5400000}, {'T', 5400000, 0},
        {'R', 3510000, 9450000},        {'R', 9450000, 3510000},
    };
    for (const Case& c : cases) {
        clock.clock.set(c.before, 3);
        key(c.key, true);
        key(c.key, false);
        EXPECT_EQ(clock.clock.timeOfDay, c.after) << c.before;
        // The day must stay the same even when the jump goes backwards, as from 5400000 to 0.
        EXPECT_EQ(clock.clock.day, 3);
    }
    killAllProcesses();
    initProcessTable();
}

TEST_F(GameViewGumpTest, TheBeltKeysAndTheScreenshotKeyHaveTheirBindings)
{
    // No binding is made here, so the keys found are the ones the commands have by default.
    for (int n = 1; n <= 12; ++n) {
        const KeyCommand* belt = keymap.findCommand(("shortcut_beltF" + std::to_string(n)).c_str());
        ASSERT_NE(belt, nullptr);
        EXPECT_EQ(belt->category, 1);
        // Stops the test before front is called on an empty list.
        ASSERT_FALSE(belt->bindings.empty());
        EXPECT_EQ(belt->bindings.front().text, "F" + std::to_string(n));
    }
    const KeyCommand* screenshot = keymap.findCommand("take_screenshot");
    ASSERT_NE(screenshot, nullptr);
    // The handler is only checked for presence, not run.
    EXPECT_NE(screenshot->handler, nullptr);
}

TEST_F(GameViewGumpTest, ExamineShowsTheNameAfterTheDelayAndKeepsItWhileThePointerRests)
{
    Item* pile = make(1300, 2000, 2000);
    // The quantity is what puts "(3) " in front of the name in the tooltip.
    ItemHandle(pile).setProperty(ItemProperty::quantity, 3);
    view->enterCursorMode();
    view->tooltipDelay = 250;
    world.picked = pile;
    view->examining = 1;
    mouse(win::WM_MOUSEMOVE, 200, 200);  // resets the tooltip state onto the picked item
    // The first idle starts the timing at this position; three more of 100 ms pass the delay.
    for (int i = 0; i < 3; ++i) {
        GumpEvent idle(GumpEvent::Idle, 200, 200, 0, view, view, 0);
        view->onIdle(&idle);
    }
    // Three idles amount to 200 of the 250 needed, because the first only starts the timing. The
    // fourth makes 300 and shows the name.
    EXPECT_EQ(view->tooltipGump, nullptr);
    GumpEvent fourth(GumpEvent::Idle, 200, 200, 0, view, view, 0);
    view->onIdle(&fourth);
    ASSERT_NE(view->tooltipGump, nullptr);
    EXPECT_STREQ(static_cast<TooltipGump*>(view->tooltipGump)->text, "(3) stone");
    // 30 rows below the pointer, which rests at row 200.
    EXPECT_EQ(view->tooltipGump->rect.top, 230);
    // Another 5000 ms of rest: the tooltip does not run out while pointer and item stay the same.
    for (int i = 0; i < 50; ++i) {
        GumpEvent idle(GumpEvent::Idle, 200, 200, 0, view, view, 0);
        view->onIdle(&idle);
    }
    EXPECT_NE(view->tooltipGump, nullptr);
    // Another item under the pointer drops it.
    world.picked = nullptr;
    GumpEvent idle(GumpEvent::Idle, 200, 200, 0, view, view, 0);
    view->onIdle(&idle);
    EXPECT_EQ(view->tooltipGump, nullptr);
}

} // namespace
