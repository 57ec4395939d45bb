/*
 * Exercises the game object from init through ticks, map changes and crash handling to destroy,
 * with the cameras, poison, sound and clock it drives, then a few shell helpers on their own. The
 * game tests share a fixture that builds a fresh object without starting it, so each one sets the
 * global settings first and calls init itself. Much of the state they touch is global: settings,
 * the NPC table, the sound world and the fast area. Tests that change such state often put it back
 * by hand, and where a failed assertion would return early, the restore comes before it.
 */
#include "shell/GameApp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SoundDatabase.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "magic/spells/SpellFlameThrower.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/SpellAimCamera.h"
#include "core/WorldPoint.h"
#include "world/Item.h"

#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "creatures/HumanoidHooks.h"
#include "effects/WorldEffects.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/cameras/PoisonCamCon.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/NPCRecord.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/TriggerEffects.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"

#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "effects/WeatherSystem.h"
#include "platform/gfx/Glide.h"
#include "platform/win/Profile.h"
#include "platform/win/Input.h"
#include "platform/win/KeyboardHook.h"
#include "platform/win/Window.h"
#include "render/Rasterizer.h"
#include "scene/WorldView.h"
#include "npc/NPCDataManager.h"
#include "scene/MousePointer.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameSettings.h"
#include "shell/GameWeatherWorld.h"
#include "shell/GameViewWorld.h"
#include "shell/CameraItemDump.h"
#include "shell/KeyHook.h"
#include "shell/KeymapManager.h"
#include "shell/TypeDimensionCache.h"
#include "shell/WorldClock.h"
#include "ui/JournalBook.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "tests/shell/GameObjectRig.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ListenerReverb.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"
#include "tools/SpaceWriter.h"
#include "tools/StartupData.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/ItemProcess.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

// Does no work when run; it only carries a map number, so that a map change has something to end
// or to keep. Instances are made with a bare new and never deleted here, because the process table
// owns them.
class MapProcess : public ItemProcess {
public:
    explicit MapProcess(int map) { setMap(map); }
    void run() override {}
};

// A game object initialised on map 0 of a fresh map table, in a temporary data folder.
class GameAppTest : public ::testing::Test {
protected:
    // Declared first because the three references below bind to its members, and members are
    // initialised in order of declaration.
    testsupport::GameObjectRig rig_;
    testsupport::TempDir& folder_ = rig_.folder;
    // A reference to the rig's pointer, as is app_ below, not a copy of it. After rig_.remake()
    // the tests therefore reach the object the rig holds now, not the one it held when the fixture
    // was built.
    GameMapTable*& maps_ = rig_.maps;
    GameApp*& app_ = rig_.app;
};

TEST_F(GameAppTest, ScreenSizeIsKeptBetween640By480AndTheDisplay)
{
    // The display's own size is the upper limit, but it is raised to 640 by 480 first. On a
    // smaller display the lower and upper limits then meet instead of crossing, and the expected
    // values still hold.
    const int displayWidth = std::max(win::getSystemMetrics(win::SM_CXSCREEN), 640);
    const int displayHeight = std::max(win::getSystemMetrics(win::SM_CYSCREEN), 480);
    const struct {
        int width, height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {320, 200, 640, 480},
        {-5, 0, 640, 480},
        {640, 480, 640, 480},
        {2147483647, 2147483647, displayWidth, displayHeight},
    };
    // Each side is limited on its own. For -5 by 0, the width becomes 640 and the height 480; for
    // the largest int, both come down to the display's size.
    for (const auto& c : cases) {
        gameSettings.gameScreenWidth.value = c.width;
        gameSettings.gameScreenHeight.value = c.height;
        int width = 0;
        int height = 0;
        gameScreenSize(width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.width;
        EXPECT_EQ(height, c.expectedHeight) << c.height;
    }
    // The settings still hold the last case, the largest int on both sides, so the canvas that
    // init makes must have the display's size.
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    ASSERT_NE(app_->canvas, nullptr);
    EXPECT_EQ(app_->canvas->width, displayWidth);
    EXPECT_EQ(app_->canvas->height, displayHeight);
    EXPECT_EQ(gameMode, 1);
    EXPECT_EQ(gameApp, app_);
}

// The pointer reaches the whole world view, whatever the screen size, and nothing outside it.
TEST_F(GameAppTest, ThePointerIsHeldInsideTheWorldViewsScreen)
{
    const struct {
        int width, height;
    } cases[] = {{640, 480}, {1024, 768}, {800, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        gameSettings.gameScreenWidth.value = c.width;
        gameSettings.gameScreenHeight.value = c.height;
        // The size is read while a game starts, so each case needs a new game object, made after
        // the settings are written and before init.
        rig_.remake();
        ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
        ASSERT_EQ(app_->worldView->screenWidth(), c.width);
        win::RECT window;
        ASSERT_TRUE(win::getWindowRect(app_->getWindow(), &window));
        win::RECT clip;
        ASSERT_TRUE(win::getClipCursor(&clip));
        // The clip rectangle is in screen coordinates, so it is compared with the window's corner
        // and not with zero. Its right and bottom lie one past the last reachable pixel: at 640
        // wide, the pointer can stand on left + 639 but not on left + 640.
        EXPECT_EQ(clip.left, window.left);
        EXPECT_EQ(clip.top, window.top);
        EXPECT_EQ(clip.right - clip.left, c.width);
        EXPECT_EQ(clip.bottom - clip.top, c.height);
        // The view's bottom-right corner (the edge that turns the view, the interface bar) is
        // reached; a point beyond it is held on the edge.
        win::setCursorPos(window.left + c.width - 1, window.top + c.height - 1);
        win::POINT at;
        ASSERT_TRUE(win::getCursorPos(&at));
        EXPECT_EQ(at.x, window.left + c.width - 1);
        EXPECT_EQ(at.y, window.top + c.height - 1);
        win::setCursorPos(window.left + c.width + 50, window.top + c.height + 50);
        ASSERT_TRUE(win::getCursorPos(&at));
        EXPECT_LT(at.x, window.left + c.width);
        EXPECT_LT(at.y, window.top + c.height);
    }
}

// Settings the game cannot use as they stand: the value taken in place of each is logged.
TEST_F(GameAppTest, SettingsOutOfRangeAreReplacedAndTheValueTakenLogged)
{
    // All three values are out of range in different ways: an unknown choice, a number far too
    // large and a negative one. They must be set before remake(), since the camera distance is
    // taken there and not in init.
    gameSettings.gameRasterizer.value = 999999;
    gameSettings.cameraDistance.value = 2147483647;
    gameSettings.gameScreenWidth.value = -640;
    std::vector<std::string> log;
    // The sink writes to a local vector through a reference, so the previous sink has to be back
    // before this test returns by any path.
    const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
    // The game object takes its camera distance when it is made.
    rig_.remake();
    // The result is kept and asserted only after the sink and two of the settings are restored.
    // Asserting here would return early on failure and leave a sink that points at a dead vector.
    const bool started = app_->init(0, nullptr, 0.0f);
    setLogSink(previous);
    gameSettings.gameRasterizer.value = 3;
    gameSettings.cameraDistance.value = 400;
    ASSERT_TRUE(started);

    EXPECT_NE(app_->worldView->rasterizer(), nullptr) << "the default rasterizer draws";
    EXPECT_EQ(app_->worldView->getCameraDistance(), 10000);
    EXPECT_EQ(app_->canvas->width, 640);
    // The upper limit in the width's message depends on the display, so that line is built at run
    // time, while the other two are fixed text.
    const int displayWidth = std::max(win::getSystemMetrics(win::SM_CXSCREEN), 640);
    for (const std::string& line :
         {std::string("Game Rasterizer 999999 is outside 2 to 4: 3 is taken in its place"),
          std::string("CameraDistance 2147483647 is outside 1 to 10000: 10000 is taken in its place"),
          "GameScreenWidth -640 is outside 640 to " + std::to_string(displayWidth) + ": 640 is taken in its place"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(GameAppTest, GameViewMouseMovesCaptureTheMouseWhileThePointerIsHidden)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    ASSERT_NE(app_->pointer, nullptr);
    // Clears any capture left from before, so the one seen below can only come from pointerMoved.
    win::releaseCapture();
    ASSERT_FALSE(app_->pointer->shown());
    gameViewWorld().pointerMoved(100, 200);
    EXPECT_EQ(win::getCapture(), app_->getWindow()) << "a hidden pointer captures the mouse";
    EXPECT_TRUE(app_->pointer->shown());
    EXPECT_EQ(app_->pointer->x(), 100);
    EXPECT_EQ(app_->pointer->y(), 200);
    // A negative x lies left of the client area. The pointer is hidden and the capture released,
    // yet x stays 100: the outside position is dropped instead of being limited to the edge.
    gameViewWorld().pointerMoved(-5, 200);
    EXPECT_EQ(win::getCapture(), nullptr) << "leaving the client area releases it";
    EXPECT_FALSE(app_->pointer->shown());
    EXPECT_EQ(app_->pointer->x(), 100) << "a position outside is not kept";
}

TEST_F(GameAppTest, AFifoInPlaceOfTheDimensionCacheIsReplacedNotWaitedOn)
{
    const std::string path = folder_.file("static/dimension.dat");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here. An init
    // that simply opened the path would hang, so reaching the checks below is itself part of the
    // test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), TypeDimensionCache::fileSize);
}

TEST_F(GameAppTest, BuildingTheDimensionCacheRebuildsTheSpaceTrees)
{
    // A single box from 0 to 100 on each axis in slot 4. The lookup at (50, 50, 50) further down
    // lies inside it and must return index 4.
    ASSERT_TRUE(testsupport::ArchiveWriter(EnclosedSpaceSystem::spaceSlots)
                    .entry(4, spaceEntryString(boxSpace(1, Vector3(0, 0, 0), Vector3(100, 100, 100))))
                    .writeTo(folder_.file("static/spaces.flx")));
    // The tree file starts with only entry 200, holding the four bytes "kept". Finding that size
    // again after init shows that the rebuild leaves entries other than its own alone.
    ASSERT_TRUE(testsupport::ArchiveWriter(EnclosedSpaceSystem::treeEntries)
                    .entry(200, "kept")
                    .writeTo(folder_.file("static/treedat.flx")));
    EnclosedSpaceSystem spaces(folder_.file("static/spaces.flx"), folder_.file("static/treedat.flx"), false);
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    // Building writes the trees to the file but leaves none loaded, so the root is still null
    // until readTreeForMap is called below.
    EXPECT_EQ(spaces.root(), nullptr);

    FlexFile trees(folder_.file("static/treedat.flx").c_str(), win::GENERIC_READ, EnclosedSpaceSystem::treeEntries, 1);
    ASSERT_TRUE(trees.isOpen());
    EXPECT_EQ(trees.entrySize(200), 4);
    // Entry 90 was not in the file written above, so any size over zero means that trees were
    // built and stored.
    EXPECT_GT(trees.entrySize(90), 0);
    ASSERT_TRUE(spaces.readTreeForMap(trees, 1));
    ASSERT_NE(spaces.root(), nullptr);
    const EnclosedSpace* found = spaces.root()->findSpace(Vector3(50, 50, 50));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, 4);
    trees.close();
}

TEST_F(GameAppTest, InitPutsTheOrbitCameraOverTheStartOnTheGround)
{
    // Both clip distances are set before init, because the view is checked for them straight after
    // it.
    gameSettings.farClippingPlaneDistance.value = 4500;
    gameSettings.middleClippingPlaneDistance.value = 3000;
    const Vector3 start(300.0f, 400.0f, 0.0f);
    ASSERT_TRUE(app_->init(0, &start, 1.5f));
    const WorldView& view = *app_->worldView;
    EXPECT_EQ(view.cameraMode(), 2);
    // The camera controller's orbit distance (CameraDistance, 400) places the eye.
    EXPECT_EQ(view.getCameraDistance(), 400);
    // The pitch is minus a quarter of pi, 45 degrees downward. The eye is 400 units from the
    // target, so it stands 400 * sin(45°) = 282.84 above it and the same distance away along the
    // ground; the yaw of 1.5 then gives the x offset of about 282.13.
    EXPECT_FLOAT_EQ(view.pitch(), -0.7853982f);
    EXPECT_FLOAT_EQ(view.yaw(), 1.5f);
    EXPECT_EQ(view.farClip(), 4500.0f);
    EXPECT_EQ(view.middleClip(), 3000.0f);
    EXPECT_EQ(view.target().x, 300.0f);
    EXPECT_EQ(view.target().y, 400.0f);
    // The start was given with z 0; init replaces it with the ground height at that x and y.
    EXPECT_EQ(view.target().z, static_cast<float>(app_->currentMap->getHeight(300, 400)));
    // The eye looks down on the target from 400 units behind it.
    const Vector3 eye = app_->worldView->getFrustumCorner(4);
    EXPECT_NEAR((view.target() - eye).length(), 400.0f, 0.5f);
    EXPECT_NEAR(eye.z - view.target().z, 282.84f, 0.5f);
    EXPECT_NEAR(eye.x - view.target().x, 282.84f * std::sin(1.5f), 0.5f);
    // Camera commands reach the view through the controller.
    EXPECT_TRUE(app_->camera->runCommand("camera_out", CameraController::KeyDown));
    EXPECT_EQ(view.getCameraDistance(), 425);
}

TEST_F(GameAppTest, StartingTheWorldRegistersTheGamesOwnCommands)
{
    KeymapManager keys;
    // Binds a key to a command nobody has registered yet, as a keymap file read before the world
    // starts would. The manager keeps the name under a category of its own until the registration
    // arrives.
    keys.bindLine("Tab=toggle_movement_speed");
    ASSERT_EQ(keys.findCommand("toggle_movement_speed")->category, KeyCommand::FileOnlyCategory);
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    app_->startWorld();
    for (const char* name :
         {"toggle_movement_speed", "shift_sidestep_left", "shift_sidestep_right", "shift_forward", "shift_backward"}) {
        const KeyCommand* command = keys.findCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->category, 0) << name;
    }
    // 0x09 is the virtual key code of Tab. Registering a known name must move it to its new
    // category without replacing the key it is already bound to.
    EXPECT_EQ(keys.findCommandByCode(0x09)->name, "toggle_movement_speed") << "the file's binding stays";
    ASSERT_NE(keys.findCommand("log_camera_items"), nullptr);
    EXPECT_EQ(keys.findCommand("log_camera_items")->category, 10);
}

TEST_F(GameAppTest, CameraHooksReachTheTopGumpTheBodiesAndTheAvatarsPoison)
{
    const Vector3 start(300.0f, 400.0f, 0.0f);
    ASSERT_TRUE(app_->init(0, &start, 0.0f));
    // The game view gump init pushed.
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    ASSERT_NE(top, nullptr);
    // Burning, foul liquid and breath wait while a scripted control holds the camera.
    const HumanoidHooks& bodies = HumanoidHooks::get();
    ASSERT_TRUE(bodies.cameraScripted);
    EXPECT_FALSE(bodies.cameraScripted());
    // Ending scripted control sets every bit of the mask instead of bringing back the earlier
    // value, so the test keeps the old mask and restores it itself.
    const std::uint32_t before = top->eventMask;
    app_->camera->beginScriptedControl(nullptr, 0, 0);
    EXPECT_EQ(top->eventMask, 0x30002u); // only left release, moves and keys while scripted
    EXPECT_TRUE(bodies.cameraScripted());
    app_->camera->endScriptedControl();
    EXPECT_EQ(top->eventMask, 0xFFFFFFFFu);
    EXPECT_FALSE(bodies.cameraScripted());
    top->eventMask = before;

    CombatSystem combat;
    const CameraEffectHooks& hooks = CameraEffectHooks::get();
    ASSERT_TRUE(hooks.poisoned);
    // The hook must answer in three states: no combatant for the avatar, a combatant without
    // poison, and a poisoned one. Only the last counts as poisoned, so a missing combatant has to
    // be handled before its poison amount is read.
    EXPECT_FALSE(hooks.poisoned()); // no combatant
    Combatant* avatar = combat.addCombatant(0);
    EXPECT_FALSE(hooks.poisoned());
    combat.poison(*avatar, 1);
    ASSERT_EQ(avatar->poisonAmount, 1);
    EXPECT_TRUE(hooks.poisoned());
    EXPECT_EQ(combat.getTargetItem(), nullptr); // no locked target
}

TEST_F(GameAppTest, AGhostWithoutItsOwnTranslucencyTakesItsTypesDefault)
{
    const Vector3 start(300.0f, 400.0f, 0.0f);
    ASSERT_TRUE(app_->init(0, &start, 0.0f));
    const struct {
        std::uint16_t type;
        int alpha;
    } cases[] = {{731, 176}, {4107, 86}, {1322, 156}, {1, 75}};
    MapItemStore* store = app_->currentMap->itemStore();
    ASSERT_NE(store, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // placeItem is not told which item to place; it works on the one createItem has just made,
        // so the two calls must stay together and in this order.
        ASSERT_NE(store->createItem(c.type, 0, 300, 400, 0, 0), nullptr);
        Item* item = store->placeItem(300, 400, 0, nullptr);
        ASSERT_NE(item, nullptr);
        // The element is built by hand with just an item and the ghost flag. It has no
        // translucency of its own, so ghostAlpha must fall back on the item's type, as with 176
        // for type 731.
        Element element;
        element.item = item;
        element.flags |= Element::FlagGhost;
        EXPECT_EQ(app_->worldView->ghostAlpha(element), c.alpha);
    }
}

TEST_F(GameAppTest, TheFlameThrowersAimSleepsUntilTheViewsPickOrCancel)
{
    const Vector3 start(300.0f, 400.0f, 0.0f);
    ASSERT_TRUE(app_->init(0, &start, 0.0f));
    GameViewGump* view = gameViewGump();
    ASSERT_NE(view, nullptr);
    // Fills the camera hooks that the spell uses with ones that lead to this game's view. They are
    // emptied again on the last line, so that no later spell calls into a game that is gone.
    bindSpellAimCamera();
    const SpellFlameThrower::Camera& aim = SpellFlameThrower::boundCamera();
    // The process table owns and frees it.
    MapProcess& spell = *new MapProcess(0);

    // Starting the aim suspends the spell's process and hands its flags and mode to the view. From
    // here the spell runs again only when a choice is made or cancelled.
    aim.begin(&spell, 0x4, 2);
    EXPECT_TRUE(aim.isScripted());
    EXPECT_TRUE(spell.hasFlag(Process::FlagSuspended));
    EXPECT_EQ(view->world().cameraTargetMode(), 1);
    EXPECT_EQ(view->world().cameraTargetFlags(), 0x4u);
    // The pick (its marker making is the view's own test) names the chosen item to the controller.
    view->world().targetChosen(nullptr);
    EXPECT_FALSE(spell.hasFlag(Process::FlagSuspended)) << "the pick wakes the spell";
    // Waking the spell and giving up the camera are separate steps: the pick does the first, and
    // this call comes before the camera is expected to be free.
    view->world().endScriptedControl();
    EXPECT_FALSE(aim.isScripted());

    // The second round takes the other way out. Cancelling must wake the spell just as a pick
    // does, or the process would sleep for good, and the target mode must return to 0.
    aim.begin(&spell, 0x4, 2);
    view->world().cancelTargetChoice();
    view->world().endScriptedControl();
    EXPECT_FALSE(spell.hasFlag(Process::FlagSuspended));
    EXPECT_FALSE(aim.isScripted());
    EXPECT_EQ(view->world().cameraTargetMode(), 0);
    SpellFlameThrower::setCamera({});
}

TEST_F(GameAppTest, TheAvatarsFirstPoisoningTintsTheViewAndPoisonTakesAHitPointEvery8Seconds)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    // The NPC table is global, so the avatar's record is copied before the test changes it and
    // written back at the end. Record 5 is reset to a default one instead.
    const NPCRecord saved = npcTable[0];
    npcTable[0].hitPoints = 3;
    npcTable[0].maxHitPoints = 10;
    npcTable[0].flags = 0;
    CombatSystem combat;
    Combatant* avatar = combat.addCombatant(0);
    Combatant* other = combat.addCombatant(5);
    npcTable[5].hitPoints = 10;
    combat.poison(*other, 2);
    EXPECT_EQ(PoisonCamCon::current(), nullptr) << "only the avatar's poison tints the view";

    // Five points are asked for, but the avatar has 3 hit points, so the amount stops at 3. The
    // next dose finds the amount already equal to the hit points and must neither raise it nor
    // start a second tint.
    combat.poison(*avatar, 5);   // no more than the hit points it has
    PoisonCamCon* tint = PoisonCamCon::current();
    ASSERT_NE(tint, nullptr);
    EXPECT_TRUE(app_->worldView->overlay(PoisonCamCon::Overlay).isVisible());
    EXPECT_EQ(avatar->poisonAmount, 3);
    EXPECT_EQ(avatar->poisonTimer, 8000);
    EXPECT_TRUE(npcTable[0].flags & NPCRecord::flagPoisoned);
    combat.poison(*avatar, 1);   // no room left: nothing changes
    EXPECT_EQ(PoisonCamCon::current(), tint);
    EXPECT_EQ(avatar->poisonAmount, 3);

    // Checks the exact edge of the 8000 unit timer: after 7999 nothing is lost, and one more unit
    // takes the hit points from 3 to 2.
    combat.update(7999);
    EXPECT_EQ(npcTable[0].hitPoints, 3);
    combat.update(1);
    EXPECT_EQ(npcTable[0].hitPoints, 2);
    EXPECT_EQ(npcTable[0].lastBlow().damageBits, 256u);
    // A scripted camera holds the poison (its eye effect, shown and ended with it, is the scripted
    // camera hooks contract's TheEyeEffectEndsWithItsCamera, in a started game).
    new ScriptedCamera(app_->worldView, 300, 400, 0, 0.0f, 0.0f, 300.0f, 0, 0, nullptr);
    app_->camera->overrideActive = 1;
    // A full period passes under the scripted camera and costs nothing. Were this time merely
    // saved up, the updates after it would take more than one point each.
    combat.update(8000);
    EXPECT_EQ(npcTable[0].hitPoints, 2);
    app_->camera->overrideActive = 0;

    // Two further periods take the last two hit points, 2 to 1 to 0. The second one kills, which
    // must also remove the combatant and clear the poisoned flag.
    combat.update(8000);
    combat.update(8000);
    EXPECT_EQ(npcTable[0].hitPoints, 0);
    // Poison killed it: the dead avatar's combatant went at the end of that frame.
    EXPECT_TRUE(npcTable[0].flags & NPCRecord::flagDead);
    EXPECT_EQ(combat.getCombatant(0), nullptr);
    EXPECT_FALSE(npcTable[0].flags & NPCRecord::flagPoisoned);
    npcTable[0] = saved;
    npcTable[5] = NPCRecord();
}

TEST_F(GameAppTest, StartMapThatCannotBeHadFailsInit)
{
    // Maps are numbered from 0, so the count itself is the first number past the end.
    EXPECT_FALSE(app_->init(GameMapTable::mapCount, nullptr, 0.0f));
}

TEST_F(GameAppTest, ClockShiftWrapsAroundMidnightWithoutGoingBelowDayZero)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    ASSERT_NE(worldClock, nullptr);
    // An hour is 540,000 units and a day 12,960,000. Going back an hour from 270,000 gives
    // -270,000, and adding a day gives 12,690,000. The day drops by one, except on day 0, where it
    // stays 0 while the time still wraps.
    const struct {
        std::int32_t day;
        std::uint32_t time;
        float shift;
        std::int32_t expectedDay;
        std::uint32_t expectedTime;
    } cases[] = {
        {0, 270'000, -540'000.0f, 0, 12'690'000},  // 00:30 day 0, back an hour: 23:30 day 0
        {3, 270'000, -540'000.0f, 2, 12'690'000},  // 00:30 day 3: 23:30 day 2
        {0, 12'690'000, 540'000.0f, 1, 270'000},   // 23:30 day 0, on an hour: 00:30 day 1
        {5, 9'000, 9'000.0f, 5, 18'000},           // a minute
    };
    for (const auto& c : cases) {
        worldClock->clock.set(c.time, c.day);
        app_->setClockShift(c.shift);
        // No time passes in this tick, so the whole change comes from the shift. The shift must be
        // zero afterwards, or the next tick would apply it again.
        app_->tick(0);
        EXPECT_EQ(worldClock->clock.day, c.expectedDay) << c.time << " " << c.shift;
        EXPECT_EQ(worldClock->clock.timeOfDay, c.expectedTime) << c.time << " " << c.shift;
        EXPECT_EQ(app_->clockShift, 0.0f);
    }
}

TEST_F(GameAppTest, TheFastAreaStandsStillWhileAJournalBookIsOpen)
{
    // Making the object is enough to have it reached through the global fastArea pointer, which
    // the rest of the test uses.
    auto area = std::make_unique<FastArea>();
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    ASSERT_EQ(gameMode, 1);
    for (bool bookOpen : {true, false}) {
        SCOPED_TRACE(bookOpen ? "a book open" : "no book");
        // Unbound, the fast area binds the current map again on its next update.
        fastArea->update(nullptr, nullptr, false, true);
        ASSERT_EQ(currentItemStore, nullptr);
        if (bookOpen) {
            ASSERT_NE(openJournal(), nullptr);
        }
        app_->tick(0);
        // A null item store means the area is still unbound. With a book open the tick must leave
        // it so; without one, the same tick binds it to the current map.
        EXPECT_EQ(currentItemStore != nullptr, !bookOpen);
        closeJournal();
        app_->tick(0);
    }
    // Order matters here: the area is unbound while it still exists, then freed, and the global
    // pointer is cleared so that nothing afterwards reaches freed memory.
    fastArea->update(nullptr, nullptr, false, true);
    area.reset();
    fastArea = nullptr;
}

TEST_F(GameAppTest, MapChangeEndsTheOldMapsItemProcessesUnlessKept)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    auto* kept = new MapProcess(0);
    // The last argument asks for the old map's processes to be kept; the second change below
    // passes false.
    app_->changeMap(1, nullptr, false, nullptr, nullptr, true);
    EXPECT_FALSE(kept->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(app_->currentMap->number, 1);

    auto* ended = new MapProcess(1);
    // This change leaves map 1, so only the process of map 1 ends. The first one belongs to map 0
    // and survives although nothing asks to keep it this time.
    app_->changeMap(2, nullptr, false, nullptr, nullptr, false);
    EXPECT_TRUE(ended->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(kept->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(gameMode, 1);
}

TEST_F(GameAppTest, MapChangeStepsTheRidersSchedulesAndTakesEffectTwentyThreesLatch)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    ActivityScheduleTable schedules;
    const NPCRecord saved[2] = {npcTable[9], npcTable[185]};
    // Records 9 and 185 are marked as needing a new schedule. The flags can be cleared only if the
    // map change itself steps the schedules, since no tick runs in this test.
    npcTable[9].stateFlags |= NPCStateFlag::ScheduleDirty;
    npcTable[185].stateFlags |= NPCStateFlag::ScheduleDirty;
    mapChangeLatch = true;
    app_->changeMap(1, nullptr, false, nullptr, nullptr, false);
    EXPECT_FALSE(npcTable[9].stateFlags & NPCStateFlag::ScheduleDirty);
    EXPECT_FALSE(npcTable[185].stateFlags & NPCStateFlag::ScheduleDirty);
    EXPECT_FALSE(mapChangeLatch) << "the change reads effect 23's latch";
    npcTable[9] = saved[0];
    npcTable[185] = saved[1];
}

// A sound manager with acoustics over the loopback device and a listener that stands in space
// `space` (-1 outside) and moves a unit at each step. Space 1 plays ambience template 5 ("Cave
// drips"); environments 3 and 7 are the reverb presets 8 and 19.
class AcousticsRig : public NullSoundWorld {
public:
    // Writes a small set of sound archives that refer to each other by number, template 5 to
    // category 3 and sample 1, then starts a manager on them. Failure is recorded in opened,
    // because a constructor cannot use the fatal assertions; tests must check it before using the
    // rig.
    AcousticsRig()
    {
        // 4000 samples of 16 bits make 8000 bytes, and the header takes the size in bytes, not in
        // samples.
        const std::string drip = sounddata::pcmBytes(std::vector<std::int16_t>(4000, 9000));
        testsupport::ArchiveWriter sfx(2);
        sfx.entry(1, sounddata::sampleEntry(sounddata::makeHeader(1, "drip", 22050, 16, 1, SampleHeader::Pcm,
                                                                   static_cast<std::uint32_t>(drip.size())),
                                             drip));
        SfxCategoryRecord medium;
        medium.id = 3;
        std::strcpy(medium.name, "Environmental - Medium");
        testsupport::ArchiveWriter categories(4);
        categories.entry(3, sounddata::categoryBytes(medium));
        SoundTemplateHeader caveDrips;
        caveDrips.id = 5;
        std::strcpy(caveDrips.name, "Cave drips");
        SoundVariant variant;
        variant.sampleNumber = 1;
        variant.volume = 100;
        variant.weight = 1;
        testsupport::ArchiveWriter templates(6);
        templates.entry(5, sounddata::templateEntry(caveDrips, {{medium, {variant}}}));
        SfxEnvironmentRecord cave;
        cave.environment = 8;
        SfxEnvironmentRecord plain;
        plain.environment = 19;
        testsupport::ArchiveWriter environments(8);
        environments.entry(3, sounddata::environmentBytes(cave)).entry(7, sounddata::environmentBytes(plain));
        opened = sfx.writeTo(folder.file("sfx.flx")) && categories.writeTo(folder.file("sfxcat.flx")) &&
                 templates.writeTo(folder.file("sfxtmpl.flx")) && environments.writeTo(folder.file("sfxenv.flx")) &&
                 testsupport::openSoundFolder(folder, {"music.flx", "speech.flx", "sfxassoc.flx"});
        // The settings are global and have to be in place before the manager is made and
        // initialised.
        soundSettings = SoundSettings{};
        soundSettings.loopbackRate = 22050;
        soundSettings.enableAcoustics = 1;
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        opened = opened && manager->init(nullptr) && manager->hasAcoustics();
        // The rig is published as the sound world last, once the manager it serves has been set
        // up.
        soundWorld = this;
    }
    ~AcousticsRig() override
    {
        // Taken down in reverse: the world is withdrawn first, then the manager goes while the
        // database is still open, and the global settings return to their defaults.
        soundWorld = nullptr;
        manager.reset();
        closeSoundDatabase();
        soundSettings = SoundSettings{};
    }

    bool avatarHead(Vector3* p) override
    {
        *p = head;
        return true;
    }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = head;
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle&, Vector3*, Vector3*) override { return false; }
    int itemType(const ItemHandle&) override { return -1; }
    void markItemHasSounds(const ItemHandle&) override {}
    int listenerSpace(bool) override { return space; }
    // The template number is stored from bit 9 upward, so template 5 adds 5 << 9 = 0xA00 to the
    // top bit. Other spaces, and outside at -1, give 0 and have no ambience.
    std::uint32_t spaceSoundWord(int s) override { return s == 1 ? 0x80000000u | (5u << 9) : 0; }

    void step()
    {
        // Moves the listener before each update, so that no update sees one that stands still.
        head.x += 1.0f;
        manager->update();
    }
    std::uint32_t reverb() const { return testsupport::listenerReverbEnvironment(manager->device()); }
    bool ambiencePlays() const
    {
        const std::int32_t handle = manager->spaceAmbienceHandle();
        // Looks for the handle among the sounds really held by the manager. A handle remembered
        // from an ambience that has since ended matches nothing and gives false.
        return std::ranges::any_of(manager->positionalSounds(), [&](const auto& s) { return s->handle == handle; });
    }

    // Declared before the manager so that it is destroyed after it, and the archives outlast their
    // user.
    testsupport::TempDir folder;
    std::unique_ptr<SoundManager> manager;
    bool opened = false;
    Vector3 head;
    int space = -1;
};

// A map change starts the acoustics anew: outside, the new map's reverb; in a space with the
// ambience of the one left, that ambience plays again.
TEST_F(GameAppTest, AMapChangeAppliesTheNewMapsReverbAndStartsTheSpacesAmbienceAgain)
{
    AcousticsRig sound;
    ASSERT_TRUE(sound.opened);
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    // The environment number sits from bit 2 of the map's flags: 3 << 2 selects environment 3,
    // whose preset is 8, and 7 << 2 selects environment 7, whose preset is 19.
    maps_->getMap(1)->flags = 3u << 2;
    maps_->getMap(2)->flags = 7u << 2;
    app_->changeMap(1, nullptr, false, nullptr, nullptr, false);
    sound.step();
    EXPECT_EQ(sound.reverb(), 8u);
    app_->changeMap(2, nullptr, false, nullptr, nullptr, false);
    sound.step();
    EXPECT_EQ(sound.reverb(), 19u) << "the reverb of the map left";

    // The listener stays in space 1 across the next map change. Comparing only the space's number
    // would find nothing new and leave it silent, so the change itself must make the ambience
    // start again.
    sound.space = 1;
    sound.step();
    ASSERT_TRUE(sound.ambiencePlays());
    app_->changeMap(1, nullptr, false, nullptr, nullptr, false);
    sound.step();
    EXPECT_TRUE(sound.ambiencePlays()) << "the space's ambience ended with the map left";
}

TEST_F(GameAppTest, ErrorBoxWithoutARasterizerShowsItsCaption)
{
    // The default back end finds no board and is not kept.
    gfx::glide::hardware().boards = 0;
    const bool started = app_->init(0, nullptr, 0.0f);
    // The simulated hardware is global, so its board is put back before the first assertion that
    // could end the test.
    gfx::glide::hardware().reset();
    ASSERT_TRUE(started);
    ASSERT_EQ(app_->worldView->rasterizer(), nullptr);
    testing::internal::CaptureStderr();
    GameApp::errorBox(win::MB_OK, nullptr, "Unable to flip surface! %d", 7);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Tavorin:Orvalis Error!: Unable to flip surface! 7"), std::string::npos) << shown;
}

TEST_F(GameAppTest, GlideGammaGoesToTheThreeGammaSettings)
{
    // The settings read from a fresh options.ini (every key takes its default).
    char savedPath[sizeof gameSettings.iniPath];
    // Points the global settings at a file in the temporary folder, because setting the gamma
    // writes to it. The old path is restored as soon as that write is done.
    std::memcpy(savedPath, gameSettings.iniPath, sizeof savedPath);
    const std::string ini = folder_.file("options.ini");
    std::snprintf(gameSettings.iniPath, sizeof gameSettings.iniPath, "%s", ini.c_str());
    readSettings(gameSettings);
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    Rasterizer* rasterizer = app_->worldView->rasterizer();
    ASSERT_NE(rasterizer, nullptr) << "the default back end starts headless";
    ASSERT_TRUE(rasterizer->supportsGamma());
    // Green and blue are passed as 0, yet all three settings are expected to read 1.5: this back
    // end takes the first value for every channel.
    rasterizer->setGamma(1.5f, 0.0f, 0.0f);
    std::memcpy(gameSettings.iniPath, savedPath, sizeof savedPath);
    EXPECT_STREQ(gameSettings.gammaRed.value, " 1.5000");
    EXPECT_STREQ(gameSettings.gammaGreen.value, " 1.5000");
    EXPECT_STREQ(gameSettings.gammaBlue.value, " 1.5000");
    // The three keys land in options.ini (a read trims the leading blank).
    for (const char* key : {"GammaRed", "GammaGreen", "GammaBlue"}) {
        char text[32] = {};
        // The fallback text "missing" tells a key that was never written from one written with
        // another value.
        win::getPrivateProfileString("Video", key, "missing", text, sizeof text, ini.c_str());
        EXPECT_STREQ(text, "1.5000") << key;
    }
    for (StringSetting* s : {&gameSettings.gammaRed, &gameSettings.gammaGreen, &gameSettings.gammaBlue})
        std::snprintf(s->value, StringSetting::capacity, "1.0");
    // The settings have just been set to 1.0, so reading 1.5 for blue shows that the rasterizer
    // keeps its own value and does not read the settings back.
    float r = 0, g = 0, b = 0;
    rasterizer->getGamma(r, g, b);
    EXPECT_FLOAT_EQ(b, 1.5f);
}

TEST_F(GameAppTest, CrashWhilePlayingNamesTheAvatarsPlaceAndReleasesTheView)
{
    NPCDataManager npcs;
    ASSERT_TRUE(app_->init(2, nullptr, 0.0f));
    const float at[3] = {1000.7f, -200.2f, 30.9f};
    npcs.moveNpc(nullptr, 2, at);
    // The avatar's item stands where the store put it (on the ground, inside the map).
    const Item* avatar = app_->getAvatar();
    ASSERT_NE(avatar, nullptr);
    // The expected text is taken from the item and not from the requested floats, since the store
    // turns them into whole coordinates and sets the height. It is read before the crash box runs,
    // as that releases the view.
    const WorldPoint stands = avatar->getWorldPosition();
    const std::string expected = "Game Crash at Map:2 Coord:" + std::to_string(stands.x) + "," +
                                 std::to_string(stands.y) + "," + std::to_string(stands.z);
    ::testing::internal::CaptureStderr();
    crashBox();
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(crashBoxText(), expected) << shown;
    EXPECT_EQ(app_->worldView, nullptr);
    EXPECT_EQ(weatherSystem.view(), nullptr);
}

// The weather outlives every game: it must not keep the view of one torn down.
TEST_F(GameAppTest, DestroyingTheWindowReleasesTheGame)
{
    ASSERT_TRUE(app_->init(0, nullptr, 0.0f));
    app_->startWorld();
    ASSERT_EQ(weatherSystem.view(), app_->worldView);
    // Left running on purpose, so that the count of 0 below shows destroy ended it.
    new MapProcess(0);
    app_->destroy();
    EXPECT_EQ(weatherSystem.view(), nullptr);
    // Run with no view attached, to show that the weather can still be updated between games.
    weatherSystem.updateFog();
    EXPECT_EQ(gameApp, nullptr);
    EXPECT_EQ(gameMode, 2);
    EXPECT_EQ(worldClock, nullptr);
    EXPECT_EQ(countProcesses(-1), 0);
    // Only the global pointer was cleared; the object itself still belongs to the rig and can be
    // read after destroy.
    EXPECT_EQ(app_->worldView, nullptr);
}

TEST(TypeDimensionCacheFile, ShortFileFillsArraysInOrderAndLeavesTheRestZero)
{
    // The cache is static and shared by the whole program, so it is cleared before the test and
    // again at its end.
    TypeDimensionCache::reset();
    std::vector<std::uint8_t> bytes(TypeDimensionCache::fileSize);
    // Steps of 7 starting from 1 pass through all 256 byte values before repeating, so bytes
    // stored in the wrong place show up in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    TypeDimensionCache::readFrom(bytes);
    EXPECT_EQ(TypeDimensionCache::bytes(), bytes);

    // 8000 radii and one and a half centres.
    const std::size_t cut = 8000 * 4 + 4 * 4 + 2;
    // There is no reset since the full read, so the shorter read must itself clear what the
    // earlier one left behind.
    TypeDimensionCache::readFrom(std::span(bytes).first(cut));
    const std::vector<std::uint8_t> back = TypeDimensionCache::bytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 8000 * 4 + 4 * 4, back.begin()));
    // Zero already from byte 32016: the two bytes of the half float are dropped, not stored as
    // part of a number.
    EXPECT_TRUE(std::all_of(back.begin() + 8000 * 4 + 4 * 4, back.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_NE(TypeDimensionCache::centre(1).x, 0.0f);
    EXPECT_EQ(TypeDimensionCache::centre(1).y, 0.0f);
    EXPECT_EQ(TypeDimensionCache::radius(TypeDimensionCache::typeCount - 1) != 0.0f, true);
    TypeDimensionCache::reset();
}

TEST(KeyHook, SwallowsTheTaskSwitchKeysOnly)
{
    const struct {
        int vk;
        bool alt;
        bool swallowed;
    } cases[] = {
        {win::VK_TAB, true, true},     {win::VK_ESCAPE, true, true}, {win::VK_LWIN, false, true},
        {win::VK_RWIN, false, true},   {win::VK_TAB, false, false},  {win::VK_ESCAPE, false, false},
        {'A', true, false},            {win::VK_F1 + 3, true, false},
    };
    for (const auto& c : cases) {
        // Each key is tried going down and coming up, because the hook must give the same answer
        // to both.
        for (const win::DWORD up : {0u, win::LLKHF_UP}) {
            win::KBDLLHOOKSTRUCT key;
            key.vkCode = static_cast<win::DWORD>(c.vk);
            key.flags = (c.alt ? win::LLKHF_ALTDOWN : 0u) | up;
            // The hook receives its key record as a pointer inside the message parameter. A result
            // of 1 swallows the key; 0 lets it through, as for Alt+F4 in the last case.
            EXPECT_EQ(keyHookProc(win::HC_ACTION, up ? win::WM_KEYUP : win::WM_KEYDOWN, reinterpret_cast<win::LPARAM>(&key)),
                      c.swallowed ? 1 : 0)
                << c.vk;
        }
    }
}

} // namespace

namespace {

TEST(CameraItemReport, SortsByTypeMarksRepeatsAndSeparatesTheUndrawn)
{
    testsupport::TempDir folder;
    const std::string path = folder.file("camitems.txt");
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The second item has 0x8000 added to its type, which marks it as culled. It is counted apart
    // from the other four and listed after the carets as type 30, without the mark. The final 3 is
    // the terrain count, passed in as a number.
    writeCameraItemReport(file,
                          {{1200, 5, 6, 7}, {0x8000 + 30, 1, 1, 1}, {45, -3, 4, 0}, {1200, 5, 6, 7}, {1200, 5, 6, 8}},
                          3);
    // Closed before reading back, because the text may still be in the stream's buffer.
    std::fclose(file);
    const std::string carets(47, '^');
    // Only a line equal to the one before it in both type and place gets the exclamation marks.
    // (5,6,8) has the same type but another z, so it stays unmarked.
    EXPECT_EQ(testsupport::readWholeFile(path), "3 terrain items\n4 normal items\n1 culled items\n"
                                                "Type 45 (-3,4,0)\n"
                                                "Type 1200 (5,6,7)\n"
                                                "Type 1200 (5,6,7)!!!!!!!\n"
                                                "Type 1200 (5,6,8)\n" +
                                                    carets + "\n" + carets +
                                                    "\nITEMS IN CAMERA DRAW LIST THAT AREN'T DRAWN\n"
                                                    "Type 30 (1,1,1)\n");
}

TEST(KeymapCommands, RegisteredInCategoryThenNameOrder)
{
    KeymapManager keys;
    // The lambda captures nothing, so it converts to the plain function pointer that a command
    // stores. The unary plus in the last check forces the same conversion for the comparison.
    auto handler = [](const void*) { return 1; };
    keys.registerCommand("log_camera_items", handler, 10, "undefined");
    keys.registerCommand("Zoom_in", nullptr, 0, "undefined");
    keys.registerCommand("attack", nullptr, 0, "undefined");
    keys.registerCommand("shortcut_beltF1", nullptr, 1, "F1");
    keys.registerCommand("ATTACK", handler, 2, "undefined");  // known name: new handler, moved to its category
    std::vector<std::string> names;
    for (const auto& command : keys.commands())
        names.push_back(command->name);
    // The order follows the categories as numbers, 0, 1, 2, 10. "attack" comes third because it
    // was moved from 0 to 2, and it keeps its first spelling although the second registration used
    // capitals.
    EXPECT_EQ(names, (std::vector<std::string>{"Zoom_in", "shortcut_beltF1", "attack", "log_camera_items"}));
    ASSERT_NE(keys.findCommand("LOG_CAMERA_ITEMS"), nullptr);
    EXPECT_EQ(keys.findCommand("attack")->handler, +handler);
}

} // namespace
