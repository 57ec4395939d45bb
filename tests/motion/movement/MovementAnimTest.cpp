// Movement animations: the controller drives a model's animation controller with the travel
// table's clips, takes its speed from their stride and period, plays footsteps from their event
// markers and a landing after a fall.

#include "audio/MotionSoundEffectManager.h"
#include "motion/animation/FrameCallbackTable.h"
#include "tests/motion/animation/AnimFixture.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace animtest;

namespace {

// Stands for the controller under test: SetUp sets it once the controller is bound to the body,
// and TearDown clears it before the controller is destroyed, so lookup() never answers a dead one.
QOMovementCon* current = nullptr;
int footsteps = 0;

int countFootstep(int surface, const ItemHandle&)
{
    EXPECT_EQ(surface, -1);
    ++footsteps;
    return -1;
}

// Ignores the handle: the test body stands for no item, so there is nothing to look up by, and one
// controller exists at a time.
QOMovementCon* lookup(const ItemHandle&)
{
    return current;
}

// Gives the movement controller the tick of the animation fixture, so that one addition in
// frames() moves both clocks.
std::uint32_t sharedTick()
{
    return animtest::tickNow;
}

// Terrain body that also hands out an animation controller. The pointer is borrowed from the
// fixture and has to be set before setItem() binds the body.
class AnimatedBody : public movetest::TerrainBody {
public:
    QOAnimCon* animController() const override { return anim; }

    QOAnimCon* anim = nullptr;
};

class MovementAnim : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        const Quaternion none;
        // One unrotated key per track: these clips show no motion, and the tests depend only on
        // their ids, lengths and markers.
        auto simple = [&](std::int32_t id, std::int32_t frames, std::vector<AnimationMarker> markers) {
            return clip(id, frames, 30, {track(Torso, {key(0, none)}), track(LeftThigh, {key(0, none)})},
                        std::move(markers));
        };
        // Walking carries an event marker (footstep) after its start time of 1500 ms.
        std::vector<AnimationClip> clips = {simple(172, 30, {}), simple(173, 30, {}),
                                            simple(174, 60, {{1700, 4, 0}}), simple(486, 30, {{300, 2, 0}}),
                                            simple(487, 30, {{300, 2, 0}}), simple(489, 30, {}), simple(193, 30, {})};
        // The three jumps carry the pelvis 100, 180 and 260 units forward; their contact marker at
        // 800 ms lands them.
        for (const auto& [id, length] : {std::pair{479, 100.0f}, std::pair{480, 180.0f}, std::pair{481, 260.0f}})
            clips.push_back(clip(id, 30, 30,
                                 {track(Pelvis, {key(0, none, {0, 0, 40}), key(1000, none, {0, length, 40})}),
                                  track(Torso, {key(0, none)})},
                                 {{800, 2, 0}}));
        // The base fixture's archive manager goes first; the new one opens the archive only after
        // the file has been written whole.
        files.reset();
        const std::string path = folder.file("anim.flx");
        testsupport::writeWholeFile(path, archiveOf(clips, 500));
        files = std::make_unique<AnimFileManager>(path, false);

        anim = makeController();
        body.anim = anim.get();
        QOMovementCon::setTickSource(&sharedTick);
        QOMovementCon::registerFrameCallbacks();
        QOMovementCon::setControllerLookup(&lookup);
        QOMovementCon::setFootstepPlayer(&countFootstep);
        footsteps = 0;
        con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        ASSERT_TRUE(con->setItem(&body));
        current = con.get();
    }
    // The static hooks outlive the test, so they are cleared here. The movement controller goes
    // before the animation controller, which it reaches through the body's bare pointer.
    void TearDown() override
    {
        current = nullptr;
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setFootstepPlayer(nullptr);
        QOMovementCon::setTickSource(nullptr);
        con.reset();
        anim.reset();
        AnimTest::TearDown();
    }

    // Time moves first, then the movement controller runs, then the animation controller, so a
    // clip requested in a frame is already seen by the animation in that same frame. At the
    // default 20 ms, 50 frames make a second.
    void frames(int count, std::uint32_t ms = 20)
    {
        for (int n = 0; n < count; ++n) {
            animtest::tickNow += ms;
            con->run();
            anim->run();
        }
    }

    // Answers -1 for a slot without a clip.
    std::int32_t playing(QOAnimCon::Slot slot) const
    {
        const AnimationClip* c = anim->state(slot).clip;
        return c ? c->animationId : -1;
    }

    // Declared before both controllers and so destroyed after them, as the movement controller
    // keeps using the body it was bound to.
    AnimatedBody body;
    std::unique_ptr<QOAnimCon> anim;
    std::unique_ptr<QOMovementCon> con;
};

} // namespace

TEST_F(MovementAnim, WalkingAndRunningSetTheSpeedAndPlayTheirClips)
{
    frames(1);
    EXPECT_EQ(anim->getIdleAnimation(), 172);
    con->moveForward(-1, 0);
    frames(1);   // the command chooses the clip; the next frame plays it
    EXPECT_EQ(con->pendingAnimation(), 174);
    EXPECT_EQ(con->currentAnimation(), 172);
    frames(1);
    EXPECT_EQ(con->currentAnimation(), 174);
    EXPECT_NEAR(con->targetSpeed(), 126.0f / 1.0333f, 1e-3f);   // about 121.9 per second
    EXPECT_FLOAT_EQ(con->strideDistance(), 40.0f);               // two radii of 20
    EXPECT_EQ(playing(QOAnimCon::TransitionLower), 174);
    // The walk begins at 1500 ms into its clip, not at 0, so even its first frame shows at least
    // that time.
    EXPECT_GE(anim->state(QOAnimCon::TransitionLower).time, 1500);

    con->resetCommands(true);
    // Lets 1200 ms pass for the walk to end, so that the run starts from standing.
    frames(60);
    con->moveForward(-1, 1);
    frames(2);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::RUN);
    EXPECT_EQ(con->currentAnimation(), 173);
    EXPECT_NEAR(con->targetSpeed(), 201.0f / 0.7333f, 1e-2f);   // about 274.1
    EXPECT_FLOAT_EQ(con->strideDistance(), 40.0f);
}

TEST_F(MovementAnim, FootstepMarkersPlayUnlessSkipped)
{
    frames(1);
    for (int n = 0; n < 9; ++n)
        con->moveForward(-1, 0);
    // The walk's one marker uses up this skip. The count back at 0 with no footstep heard shows
    // that the marker was reached and silenced, not missed.
    con->setFootstepSkip(1);
    frames(12);   // 240 ms into the walk, past its marker at 1700
    EXPECT_EQ(con->footstepSkip(), 0);
    EXPECT_EQ(footsteps, 0);
    con->resetCommands(true);
    frames(60);
    // Standing again means the next walk restarts at 1500 ms and meets its marker at 1700 a second
    // time, now with no skip left.
    ASSERT_EQ(con->currentAnimation(), 172);
    for (int n = 0; n < 9; ++n)
        con->moveForward(-1, 0);
    frames(14);
    EXPECT_EQ(footsteps, 1);
}

TEST_F(MovementAnim, OverrideKeepsTheMovementFromChoosing)
{
    frames(1);
    con->moveForward(-1, 0);
    frames(2);
    ASSERT_EQ(con->currentAnimation(), 174);
    con->beginAnimationOverride();
    EXPECT_TRUE(con->abilities() & QOMovementCon::NoAnim);
    con->resetCommands(true);
    // Asks for a run, which would choose clip 173; under the override the walk's 174 has to stay.
    con->moveForward(-1, 1);
    frames(2);
    EXPECT_EQ(con->currentAnimation(), 174);
    con->endAnimationOverride();
    // Ending the override forgets both clips, the walk that was held and anything asked for
    // meanwhile.
    EXPECT_EQ(con->currentAnimation(), -1);
    EXPECT_EQ(con->pendingAnimation(), -1);
}

TEST_F(MovementAnim, ALongFallLandsWithTheSecondLandingClip)
{
    // A ledge 400 high that ends at y = 10; the body starts at y = 8, so a walk forward soon drops
    // it to the ground.
    body.blocks = {{-1000, -1000, 1000, 10, 400.0f}};
    body.start = Vector3(0, 8, 400);
    // Bound again because the controller takes its place from the body at binding, and the start
    // has just changed.
    ASSERT_TRUE(con->setItem(&body));
    frames(1);
    con->moveForward(-1, 0);
    bool landed = false;
    // Stops at the first frame that holds for the landing; 200 frames bound the wait to 4 seconds.
    for (int n = 0; n < 200 && !landed; ++n) {
        frames(1);
        landed = (con->state() & QOMovementCon::AnimHold) != 0;
    }
    ASSERT_TRUE(landed);
    EXPECT_GE(con->airTime(), 0.5f);
    frames(1);
    EXPECT_EQ(con->currentAnimation(), 486);
    // The landing clip's contact marker ends the hold long before its 1400 ms.
    frames(20);
    // The marker lies at 300 ms and 20 frames make 400.
    EXPECT_FALSE(con->state() & QOMovementCon::AnimHold);
}

TEST_F(MovementAnim, FixupColumnTakesTheNextRowsFirstValue)
{
    // One entry per travel type, in order: a type added without an entry here makes the loop read
    // past the end.
    const std::int32_t expected[] = {172, 196, 192, -1, -1, 172, 172, 487, -1};
    for (int type = 0; type < QOMovementCon::TravelTypes; ++type)
        EXPECT_EQ(con->travelAnimation(type, QOMovementCon::FIXUP), expected[type]) << type;
}

TEST_F(MovementAnim, SwimmingClipsRegisterTheSwimSoundOnlyWhileTreadingWater)
{
    MotionSoundEffectManager sounds;
    frames(1);
    con->selectAnimation(193);   // walking: no swim sound
    frames(1);
    EXPECT_EQ(sounds.activeCount(), 0);
    con->setTravelType(QOMovementCon::TREADWATER, true);
    // Clip 193 is already selected, so another is chosen in between to make selecting it again a
    // change.
    con->selectAnimation(172);
    frames(1);
    con->selectAnimation(193);
    frames(1);
    ASSERT_EQ(sounds.activeCount(), 1);
    // Registered for the base type's event 0 (the clips' sound markers), owned by the clip.
    const MotionSoundEntry* entry = sounds.find(0, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->owner, 193);
    EXPECT_STREQ(entry->category, "Water - Swim");
    EXPECT_STREQ(entry->templateName, "AvatarSwim");
    EXPECT_EQ(entry->flags, MotionSoundEntry::FlagOverlap);
}

TEST_F(MovementAnim, AJumpPlaysTheClipOfTheNearestLengthLiftedOverItsEnds)
{
    body.blocks = {{-1000, -1000, 1000, 1000, 0.0f}};
    ASSERT_TRUE(con->setItem(&body));
    frames(1);
    const Vector3 from = con->getPositionRef();
    // The clips span 100, 180 and 260 units. A jump of 150 is 30 short of 180 but 50 beyond 100,
    // so it takes 480.
    const struct {
        float length;
        std::int32_t clip;
        float takeOff;
    } choices[] = {{90.0f, 479, 21.0f}, {150.0f, 480, 36.0f}, {240.0f, 481, 52.0f}};
    for (const auto& c : choices) {
        float takeOff = 0.0f;
        con->alignJump(from, from + Vector3(0, c.length, 0), from + Vector3(0, c.length, 0), takeOff);
        EXPECT_EQ(con->pendingAnimation(), c.clip) << c.length;
        EXPECT_EQ(takeOff, c.takeOff) << c.length;
        // Releases the model from this jump before the next length is tried.
        con->endSlave();
    }

    // Walking, then a jump of 200 units: clip 480 carries the model, 25 above the ground.
    con->moveForward(-1, 0);
    frames(30);
    con->resetCommands(true);
    // 200 is 20 from clip 480's length and 60 from 481's, so 480 is chosen.
    ASSERT_TRUE(con->startJump(con->getPositionRef() + Vector3(0, 200, 0)));
    EXPECT_EQ(con->getTravelType(), QOMovementCon::JUMP);
    EXPECT_EQ(con->pendingAnimation(), 480);
    EXPECT_TRUE(con->state() & QOMovementCon::SlaveRate);
    frames(10); // past the 150 ms blend
    EXPECT_EQ(playing(QOAnimCon::PrimaryLower), 480);
    EXPECT_NEAR(body.model.z, 25.0f, 1e-4f);
    // The collision object has to rise with the model, or the two would part during the jump.
    EXPECT_NEAR(body.collisionAt.z, 25.0f, 1e-4f);
    // The clip's contact marker lands the jump and the walk goes on.
    frames(50);
    // By now 60 frames, or 1200 ms, have passed since the jump began, well beyond the marker at
    // 800.
    EXPECT_FALSE(con->state() & QOMovementCon::Slaved);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::WALK);
    EXPECT_NEAR(body.model.z, 0.0f, 1e-4f);
}
