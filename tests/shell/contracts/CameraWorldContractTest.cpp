// What the camera controller relies on of its CameraWorld, run against the tests' stand-in and the
// game's own over a started game object.

#include <memory>

#include <gtest/gtest.h>

#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "scene/CameraController.h"
#include "scene/CameraWorld.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/SaveGameManager.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/NullCameraWorld.h"
#include "world/Item.h"
#include "world/fastarea/FastArea.h"

namespace cameraworldcontract {

constexpr float Middle = contract::StartedGame::Middle;
constexpr int Cells = contract::StartedGame::Cells;

// The pointers are borrowed: what they lead to belongs to the derived subject or to its game.
// World stays null when the game did not start, which makeCamera tests.
struct CameraSubject {
    virtual ~CameraSubject() = default;
    CameraWorld* world = nullptr;
    WorldView* view = nullptr;
    CameraController* camera = nullptr;
    // The running game around the world; null for the stand-in.
    contract::StartedGame* game = nullptr;
};

struct StandInCamera : CameraSubject {
    // The stand-in leaves the frame times to each test: these cases pass no time.
    struct Stand : NullCameraWorld {
        void frameTimes(float& realMs, float& gameMs) const override { realMs = gameMs = 0.0f; }
    };
    StandInCamera()
    {
        ownView.setScreenSize(640, 480, 16);
        ownView.setCameraMode(2);
        ownView.setCameraDistance(400);
        ownView.setFarClipDistance(5000.0f);
        ownView.setCameraTarget(Middle, Middle, 0.0f);
        ownCamera.setWorld(&stand);
        ownCamera.setViewState(&state);
        world = &stand;
        view = &ownView;
        camera = &ownCamera;
    }
    Stand stand;
    WorldView ownView;
    ViewState state;
    // Built with the view's address, so the view has to be declared above it to exist by then.
    CameraController ownCamera{&ownView};
};

struct GameCamera : CameraSubject {
    GameCamera()
    {
        if (!game_.started())
            return;
        game = &game_;
        // Taken from the camera and not created here, so the cases run against the very world the
        // game's camera uses.
        world = game_.app->camera->world();
        view = game_.app->worldView;
        camera = game_.app->camera;
    }
    contract::StartedGame game_;
};

std::unique_ptr<CameraSubject> makeCamera(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInCamera>();
    auto game = std::make_unique<GameCamera>();
    // A null result fails the case in the suite's ASSERT_TRUE, before a check could use the
    // missing world.
    return game->world ? std::move(game) : nullptr;
}

// Counts the cells the fast area holds by asking at the middle of each one. Cells are 1024 units
// wide, so column 3 of row 0 is asked at (3584, 512).
int heldCells()
{
    int held = 0;
    for (int row = 0; row < Cells; ++row)
        for (int column = 0; column < Cells; ++column)
            held += fastArea->hasCellAt(column * 1024.0f + 512.0f, row * 1024.0f + 512.0f) ? 1 : 0;
    return held;
}

void sweepsAndPicksReachTheEndOfAClearWay(CameraSubject& s)
{
    // High above the hills, where nothing stands.
    const Vector3 from(Middle, Middle, 9000.0f);
    const Vector3 to(Middle + 300.0f, Middle + 100.0f, 9000.0f);
    // With nothing in the way the sphere has to arrive at the end point itself. The small
    // tolerance allows for rounding along the way.
    const Vector3 reached = s.world->sweepSphere(from, to, 8.0f, 22);
    EXPECT_NEAR((reached - to).length(), 0.0f, 0.01f);
    CameraWorld::Pick pick;
    // Starts the element at an address that is not null, so the check below proves that the pick
    // cleared it. The address is merely compared here and not followed.
    pick.element = reinterpret_cast<Element*>(&pick);
    s.world->pick(from, to, 1.6f, 8, pick);
    EXPECT_NEAR((pick.reached - to).length(), 0.0f, 0.01f);
    EXPECT_EQ(pick.element, nullptr);
}

void nearbyPointsNeedNoWrap(CameraSubject& s)
{
    const Vector3 a(Middle, Middle, 0.0f);
    const Vector3 b(Middle + 700.0f, Middle - 300.0f, 50.0f);
    // The difference runs from the first point to the second, so b - a gives 700 and -300. Neither
    // is large enough to be taken the other way round the world.
    const Vector3 delta = s.world->wrapDelta(a, b);
    EXPECT_EQ(delta.x, 700.0f);
    EXPECT_EQ(delta.y, -300.0f);
    const Vector3 kept = s.world->wrap(b);
    EXPECT_EQ(kept.x, b.x);
    EXPECT_EQ(kept.y, b.y);
}

void noVehicleLeavesTheViewAsItIs(CameraSubject& s)
{
    // Read before the call, because the check is that nothing changed and not that the view has
    // particular values.
    const float far = s.view->farClip();
    const float middle = s.view->middleClip();
    const int distance = s.view->getCameraDistance();
    s.world->applyVehicleView(*s.view);
    EXPECT_EQ(s.view->farClip(), far);
    EXPECT_EQ(s.view->middleClip(), middle);
    EXPECT_EQ(s.view->getCameraDistance(), distance);
}

// The far-clip keys (and the way-in key, which sets the far clip) reach the cells: the fast area
// takes on what the longer distance shows and lets go what the shorter one no longer does, with the
// view standing still.
void farClipKeysTakeOnAndLetGoCells(CameraSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in keeps no fast area";
    // Brings the cells up to date with the view as it stands, so the later counts differ by the
    // far clip alone.
    s.world->updateFastArea();
    ASSERT_TRUE(s.camera->runCommand("clipping_plane_reset", CameraController::KeyDown));
    ASSERT_EQ(s.view->farClip(), 3500.0f);
    const int atReset = heldCells();
    ASSERT_GT(atReset, 0);
    // Each step adds 250, so 14 steps take the far clip from 3500 to 7000.
    for (int step = 0; step < 14; ++step)
        s.camera->runCommand("clipping_plane_out", CameraController::KeyDown);
    ASSERT_EQ(s.view->farClip(), 7000.0f);
    const int farther = heldCells();
    EXPECT_GT(farther, atReset) << "a longer far clip takes on the cells it reaches";
    // Twenty steps of 250 bring it from 7000 down to 2000, which is below the reset distance, so
    // fewer cells than at the reset must be left.
    for (int step = 0; step < 20; ++step)
        s.camera->runCommand("clipping_plane_in", CameraController::KeyDown);
    ASSERT_EQ(s.view->farClip(), 2000.0f);
    const int nearer = heldCells();
    EXPECT_LT(nearer, atReset) << "a shorter far clip lets go the cells beyond it";
    // From this distance the way-in key is expected to set a far clip of 6000. That is beyond the
    // 3500 of the reset, so more cells than then have to be held.
    s.view->setCameraDistance(1300);
    ASSERT_TRUE(s.camera->runCommand("camera_way_in", CameraController::KeyDown));
    ASSERT_EQ(s.view->farClip(), 6000.0f);
    EXPECT_GT(heldCells(), atReset) << "the way-in key's far clip reaches the cells";
}

// What the player's pick chose is dropped: by the world itself, and whenever a scripted controller
// takes the camera (an aimed spell then waits for its own target).
void theFollowedItemIsDropped(CameraSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in follows no item";
    GameViewWorld& view = gameViewGump()->world();
    Item* chosen = s.game->place(1, 8300, 8300);
    ASSERT_NE(chosen, nullptr);
    view.followItem(chosen);
    ASSERT_EQ(view.followedItem(), chosen);
    s.world->releaseFollowedItem();
    EXPECT_EQ(view.followedItem(), nullptr);
    // Followed again because the release above cleared it; without this the check after the
    // scripted control would pass with nothing to drop.
    view.followItem(chosen);
    ASSERT_EQ(view.followedItem(), chosen);
    s.camera->beginScriptedControl(nullptr, 1, 2);
    EXPECT_EQ(view.followedItem(), nullptr) << "a scripted controller took the camera";
    // Gives the camera back before the case ends, so the game does not close with scripted control
    // still on.
    s.camera->endScriptedControl();
}

void theSaveLockHoldsUntilLowered(CameraSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no saving to lock";
    // The lock is a count, so the case compares with the value found and does not assume that it
    // starts at zero.
    const int before = SaveGameManager::saveLockCount;
    s.world->lockSaving(true);
    EXPECT_EQ(SaveGameManager::saveLockCount, before + 1);
    s.world->lockSaving(false);
    EXPECT_EQ(SaveGameManager::saveLockCount, before);
}

void theInputModeReachesTheTopGump(CameraSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no gumps";
    Gump* top = gumpDispatcher->getTopGump();
    ASSERT_NE(top, nullptr);
    s.world->setTopGumpInputMode(0x30002);
    EXPECT_EQ(top->eventMask, 0x30002u);
    // As an unsigned 32-bit mask, -1 has every bit set, which is the 0xFFFFFFFF expected below.
    s.world->setTopGumpInputMode(-1);
    EXPECT_EQ(top->eventMask, 0xFFFFFFFFu);
}

const contract::Promise<CameraSubject> promises[] = {
    {"SweepsAndPicksReachTheEndOfAClearWay", sweepsAndPicksReachTheEndOfAClearWay},
    {"NearbyPointsNeedNoWrap", nearbyPointsNeedNoWrap},
    {"NoVehicleLeavesTheViewAsItIs", noVehicleLeavesTheViewAsItIs},
    {"FarClipKeysTakeOnAndLetGoCells", farClipKeysTakeOnAndLetGoCells},
    {"TheFollowedItemIsDropped", theFollowedItemIsDropped},
    {"TheSaveLockHoldsUntilLowered", theSaveLockHoldsUntilLowered},
    {"TheInputModeReachesTheTopGump", theInputModeReachesTheTopGump},
};

CONTRACT_CASES(CameraWorldContract, CameraSubject, promises, makeCamera);

} // namespace cameraworldcontract
