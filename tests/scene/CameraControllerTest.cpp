/*
 * Exercises the camera controller and the view state against stub worlds whose public fields stand
 * in for frame times, walls, an avatar and picks. A test typically builds a Rig, sets the stub's
 * fields, runs a key command or update, and reads the outcome from the WorldView, the ViewState or
 * the controller's own fields. The random source and the pointer-mode flag are static, so they
 * outlive a single test: the tests that change them put them back at their end. The last two tests
 * write records to temporary files and check that damaged or foreign records are refused.
 */
#include "scene/CameraController.h"

#include <cmath>
#include <array>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/ScriptedCameraBase.h"
#include "scene/MeshBuffer.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "tests/support/NullCameraWorld.h"

namespace {

// A flat world with the avatar at (1000, 1000, 0) and, optionally, a wall that stops camera sweeps
// at a given distance from their start and a boarded vehicle's camera distance.
class TestWorld : public NullCameraWorld {
public:
    // Times are in milliseconds. Real and game time are separate fields so that a test can stop
    // game time with 0 while real time still advances, or show which of the two a value follows.
    void frameTimes(float& realMs, float& gameMs) const override
    {
        realMs = real;
        gameMs = game;
    }
    bool avatarBody(Body& body) const override
    {
        body.position = Vector3(1000.0f, 1000.0f, 0.0f);
        body.height = 100.0f;
        body.radius = 20.0f;
        return hasAvatar;
    }
    // The radius is ignored. With wall at 0 the sweep is free; otherwise it stops wall units along
    // the line, so wall 200 cuts a 400 unit sweep at 200. The direction is normalized only when
    // the length exceeds a positive wall, which rules out a zero-length vector.
    Vector3 sweepSphere(const Vector3& from, const Vector3& to, float, std::uint32_t mask) const override
    {
        // Kept so that a test can check which collision mask the camera asked for; the field is
        // mutable because the sweep is const.
        lastMask = mask;
        Vector3 direction = to - from;
        const float length = direction.length();
        if (wall <= 0.0f || length <= wall)
            return to;
        direction.normalize();
        return from + direction * wall;
    }
    // A boardedDistance of 0 means no vehicle and leaves the view's distance as it is.
    void applyVehicleView(WorldView& view) override
    {
        if (boardedDistance)
            view.setCameraDistance(boardedDistance);
    }
    int boardedDistance = 0;
    float real = 100.0f;
    float game = 100.0f;
    bool hasAvatar = true;
    float wall = 0.0f;
    mutable std::uint32_t lastMask = 0;
};

struct Rig {
    Rig()
    {
        // This is the baseline the tests count from: mode 2, distance 400 and far clip 5000. A
        // table row that expects 4975, for example, is one step of 25 below it.
        view.setScreenSize(640, 480, 16);
        view.setCameraMode(2);
        view.setCameraDistance(400);
        view.setFarClipDistance(5000.0f);
        camera.setWorld(&world);
        camera.setViewState(&state);
    }
    WorldView view;
    TestWorld world;
    ViewState state;
    // Declared last, so it is built after the view it takes a pointer to and is destroyed before
    // the view, world and state it has been given.
    CameraController camera{&view};
};

// A scripted camera that returns to the given angles.
struct AnglesCamera : ScriptedCameraBase {
    AnglesCamera(float y, float p) : yaw(y), pitch(p) {}
    void update() override {}
    void clear() override {}
    void restoreState() override {}
    // These are the angles that the saved view reports once this camera enters an empty slot.
    void returnAngles(float& y, float& p) const override
    {
        y = yaw;
        p = pitch;
    }
    bool save(std::FILE*) const override { return true; }
    float yaw, pitch;
};

// A world whose picks stop at reach from their start on the element; none with reach 0.
struct ReticlePickWorld : TestWorld {
    // The pick runs reach units along the line whatever the line's length, so a test chooses the
    // range directly. With reach 0 the end point is the line's own end and no element is reported.
    void pick(const Vector3& from, const Vector3& to, float, std::uint32_t, Pick& result) const override
    {
        result = Pick();
        Vector3 d = to - from;
        d.normalize();
        result.reached = reach > 0.0f ? from + d * reach : to;
        result.element = reach > 0.0f ? element : nullptr;
    }
    float reach = 0.0f;
    Element* element = nullptr;
};

// A constant in place of random numbers makes the shake's strength a pure function of time, so the
// test can expect exact values.
int keepStrength()
{
    return 36; // never below 7 out of 37: kicks never weaken the shake
}

} // namespace

// Runs one key command for each row on a new rig and compares distance, mode, far clip and wanted
// distance. In mode 2 a step also moves the far clip and the wanted distance: camera_in from 400
// gives 375, 4975 and 375. In mode 1 the step is 50 and neither of those follows.
TEST(CameraControllerTest, KeyCommandsMoveDistanceClipsAndAngles)
{
    // KeyDown alone is a fresh press, and flags of 0 stand for a key that is not down. The
    // momentary_camera_mode rows use both: the press enters mode 1 and the 0 row returns to mode
    // 2.
    constexpr std::uint32_t down = CameraController::KeyDown;
    // Commands differ in how they treat a repeat: camera_way_in ignores it and stays at 1200,
    // while clipping_plane_out still takes its step of 250.
    constexpr std::uint32_t repeat = CameraController::KeyDown | CameraController::AutoRepeat;
    const struct Case {
        const char* command;
        std::uint32_t flags;
        // The start distance decides whether a step is taken at all. From 990 in mode 2 a step of
        // 25 would give 1015 and is refused whole, not clamped, while 950 in mode 1 may land
        // exactly on 1000.
        int mode, startDistance;
        // Going back to mode 2 also brings back the wanted distance, which is why the rows that
        // start in mode 1 at 700 end at 400.
        int distance, modeAfter;
        // camera_way_in picks its far clip by the distance reached, 3000 at 400 and 6000 at 800,
        // whereas camera_way_out adds its 200 to the far clip, giving 5200. zoom_reset leaves the
        // far clip alone.
        float farClip, wanted;
    } cases[] = {
        {"camera_in", down, 2, 400, 375, 2, 4975.0f, 375.0f},
        {"camera_in", down, 1, 400, 350, 1, 5000.0f, 400.0f},
        {"camera_in", down, 2, 100, 100, 2, 5000.0f, 400.0f},
        {"camera_in", 0, 2, 400, 400, 2, 5000.0f, 400.0f},
        {"camera_out", down, 2, 400, 425, 2, 5025.0f, 425.0f},
        {"camera_out", down, 2, 990, 990, 2, 5000.0f, 400.0f},
        {"camera_out", down, 1, 950, 1000, 1, 5000.0f, 400.0f},
        {"camera_way_in", down, 2, 500, 400, 2, 3000.0f, 400.0f},
        {"camera_way_in", down, 2, 1200, 800, 2, 6000.0f, 800.0f},
        {"camera_way_in", repeat, 2, 1200, 1200, 2, 5000.0f, 400.0f},
        {"camera_way_out", down, 2, 400, 600, 2, 5200.0f, 600.0f},
        {"camera_way_out", down, 2, 900, 900, 2, 5000.0f, 400.0f},
        {"zoom_reset", down, 2, 700, 400, 2, 5000.0f, 400.0f},
        {"camera_mode", down, 2, 700, 700, 1, 5000.0f, 400.0f},
        {"camera_mode", down, 1, 700, 400, 2, 5000.0f, 400.0f},
        {"momentary_camera_mode", down, 2, 700, 700, 1, 5000.0f, 400.0f},
        {"momentary_camera_mode", 0, 1, 700, 400, 2, 5000.0f, 400.0f},
        {"momentary_first_person", CameraController::AutoRepeat, 1, 700, 400, 2, 5000.0f, 400.0f},
        {"momentary_first_person", 0, 1, 700, 700, 1, 5000.0f, 400.0f},
        {"clipping_plane_in", down, 2, 400, 400, 2, 4750.0f, 400.0f},
        {"clipping_plane_out", repeat, 2, 400, 400, 2, 5250.0f, 400.0f},
        {"clipping_plane_reset", down, 2, 400, 400, 2, 3500.0f, 400.0f},
        {"yaw_left", down, 2, 400, 400, 2, 5000.0f, 400.0f},
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps one command's distance and clip changes out of the next
        // row.
        Rig rig;
        rig.view.setCameraMode(c.mode);
        // Set on the view directly, behind the controller's back, so the wanted distance does not
        // follow. That is why a refused step from 990 still expects 400 in the last column.
        rig.view.setCameraDistance(c.startDistance);
        // The answer tells whether the name is known, not whether anything moved: it is true for
        // refused steps and ignored repeats too.
        ASSERT_TRUE(rig.camera.runCommand(c.command, c.flags)) << c.command;
        EXPECT_EQ(rig.view.getCameraDistance(), c.distance) << c.command << " from " << c.startDistance;
        EXPECT_EQ(rig.view.cameraMode(), c.modeAfter) << c.command;
        EXPECT_FLOAT_EQ(rig.view.farClip(), c.farClip) << c.command << " from " << c.startDistance;
        EXPECT_FLOAT_EQ(rig.camera.wantedDistance, c.wanted) << c.command << " from " << c.startDistance;
    }
    Rig rig;
    EXPECT_FALSE(rig.camera.runCommand("no_such_command", CameraController::KeyDown));
}

// Pushes each adjustable value to its limit and one press further, so that both the last step
// allowed and the refusal after it are covered.
TEST(CameraControllerTest, PitchZoomAndPlaneCommandsKeepTheirLimits)
{
    Rig rig;
    CameraController& camera = rig.camera;
    // Looking up makes the pitch more negative. One press from -88.5 degrees ends at -89.5, and a
    // second press stays there, short of straight up or down.
    rig.view.setPitch(-88.5f * CameraController::OneDegree);
    camera.pitchUp(CameraController::KeyDown);
    EXPECT_NEAR(rig.view.pitch(), -89.5f * CameraController::OneDegree, 1e-5f);
    camera.pitchUp(CameraController::KeyDown);
    EXPECT_NEAR(rig.view.pitch(), -89.5f * CameraController::OneDegree, 1e-5f);
    // Pitch 0 is the other end of the key's range: pressing down from level changes nothing.
    rig.view.setPitch(0.0f);
    camera.pitchDown(CameraController::KeyDown);
    EXPECT_EQ(rig.view.pitch(), 0.0f);

    // The field of view moves in steps of 5 degrees between 20 and 90; at either end the press is
    // ignored.
    rig.view.setFieldOfView(90.0f);
    camera.zoomOut(CameraController::KeyDown);
    EXPECT_EQ(rig.view.fovX(), 90.0f);
    camera.zoomIn(CameraController::KeyDown);
    EXPECT_EQ(rig.view.fovX(), 85.0f);
    rig.view.setFieldOfView(20.0f);
    camera.zoomIn(CameraController::KeyDown);
    EXPECT_EQ(rig.view.fovX(), 20.0f);

    // A step in is 250 units, which would bring this far clip to 0, so it is refused.
    rig.view.setFarClipDistance(250.0f);
    camera.clippingPlaneIn(CameraController::KeyDown);
    EXPECT_EQ(rig.view.farClip(), 250.0f);
    // The same step of 250 takes 400 to 150, and the next one would go below zero, so the plane
    // holds at 150.
    rig.view.setMiddleClipDistance(400.0f);
    camera.middlePlaneIn(CameraController::KeyDown);
    EXPECT_EQ(rig.view.middleClip(), 150.0f);
    camera.middlePlaneIn(CameraController::KeyDown);
    EXPECT_EQ(rig.view.middleClip(), 150.0f);
    camera.middlePlaneReset(CameraController::KeyDown);
    EXPECT_EQ(rig.view.middleClip(), 1750.0f);

    camera.toggleScreenCentre(CameraController::KeyDown);
    // Holding the key must not flip the setting back: if the repeat counted as a press, the value
    // would return to 0.
    camera.toggleScreenCentre(CameraController::KeyDown | CameraController::AutoRepeat);
    EXPECT_EQ(camera.screenCentre, 1);
    // A far-clip step out; the cells the fast area takes on with it are the camera world's to show
    // (its contract's FarClipKeysTakeOnAndLetGoCells, on the game's world).
    camera.clippingPlaneOut(CameraController::KeyDown);
    EXPECT_EQ(rig.view.farClip(), 500.0f);
}

// Checks the rise and fall of a shake, that it stands still when game time does, and that a long
// shake has a capped phase length.
TEST(CameraControllerTest, ShakeRisesAndFallsWithGameTime)
{
    // Installed before the shake starts so that no frame of it uses other random numbers.
    CameraController::setRandomSource(keepStrength);
    Rig rig;
    rig.world.hasAvatar = false;
    rig.world.game = 250.0f;
    CameraController& camera = rig.camera;
    camera.shake(2.0f, 10);
    // Frames of a quarter second: strength after each.
    const int strengths[] = {2, 5, 7, 10, 7, 5, 2, 0};
    for (int strength : strengths) {
        camera.update();
        EXPECT_EQ(camera.shakeStrength, strength);
    }
    // One frame beyond the end makes sure that the strength does not go negative and that the
    // camera is not left displaced by the last offset.
    camera.update();
    EXPECT_EQ(camera.shakeStrength, 0);
    EXPECT_EQ(camera.shakeOffset.length(), 0.0f);

    // With time stopped the shake holds still.
    camera.shake(2.0f, 10);
    for (int i = 0; i < 5; ++i)
        camera.update();
    rig.world.game = 0.0f;
    // Five quarter-second frames put the shake in its falling half at strength 7, so a drift in
    // either direction would show. Real time keeps running at 100 ms a frame meanwhile.
    const int held = camera.shakeStrength;
    const float rise = camera.shakeRise;
    for (int i = 0; i < 5; ++i)
        camera.update();
    EXPECT_EQ(camera.shakeStrength, held);
    EXPECT_EQ(camera.shakeRise, rise);

    // A 40 second shake runs 15 seconds per phase.
    rig.world.game = 250.0f;
    // Half of 40 seconds would be 20 per phase, but the phase stops at 15. Thirty frames are 7.5
    // seconds, half of 15, hence strength 5; a 20 second phase would give 3.
    camera.shake(40.0f, 10);
    for (int i = 0; i < 30; ++i)
        camera.update();
    EXPECT_EQ(camera.shakeStrength, 5);
    // The source is static and would otherwise carry over into tests that run later in the same
    // process.
    CameraController::setRandomSource(nullptr);
}

TEST(CameraControllerTest, OrbitShortensAtOnceAndGrowsBackSlowly)
{
    Rig rig;
    CameraController& camera = rig.camera;
    // The first update has no earlier orbit to grow from, so it goes straight to the free
    // distance.
    camera.update();
    EXPECT_EQ(rig.view.getCameraDistance(), 360); // 0.9 x the free 400 units
    EXPECT_EQ(rig.world.lastMask, 22u);
    // The target is the avatar's head.
    EXPECT_NEAR(rig.view.target().z, 100.0f, 0.01f);
    EXPECT_NEAR(rig.view.target().x, 1000.0f, 0.01f);

    // The orbit stops at nine tenths of the free length, so a wall at 200 gives 180. Shortening
    // takes a single frame, because a slow approach would leave the camera behind the wall
    // meanwhile.
    rig.world.wall = 200.0f;
    camera.update();
    EXPECT_EQ(rig.view.getCameraDistance(), 180);

    rig.world.wall = 0.0f;
    camera.update(); // grows by at most 50 units a second: 5 in this frame
    EXPECT_EQ(rig.view.getCameraDistance(), 185);
    for (int i = 0; i < 200; ++i)
        camera.update();
    EXPECT_EQ(rig.view.getCameraDistance(), 360);

    // The dungeon setting adds one bit to the sweep mask: 278 is 22 plus 256.
    camera.dungeon = true;
    camera.update();
    EXPECT_EQ(rig.world.lastMask, 278u);

    // While a vehicle is boarded its distance holds over the orbit's.
    rig.world.boardedDistance = 1625;
    camera.update();
    EXPECT_EQ(rig.view.getCameraDistance(), 1625);
}

// A squeezed orbit grows back to its free distance within two seconds whatever the frame length:
// frames so short that each grows it by less than a unit still add up.
TEST(CameraControllerTest, OrbitGrowsBackAtAnyFrameLength)
{
    for (const float frame : {1.0f, 2.0f, 5.0f, 10.0f, 16.0f, 100.0f, 250.0f}) {
        Rig rig;
        // Both clocks get the same frame length, so the result does not depend on which one drives
        // the growth.
        rig.world.real = rig.world.game = frame;
        rig.world.wall = 200.0f;
        rig.camera.update();
        ASSERT_EQ(rig.view.getCameraDistance(), 180) << frame;
        rig.world.wall = 0.0f;
        // The distance has to regain 180 units in 2000 ms. At 1 ms frames one step is a small
        // fraction of a unit while the view reports whole units, so a controller that read its
        // distance back from the view would never grow.
        for (float t = 0.0f; t < 2000.0f; t += frame)
            rig.camera.update();
        EXPECT_EQ(rig.view.getCameraDistance(), 360) << frame << " ms frames";
    }
}

// A spell that moves the avatar asks for smoothing: the target glides toward the avatar at 200 units
// a second and the request clears once it arrives; without one the target jumps there.
TEST(CameraControllerTest, SmoothingGlidesTheTargetAndClearsOnArrival)
{
    Rig rig;
    CameraController& camera = rig.camera;
    camera.update();
    const Vector3 wanted = rig.view.target();
    // A point 100 units off along x, so that the remaining x difference reads directly as the
    // distance still to go.
    const Vector3 away = wanted + Vector3(100.0f, 0.0f, 0.0f);

    // Without a request the displacement must vanish in one frame.
    rig.view.setCameraTarget(away);
    camera.update();
    EXPECT_NEAR(rig.view.target().x, wanted.x, 0.01f);

    rig.view.setCameraTarget(away);
    camera.smoothing = 1;
    camera.update(); // 100 ms: 20 units of the way
    EXPECT_NEAR(rig.view.target().x, wanted.x + 80.0f, 0.01f);
    EXPECT_EQ(camera.smoothing, 1);
    // At 20 units a frame the remaining 80 take about four frames; the bound of 10 keeps a request
    // that never clears from looping forever.
    for (int i = 0; i < 10 && camera.smoothing; ++i)
        camera.update();
    EXPECT_EQ(camera.smoothing, 0);
    // Arrival may be declared up to one step short, so the tolerance is one frame's 20 units.
    EXPECT_NEAR(rig.view.target().x, wanted.x, 20.0f);
    // The velocity is checked after a further frame, in which nothing is left to glide.
    camera.update();
    EXPECT_EQ(camera.targetVelocity, Vector3());
}

TEST(CameraControllerTest, SqueezedOrbitBlendsIntoFirstPerson)
{
    Rig rig;
    CameraController& camera = rig.camera;
    // Dividing by 0.9 undoes the orbit's own factor, so the orbit comes out at 20 units, short
    // enough to switch to first person.
    rig.world.wall = 20.0f / 0.9f;
    rig.world.real = 50.0f;
    camera.update();
    EXPECT_EQ(camera.firstPerson, 1);
    // The frame is 50 ms of real time but still 100 ms of game time, so 0.05 shows that the blend
    // counts real seconds. Five frames bring it to 0.25.
    EXPECT_NEAR(camera.firstPersonBlend, 0.05f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        camera.update();
    EXPECT_NEAR(camera.firstPersonBlend, 0.25f, 1e-6f);
    camera.update();
    // At full blend the target is 400 units ahead of the head (8 below the body's top, 20 ahead
    // of its centre) and the view distance 400 beyond the near plane.
    EXPECT_EQ(rig.view.getCameraDistance(), static_cast<int>(rig.view.nearClip() + 400.0f));
    EXPECT_NEAR(rig.view.target().z, 92.0f, 0.01f);
    EXPECT_NEAR(rig.view.target().y, 1420.0f, 0.01f);

    // With the wall gone the orbit needs several frames to grow out again; 200 frames of 50 ms
    // give it ten seconds, after which the blend must be back at exactly 0.
    rig.world.wall = 0.0f;
    for (int i = 0; i < 200; ++i)
        camera.update();
    EXPECT_EQ(camera.firstPerson, 0);
    EXPECT_EQ(camera.firstPersonBlend, 0.0f);
}

TEST(CameraControllerTest, PickSetsReticleStateAndSuppressionHidesPicks)
{
    Rig rig;
    // Picks are suppressed without this flag, so it has to be set before the first update.
    ViewState::pointerModeFlag = true;
    ReticlePickWorld world;
    Element wall;
    world.element = &wall;
    rig.camera.setWorld(&world);
    const struct {
        float reach;
        int state;
    } cases[] = {{0.0f, 2}, {300.0f, 1}, {100.0f, 0}};
    for (const auto& c : cases) {
        world.reach = c.reach;
        rig.camera.update();
        EXPECT_EQ(rig.camera.reticleState, c.state) << c.reach;
        // The state is kept in two places, the controller and the view state, and they must agree
        // after each frame.
        EXPECT_EQ(rig.state.rangeBand, c.state);
    }
    // The last row reached the element, so there is a pick to lose when the flag is cleared next.
    EXPECT_EQ(rig.state.getPickedElement(), &wall);
    ViewState::pointerModeFlag = false;
    rig.camera.update(); // picks are suppressed without the pointer-mode flag
    EXPECT_EQ(rig.state.getPickedElement(), nullptr);
    ViewState::pointerModeFlag = true;
}

// A fixed view follows nobody: in mouse-look its pick runs from the eye along the view's forward
// axis (what lies at the screen centre); a view that follows a body without one picks nothing.
TEST(CameraControllerTest, AFixedViewPicksFromTheEyeThroughTheScreenCentre)
{
    struct FixedWorld : TestWorld {
        bool fixedView() const override { return fixed; }
        void pick(const Vector3& from, const Vector3& to, float, std::uint32_t, Pick& result) const override
        {
            result = Pick();
            // The parameters hide the members of the same name, so the members are reached through
            // this.
            this->from = from;
            this->to = to;
            // Stops halfway, so the point reached differs from the line's end and still lies on
            // the line.
            result.reached = from + (to - from) * 0.5f;
            result.element = element;
        }
        bool fixed = true;
        Element* element = nullptr;
        mutable Vector3 from, to;
    };
    for (const bool fixed : {true, false}) {
        Rig rig;
        FixedWorld world;
        Element door;
        world.element = &door;
        // Without an avatar there is no head to pick from, which leaves the fixed view as the sole
        // reason for a pick.
        world.hasAvatar = false;
        world.fixed = fixed;
        rig.camera.setWorld(&world);
        rig.view.setYaw(0.0f);
        // A slight tilt makes the forward axis differ from the horizontal, so a pick that ignored
        // the pitch would fail the direction check.
        rig.view.setPitch(-0.26f);
        rig.view.setCameraTarget(6000.0f, 10125.0f, 1850.0f);
        rig.camera.update();
        if (!fixed) {
            EXPECT_EQ(rig.state.getPickedElement(), nullptr);
            continue;
        }
        EXPECT_EQ(rig.state.getPickedElement(), &door);
        // The camera is rebuilt before the eye is read, so the comparison uses the pose that the
        // view holds now.
        rig.view.rebuildCamera();
        const Vector3 eye = rig.view.eye();
        EXPECT_NEAR((world.from - eye).length(), 0.0f, 0.01f);
        Vector3 along = world.to - world.from;
        EXPECT_NEAR(along.length(), 500.0f, 0.1f);
        along.normalize();
        // The expected direction comes from the view's own eye and target, not from the angles.
        // Both vectors are unit length, so the length of their difference measures the angle
        // between them.
        Vector3 forward = rig.view.target() - eye;
        forward.normalize();
        EXPECT_NEAR((along - forward).length(), 0.0f, 1e-3f) << "the pick does not run through the screen centre";
    }
}

TEST(CameraControllerTest, CombatFramingTurnsTowardTheTargetWithinTheVerticalView)
{
    Rig rig;
    struct FoeWorld : TestWorld {
        bool combatTarget(Vector3& avatar, Vector3& target) const override
        {
            avatar = Vector3(1000.0f, 1000.0f, 0.0f);
            // The foe is given relative to the avatar, so the expected angles depend on the offset
            // alone.
            target = avatar + offset;
            return true;
        }
        Vector3 offset;
    } world;
    rig.camera.setWorld(&world);
    // Ninety degrees less half the vertical field of view, which is in degrees and is converted to
    // radians. The last row's slope of 1000 over 10 is about 89.4 degrees and is cut to this
    // limit.
    const float limit = 1.5707964f - rig.view.fovY() * 0.5f * CameraController::OneDegree;
    const struct {
        Vector3 offset;
        // Yaw 0 looks along +y and grows toward -x, so an offset of -300 in x is a quarter turn.
        // Pitch is the rise over the horizontal distance: 300 over 300 gives 45 degrees.
        float yaw, pitch;
    } cases[] = {
        {Vector3(0, 300, 300), 0.0f, 0.7853982f},
        {Vector3(-300, 0, 0), 1.5707964f, 0.0f},
        {Vector3(300, 0, -300), -1.5707964f, -0.7853982f},
        {Vector3(0, 10, 1000), 0.0f, limit}, // steeper than the view allows
    };
    for (const auto& c : cases) {
        world.offset = c.offset;
        rig.camera.update();
        EXPECT_NEAR(rig.camera.yaw, c.yaw, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(rig.camera.pitch, c.pitch, 1e-5f) << c.offset.x << "," << c.offset.y;
    }
}

TEST(CameraControllerTest, ReticleTakesTheColourOfItsStateOnEveryCornerAndAsTint)
{
    Rig rig;
    auto buffer = MeshBuffer::withCapacity(1);
    buffer->addTriangle(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 0));
    buffer->allocVertexBuffer(1);
    buffer->computeBounds(true);
    auto mesh = std::make_unique<Mesh>();
    mesh->initFromBuffer(buffer.release(), true);
    // Set beforehand so that the check in the loop can see the recolouring clear it.
    mesh->getTriangles()[0].corners[0].specularFlag = 1;
    auto node = std::make_unique<ElementInstance>();
    node->setMesh(std::move(mesh));
    auto reticle = std::make_unique<Element>();
    reticle->setRoot(std::move(node));
    rig.state.setReticleElement(reticle.release());
    // The state took the pointer given up by release; the test only borrows the element from here
    // on.
    Element& shown = *rig.state.reticleElement();

    // The state comes from the frame's pick: nothing within reach 2, beyond 250 units 1, else 0.
    ReticlePickWorld world;
    rig.camera.setWorld(&world);
    ViewState::pointerModeFlag = true;
    const struct {
        float reach;
        int state;
        // Scripted control changes the colour of a state: state 1 is 64, 64, 255 under it and 192,
        // 192, 51 without.
        bool scripted;
        int r, g, b;
    } cases[] = {{0.0f, 2, true, 192, 64, 64},
                 {300.0f, 1, true, 64, 64, 255},
                 {300.0f, 1, false, 192, 192, 51},
                 {100.0f, 0, false, 26, 154, 26}};
    for (const auto& c : cases) {
        world.reach = c.reach;
        rig.camera.update();
        ASSERT_EQ(rig.camera.reticleState, c.state);
        if (c.scripted)
            rig.camera.beginScriptedControl(nullptr, 0, 0);
        rig.camera.updateReticleColour();
        // Ends the control again before the next row, so that the unscripted rows really run
        // unscripted.
        rig.camera.endScriptedControl();
        for (const MeshCorner& corner : shown.root()->mesh()->getTriangles()[0].corners)
            EXPECT_EQ((std::array<int, 3>{corner.colour[0], corner.colour[1], corner.colour[2]}),
                      (std::array<int, 3>{c.r, c.g, c.b}))
                << c.state << c.scripted;
        // The tint holds the same colour as fractions of 255, so 192 becomes about 0.753.
        EXPECT_FLOAT_EQ(shown.colour[0], c.r / 255.0f);
        EXPECT_FLOAT_EQ(shown.colour[2], c.b / 255.0f);
        EXPECT_EQ(shown.root()->mesh()->getTriangles()[0].corners[0].specularFlag, 0);
    }
    // Without the pointer-mode flag the reticle keeps its colour.
    world.reach = 0.0f;
    // The flag is still set here so that the pick moves the state to 2, whose green is 64.
    // Clearing it afterwards proves that the recolouring is skipped, since the green stays at the
    // last row's 154.
    rig.camera.update();
    ASSERT_EQ(rig.camera.reticleState, 2);
    ViewState::pointerModeFlag = false;
    rig.camera.updateReticleColour();
    EXPECT_EQ(shown.root()->mesh()->getTriangles()[0].corners[1].colour[1], 154);
    ViewState::pointerModeFlag = true;
}

// The saved view is taken from the camera that enters the empty slot, kept while later cameras of
// the chain replace it, and dropped when the chain gives the view back or the slot empties.
TEST(CameraControllerTest, SavedViewLastsFromTheFirstCameraOfAChainToItsEnd)
{
    Rig rig;
    CameraController& camera = rig.camera;
    EXPECT_EQ(camera.savedView(), nullptr);
    camera.setScriptedCamera(new AnglesCamera(0.5f, -0.25f));
    ASSERT_NE(camera.savedView(), nullptr);
    // The call hands back the camera it replaces, which the caller must delete. The new camera's
    // angles of 2 and 1 must not show up in the saved view.
    delete camera.setScriptedCamera(new AnglesCamera(2.0f, 1.0f));
    ASSERT_NE(camera.savedView(), nullptr);
    EXPECT_EQ(camera.savedView()->yaw, 0.5f);
    EXPECT_EQ(camera.savedView()->pitch, -0.25f);
    // Gives up the saved angles alone; the scripted camera stays in its slot.
    camera.releaseSavedView();
    EXPECT_EQ(camera.savedView(), nullptr);
    EXPECT_TRUE(camera.hasScriptedCamera());

    // The slot has to be emptied first: the next camera then starts a new chain and its own angles
    // are saved.
    camera.deleteScriptedCamera();
    camera.setScriptedCamera(new AnglesCamera(1.5f, 0.0f));
    ASSERT_NE(camera.savedView(), nullptr);
    EXPECT_EQ(camera.savedView()->yaw, 1.5f);
    camera.deleteScriptedCamera();
    EXPECT_EQ(camera.savedView(), nullptr);
}

TEST(CameraControllerTest, SaveRoundTripsAndRefusesOtherVersions)
{
    Rig rig;
    CameraController& camera = rig.camera;
    // The values differ from those a new controller has, so a field that the record left out would
    // show up after loading.
    camera.target = Vector3(1.0f, 2.0f, 3.0f);
    camera.yaw = 0.5f;
    camera.pitch = -0.25f;
    camera.longProbe = 1;
    camera.wantedDistance = 650.0f;
    camera.shake(3.0f, 7);
    camera.startTremor(0.75f, 0.75f, 12);
    camera.overrideActive = 1;
    camera.pickRadius = 5.0f;
    camera.smoothing = 1;
    rig.state.setMode(1);
    rig.state.kind = 3;

    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(camera.save(file));
    const long size = std::ftell(file);

    Rig other;
    std::rewind(file);
    ASSERT_TRUE(other.camera.load(file));
    // Loading must consume exactly what saving wrote, or anything stored after this record would
    // be read from the wrong place.
    EXPECT_EQ(std::ftell(file), size);
    EXPECT_EQ(other.camera.target, camera.target);
    EXPECT_EQ(other.camera.yaw, 0.5f);
    EXPECT_EQ(other.camera.pitch, -0.25f);
    EXPECT_EQ(other.camera.longProbe, 1);
    EXPECT_EQ(other.camera.wantedDistance, 650.0f);
    EXPECT_EQ(other.camera.shakeMaxStrength, 7);
    // The fall starts at half of the 3 seconds given to shake.
    EXPECT_EQ(other.camera.shakeFallStart, 1.5f);
    EXPECT_EQ(other.camera.tremorMax, 12);
    EXPECT_EQ(other.camera.overrideActive, 1);
    // The pick radius and the smoothing request are not restored: the loaded controller has 1.6
    // and 0, not the 5 and 1 set before saving.
    EXPECT_EQ(other.camera.pickRadius, 1.6f);
    EXPECT_EQ(other.camera.smoothing, 0);
    EXPECT_EQ(other.state.getMode(), 1);
    EXPECT_EQ(other.state.kind, 3);

    // A cut record and an unknown version change nothing.
    for (long cut : {size - 1, 30L, 2L}) {
        std::FILE* shortFile = std::tmpfile();
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fwrite(bytes.data(), 1, static_cast<std::size_t>(cut), shortFile);
        std::rewind(shortFile);
        Rig fresh;
        EXPECT_FALSE(fresh.camera.load(shortFile)) << cut;
        EXPECT_EQ(fresh.camera.yaw, 0.0f);
        EXPECT_EQ(fresh.state.getMode(), 0);
        std::fclose(shortFile);
        if (cut == 2L) {
            // The first byte belongs to the version. The record is otherwise whole, so the refusal
            // is due to the version and not to the length.
            bytes[0] = 3;
            std::FILE* badVersion = std::tmpfile();
            std::fwrite(bytes.data(), 1, bytes.size(), badVersion);
            std::rewind(badVersion);
            EXPECT_FALSE(fresh.camera.load(badVersion));
            std::fclose(badVersion);
        }
    }
    std::fclose(file);
}

TEST(ViewStateTest, PicksFramesAndRecord)
{
    ViewState state;
    Element element;
    state.setPicks(Vector3(1, 2, 3), &element, nullptr, 4, 5, 6, 7);
    EXPECT_EQ(state.getPickedElement(), &element);
    // The call answers the previous setting: false here and true when it is switched off. Scripted
    // mode hides the picks without erasing them, so the 6 is back afterwards.
    EXPECT_FALSE(state.setScripted(true));
    EXPECT_EQ(state.getPickedElement(), nullptr);
    EXPECT_EQ(state.getPickC(), 0);
    EXPECT_TRUE(state.setScripted(false));
    EXPECT_EQ(state.getPickC(), 6);

    EXPECT_EQ(ViewState::reticleFrame(4, 1), 3);
    EXPECT_EQ(ViewState::reticleFrame(3, 1), 11);
    EXPECT_EQ(ViewState::reticleFrame(5, 0), 0);
    // Also answers the value it replaces, so 500 is what slot 1 held before; the 700 is read back
    // after loading.
    EXPECT_EQ(state.setDistance(1, 700.0f), 500.0f);
    EXPECT_EQ(state.setDistance(3, 1.0f), 0.0f);

    std::FILE* file = std::tmpfile();
    state.setMode(1);
    ASSERT_TRUE(state.save(file));
    // The record's size is fixed at 48 bytes; a change to the layout has to show up here.
    EXPECT_EQ(std::ftell(file), 48);
    std::rewind(file);
    ViewState loaded;
    ASSERT_TRUE(loaded.load(file));
    EXPECT_EQ(loaded.getMode(), 1);
    EXPECT_EQ(loaded.getDistance(1), 700.0f);
    EXPECT_EQ(loaded.getPickedPoint(), Vector3(1, 2, 3));
    std::int32_t a = 0, b = 0;
    loaded.getPickPair(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    // A pointer means nothing in a later run, so the element is not restored although the point
    // and the numbers are.
    EXPECT_EQ(loaded.getPickedElement(), nullptr);
    std::rewind(file);
    const unsigned char one = 1;
    // Overwrites just the first byte of the good record, so the refusal comes from that byte
    // alone.
    std::fwrite(&one, 1, 1, file);
    std::rewind(file);
    EXPECT_FALSE(loaded.load(file));
    std::fclose(file);
}
