/*
 * Checks how a scripted camera takes over the view, counts down its time and gives the view back.
 * A test builds a Game, creates a camera with new and steps it by frames of world.step
 * milliseconds. The camera registers itself with the game's controller as it is constructed, and
 * the controller deletes it when it ends or is replaced, so a test's raw pointer is dead once
 * scriptedCamera() stops returning it. The save tests write the controller's record to a temporary
 * file and load the bytes, whole or altered, into another Game.
 */
#include "usecode/ScriptedCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "tests/support/ScriptedCameraStandIn.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "usecode/ScriptedCameraHooks.h"

namespace {

constexpr float Pi = 3.14159265f;

// The game around the camera (the tests' stand-in), whose frames last as long as the usecode
// world's step, with the player's pose at (1000, 2000, 0).
struct Game : testsupport::ScriptedCameraStandIn {
    Game()
    {
        // The lambda captures nothing and finds the game through the static current pointer. It
        // reads world.step at each call, so a test can set the step after the Game is built.
        ScriptedCameraHooks::get().realFrameMs = [] { return static_cast<Game*>(current)->world.step; };
        pose(Vector3(1000, 2000, 0), 0.5f, -0.5f, 400);
    }
    // The running camera goes while the usecode world it reads is still there.
    ~Game() { camera.deleteScriptedCamera(); }

    FakeUsecodeWorld world;
};

TEST(ScriptedCameraTest, PlacesTheViewAtOnceAndGivesItBackAfterItsTime)
{
    Game game;
    game.world.step = 100;
    // The arguments run target x, y, z, yaw, pitch, distance, time in ms, flags and item. With
    // flags 0 the view jumps to the pose inside the constructor, which is why the checks below
    // need no frame first.
    auto* cam = new ScriptedCamera(&game.view, 50, 60, 70, 1.0f, -0.25f, 300.0f, 250, 0, nullptr);
    EXPECT_EQ(game.camera.scriptedCamera(), cam);
    EXPECT_TRUE(game.camera.hasScriptedCamera());
    EXPECT_EQ(game.view.target(), Vector3(50, 60, 70));
    EXPECT_FLOAT_EQ(game.view.yaw(), 1.0f);
    EXPECT_EQ(game.view.getCameraDistance(), 300);
    EXPECT_TRUE(game.listener);
    EXPECT_FALSE(game.input);
    EXPECT_EQ(game.hudMode, 2);
    EXPECT_TRUE(game.state.isScripted());
    EXPECT_FALSE(ViewState::pointerModeFlag);

    cam->update(); // the first frame does not count down
    EXPECT_EQ(cam->timeLeft(), 250);
    game.run(3); // 150, 50, -50: over
    EXPECT_EQ(game.camera.scriptedCamera(), nullptr);
    // The pose handed back is the one Game's constructor set, since nothing else moved the view
    // before the camera took it.
    EXPECT_EQ(game.view.target(), Vector3(1000, 2000, 0));
    EXPECT_FLOAT_EQ(game.view.yaw(), 0.5f);
    EXPECT_FLOAT_EQ(game.view.pitch(), -0.5f);
    EXPECT_EQ(game.view.getCameraDistance(), 400);
    EXPECT_FALSE(game.listener);
    EXPECT_TRUE(game.input);
    EXPECT_EQ(game.hudMode, 0);
    EXPECT_TRUE(ViewState::pointerModeFlag);
    EXPECT_FALSE(game.state.isScripted());
}

TEST(ScriptedCameraTest, GlidesWithTheEaseAndReturnsTheLongWayRound)
{
    Game game;
    game.world.step = 250;
    game.pose(Vector3(0, 0, 0), 3.0f, 0.0f, 400);
    // A glide to yaw -3 over 1000 ms turns the shorter way (through pi): a delta of 2pi - 6.
    auto* out = new ScriptedCamera(&game.view, 400, 0, 0, -3.0f, 0.0f, 400.0f, 1000, ScriptedCamera::Moving, nullptr);
    // This first update spends no time, so the two frames below are measured from the full 1000
    // ms.
    out->update();
    game.run(2); // 500 of 1000 ms: halfway along the cosine ease
    // The ease at half time is (1 - cos(pi / 2)) / 2 = 0.5, and 0.5 of the way from x 0 to 400 is
    // 200.
    EXPECT_NEAR(game.view.target().x, 200.0f, 0.01f);
    EXPECT_NEAR(game.view.yaw(), 3.0f + (2.0f * Pi - 6.0f) * 0.5f, 1e-4f);
    // Ten frames of 250 ms far outlast the 500 ms left, so the camera is over and the next one
    // starts a new chain with its own return pose.
    game.run(10);
    ASSERT_EQ(game.camera.scriptedCamera(), nullptr);

    // A chain: the first camera puts the view at yaw -3; the second glides back (flag 0x2) to the
    // pose before the chain, yaw 3, by the plain difference +6 rather than the shorter way.
    new ScriptedCamera(&game.view, 0, 0, 0, -3.0f, 0.0f, 400.0f, 5000, 0, nullptr);
    ASSERT_FLOAT_EQ(game.view.yaw(), -3.0f);
    // The zeros for yaw, pitch and distance are not the goal here: Return takes the goal from the
    // return pose that the chain's first camera recorded.
    auto* back = new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 0.0f, 1000, ScriptedCamera::Return, nullptr);
    // Only Return was passed, so the constructor must have added Moving itself.
    EXPECT_TRUE(back->flags() & ScriptedCamera::Moving);
    back->update();
    game.run(1); // 250 ms: e = (1 - cos(pi / 4)) / 2
    const float e = (1.0f - std::cos(Pi / 4.0f)) * 0.5f;
    // Here e is about 0.146, so the yaw is about -2.12. The shorter way round would give about
    // -3.04, far outside the tolerance, so the two ways cannot be confused.
    EXPECT_NEAR(game.view.yaw(), -3.0f + 6.0f * e, 1e-4f);
}

TEST(ScriptedCameraTest, AHeldCameraWaitsForReleaseOrStartsItsQueuedMove)
{
    Game game;
    game.world.step = 100;
    auto* cam = new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 100, ScriptedCamera::Hold, nullptr);
    cam->update();
    // The 100 ms are used up by the first of these frames; the other four show that Hold keeps the
    // camera in place instead of letting it end.
    game.run(5);
    ASSERT_EQ(game.camera.scriptedCamera(), cam); // held at time 0
    EXPECT_EQ(cam->timeLeft(), 0);

    // Queueing changes nothing by itself. The held camera picks the move up on its next frame,
    // with 200 ms of its own.
    cam->queueNextMove(300, 0, 0, 0.0f, 0.0f, 400.0f, 200);
    game.run(1); // the queued move starts
    EXPECT_FALSE(cam->pendingNextMove());
    // The frame that starts the move does not count down, so the full 200 ms are still there.
    EXPECT_EQ(cam->timeLeft(), 200);
    // Five frames are 500 ms against a 200 ms move. The glide must stop at its goal, x 300, and
    // the Hold flag must still apply to the queued move.
    game.run(5); // glides to x 300 and holds again
    ASSERT_EQ(game.camera.scriptedCamera(), cam);
    EXPECT_NEAR(game.view.target().x, 300.0f, 0.01f);

    // The call is static and needs no pointer to the camera. The view then returns to the pose
    // before the camera, not to the one the queued move reached.
    ScriptedCamera::releaseHold();
    game.run(2);
    EXPECT_EQ(game.camera.scriptedCamera(), nullptr);
    EXPECT_EQ(game.view.target(), Vector3(1000, 2000, 0));
}

TEST(ScriptedCameraTest, AChainKeepsTheFirstReturnPoseAndAHeldAvatarKeepsTheBar)
{
    Game game;
    game.world.step = 100;
    game.avatarHeld = true; // a conversation hid the bar already
    // Mode 1 differs from both the 2 a camera sets and the 0 seen after a normal ending, so a
    // camera that touched the bar would show up in the checks below.
    game.hudMode = 1;
    auto* first = new ScriptedCamera(&game.view, 10, 10, 10, 0.0f, 0.0f, 200.0f, 1000, 0, nullptr);
    (void)first;
    auto* second = new ScriptedCamera(&game.view, 20, 20, 20, 0.0f, 0.0f, 200.0f, 50, 0, nullptr);
    EXPECT_EQ(game.camera.scriptedCamera(), second); // the first was cleared and deleted
    // When the second camera starts, the view stands at the first one's (10, 10, 10). The return
    // pose must be handed on from the first camera, or the chain would end there.
    EXPECT_EQ(second->returnPose().target, Vector3(1000, 2000, 0));
    EXPECT_EQ(game.hudMode, 1);
    second->update();
    // The second camera has 50 ms, so one 100 ms frame takes it to -50 and ends it.
    game.run(2);
    EXPECT_EQ(game.camera.scriptedCamera(), nullptr);
    EXPECT_EQ(game.view.target(), Vector3(1000, 2000, 0));
    EXPECT_EQ(game.hudMode, 1);
}

TEST(ScriptedCameraTest, EndingItForALoadGivesBackTheBarAndListener)
{
    Game game;
    new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 5000, 0, nullptr);
    ASSERT_EQ(game.hudMode, 2);
    // This ends the camera at once with nearly its whole time left, and still undoes what starting
    // it did to the bar, the listener and the input.
    game.camera.deleteScriptedCamera(true);
    EXPECT_EQ(game.camera.scriptedCamera(), nullptr);
    EXPECT_EQ(game.hudMode, 0);
    EXPECT_FALSE(game.listener);
    EXPECT_TRUE(game.input);
}

TEST(ScriptedCameraTest, ACameraLoadedMidSequenceGivesTheBarBackWhenItEnds)
{
    std::vector<unsigned char> bytes;
    {
        Game game;
        game.world.step = 100;
        // The bar starts at 1, so the saved record has to carry a value that is neither the
        // default 0 nor the hidden 2. The result 1 after loading can then only come from the
        // record.
        game.hudMode = 1;
        auto* cam = new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 1000, 0, nullptr);
        cam->setMode(ScriptedCamera::TimedPoses, 0.25f, 0.5f);
        ASSERT_EQ(game.hudMode, 2);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(game.camera.save(file));
        // The file position after writing is the length of the record, so it must be read before
        // the rewind.
        bytes.resize(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    // Each call loads into a fresh Game, runs 20 frames of 100 ms, which is twice the saved 1000
    // ms, and returns the bar mode left after the camera ended.
    const auto runLoaded = [](const std::vector<unsigned char>& b) {
        Game loaded;
        loaded.world.step = 100;
        loaded.hudMode = 2; // the bar as the save left it: hidden
        std::FILE* f = std::tmpfile();
        std::fwrite(b.data(), 1, b.size(), f);
        std::rewind(f);
        const bool ok = loaded.camera.load(f);
        std::fclose(f);
        EXPECT_TRUE(ok);
        loaded.run(20);
        EXPECT_EQ(loaded.camera.scriptedCamera(), nullptr);
        return loaded.hudMode;
    };
    EXPECT_EQ(runLoaded(bytes), 1) << "version 6 keeps the bar state";

    // A version 5 record (without the 24 bytes after the input switch) still loads; it knows no
    // bar state to give back.
    std::size_t at = 0;
    // Looks in steps of four bytes for a word starting with 1, the flag for a camera, followed by
    // the version byte. The bound i + 4 < size keeps the look ahead inside the buffer. A match
    // sets at to 4 or more, so 0 means not found.
    for (std::size_t i = 0; i + 4 < bytes.size(); i += 4)
        if (bytes[i] == 1 && bytes[i + 1] == 0 && bytes[i + 4] == ScriptedCamera::SaveVersion) {
            at = i + 4;
            break;
        }
    ASSERT_NE(at, 0u);
    std::vector<unsigned char> old = bytes;
    old[at] = ScriptedCamera::OldSaveVersion;
    // Cuts the bytes from at + 157 up to, but not including, at + 181, which is 24 bytes. The
    // version byte must change along with them, because it tells the loader which length to
    // expect.
    old.erase(old.begin() + static_cast<long>(at + 157), old.begin() + static_cast<long>(at + 181));
    EXPECT_EQ(runLoaded(old), 2);
}

TEST(ScriptedCameraTest, AFollowedItemThatVanishesEndsTheCamera)
{
    Game game;
    Item* item = game.world.add(700, WorldPoint(500, 600, 10));
    auto* cam = new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 5000, 0, item);
    // In Follow mode the target comes from the item, so the (0, 0, 0) passed above gives way to
    // (500, 600, 10) on the next frame.
    cam->setMode(ScriptedCamera::Follow);
    cam->update();
    game.run(1);
    EXPECT_EQ(game.view.target(), Vector3(500, 600, 10));
    game.world.destroy(item);
    // One frame is enough to notice that the item is gone. The camera ends with most of its 5000
    // ms left and the view goes back.
    game.run(1);
    EXPECT_EQ(game.camera.scriptedCamera(), nullptr);
    EXPECT_EQ(game.view.target(), Vector3(1000, 2000, 0));
}

TEST(ScriptedCameraTest, TheControllersRecordCarriesTheCameraAndRefusesBadOnes)
{
    Game game;
    auto* cam = new ScriptedCamera(&game.view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 300, ScriptedCamera::Hold, nullptr);
    cam->setMode(ScriptedCamera::Watch);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(game.camera.save(file));
    const long size = std::ftell(file);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);

    const auto loadInto = [](Game& g, const std::vector<unsigned char>& b) {
        std::FILE* f = std::tmpfile();
        std::fwrite(b.data(), 1, b.size(), f);
        std::rewind(f);
        const bool ok = g.camera.load(f);
        std::fclose(f);
        return ok;
    };
    // The bytes are already copied, so the source camera can go before further games are built.
    game.camera.deleteScriptedCamera();
    {
        Game other;
        ASSERT_TRUE(loadInto(other, bytes));
        auto* loaded = dynamic_cast<ScriptedCamera*>(other.camera.scriptedCamera());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->mode(), ScriptedCamera::Watch);
        EXPECT_EQ(loaded->timeLeft(), 300);
        EXPECT_EQ(loaded->flags(), ScriptedCamera::Hold);
        EXPECT_EQ(loaded->returnPose().target, Vector3(1000, 2000, 0));
    }
    // The record sits after the controller's fields and flag; find it by its version word.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 4 < bytes.size(); i += 4)
        if (bytes[i] == 1 && bytes[i + 1] == 0 && bytes[i + 4] == ScriptedCamera::SaveVersion) {
            at = i + 4;
            break;
        }
    ASSERT_NE(at, 0u);
    // Offsets count from the version word. Each entry breaks one field and leaves the rest of the
    // record intact, so a refusal is due to that field.
    const struct {
        const char* what;
        std::size_t offset;
        unsigned char value;
    } bad[] = {{"version", 0, 4}, {"mode", 136, 9}, {"not a number", 28 + 3, 0xFF}};
    for (const auto& b : bad) {
        std::vector<unsigned char> broken = bytes;
        broken[at + b.offset] = b.value;
        // The return yaw is 0.5, stored as 0x3F000000 with its high byte last. Setting the high
        // byte to 0xFF alone gives 0xFF000000, which is still a finite number; the 0xC0 below it
        // completes the exponent and makes it a NaN.
        if (b.offset == 31)
            broken[at + 30] = 0xC0; // the return yaw becomes a NaN
        Game fresh;
        EXPECT_FALSE(loadInto(fresh, broken)) << b.what;
        // A refused load must also leave no half-built camera registered.
        EXPECT_EQ(fresh.camera.scriptedCamera(), nullptr) << b.what;
    }
    // The cut falls 100 bytes into the camera's record, so reading runs out of data before the
    // mode at offset 136.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(at + 100));
    Game fresh;
    EXPECT_FALSE(loadInto(fresh, cut));
    // The same bytes loaded correctly earlier in this test, so this refusal can only come from the
    // missing loader.
    CameraController::setScriptedCameraLoader(nullptr);
    EXPECT_FALSE(loadInto(fresh, bytes)); // nothing can rebuild the camera
}

} // namespace
