// The animation controller: playing, blending, markers, locks, channels, ends and the pose.

#include "core/MonoScreen.h"
#include "core/ProcessTable.h"
#include "motion/animation/AnimationClip.h"
#include "tests/motion/animation/AnimFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace animcontest {

using namespace animtest;

constexpr float pi = std::numbers::pi_v<float>;

// An empty slot gives -1, which is no clip's id, so the tests compare with -1 to assert that a
// slot plays nothing.
std::int32_t clipOf(const QOAnimCon& controller, QOAnimCon::Slot slot)
{
    const AnimationClip* clip = controller.state(slot).clip;
    return clip ? clip->animationId : -1;
}

class AnimCon : public AnimTest {
protected:
    // Runs the controller with the tick count moved on by dt.
    void runFor(QOAnimCon& controller, std::int32_t dt)
    {
        tickNow += static_cast<std::uint32_t>(dt);
        controller.run();
    }
};

TEST_F(AnimCon, MarkersFireOnceAtTheirMillisecond)
{
    auto controller = makeController();
    AnimRequest wave = request(Wave);
    wave.callbacks[CallbackContact] = {RecordA, 11, 12};
    wave.callbacks[CallbackEvent] = {RecordB, 21, 22};
    ASSERT_TRUE(controller->playAnimation(wave));
    controller->run();   // the first run counts 1 ms
    // Each row gives the step, the clip time after it and the total of calls so far. Starting from
    // 1 ms, 50 leads to 51 and 48 to 99, one short of the contact marker. The next single
    // millisecond reaches 100 and fires it, so a marker fires on the step that lands on its time.
    // The last row runs on to 300 and adds no call, which shows that a passed marker does not fire
    // again.
    const struct {
        std::int32_t dt;
        std::int32_t time;
        std::size_t calls;
    } steps[] = {{50, 51, 0}, {48, 99, 0}, {1, 100, 1}, {99, 199, 1}, {1, 200, 2}, {100, 300, 2}};
    for (const auto& step : steps) {
        runFor(*controller, step.dt);
        EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, step.time);
        EXPECT_EQ(calls.size(), step.calls) << "at " << step.time;
    }
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, RecordA);
    EXPECT_EQ(calls[0].animationId, Wave);
    // For a marker the value is the marker's own parameter in the library clip, 7 at 100 ms and 8
    // at 200 ms. The two numbers of the request's callback entry arrive as first and second.
    EXPECT_EQ(calls[0].value, 7);
    EXPECT_EQ(calls[0].first, 11);
    EXPECT_EQ(calls[0].second, 12);
    EXPECT_EQ(calls[1].entry, RecordB);
    EXPECT_EQ(calls[1].value, 8);
}

// A clip that blends in over what plays and runs to its end fires every marker it passes, in
// order, and then its end, however the time is cut into steps: one slow frame passing the blend,
// both markers and the end at once gives what quick frames give, and so does a step within which
// the blend completes before it passes a marker (a 350 ms blend and 100 ms steps).
TEST_F(AnimCon, EveryMarkerPassedInAStepFiresInOrderBeforeTheEnd)
{
    // Every row adds up to at least 1100 ms, so the 1000 ms clip runs past its end however it is
    // cut. With {450, 650} the first step passes the 250 ms blend and the markers at 400, and the
    // second passes those at 700 and the end. With {380, 720} a 350 ms blend finishes just before
    // the first markers.
    const struct {
        std::int32_t blend;
        std::vector<std::int32_t> steps;
    } cases[] = {{250, {1100}},
                 {250, {450, 650}},
                 {250, {300, 300, 300, 300}},
                 {250, std::vector<std::int32_t>(55, 20)},
                 {350, std::vector<std::int32_t>(11, 100)},
                 {350, {380, 720}},
                 {350, std::vector<std::int32_t>(110, 10)}};
    for (const auto& c : cases) {
        // The call list is global and SetUp empties it once per test, so each case has to clear it
        // or it would see the calls of the one before.
        calls.clear();
        auto controller = makeController();
        ASSERT_TRUE(controller->playAnimation(request(Walk)));
        AnimRequest beckon = request(Beckon);
        beckon.rotationBlend = c.blend;
        beckon.callbacks[CallbackContact] = {RecordA, 11, 0};
        beckon.callbacks[CallbackEvent] = {RecordB, 21, 0};
        beckon.callbacks[CallbackAnimEnd] = {RecordA, 99, 0};
        ASSERT_TRUE(controller->transitionToAnimation(beckon));
        for (std::int32_t dt : c.steps)
            controller->update(dt);
        std::vector<std::pair<int, std::int32_t>> seen;
        for (const Call& call : calls)
            seen.emplace_back(call.entry, call.value);
        // Both marker kinds stand at 400 with parameter 1 and at 700 with parameter 2, and the
        // contact comes first at each time. The end callback has no marker behind it, so its value
        // is the first number of its callback entry, 99.
        const std::vector<std::pair<int, std::int32_t>> expected = {
            {RecordA, 1}, {RecordB, 1}, {RecordA, 2}, {RecordB, 2}, {RecordA, 99}};
        EXPECT_EQ(seen, expected) << "blend " << c.blend << " ms, steps of " << c.steps.front() << " ms, "
                                  << c.steps.size() << " of them";
        // No idle clip is set, so nothing takes over when the clip ends and the slot is left
        // empty.
        EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), -1);
    }
}

TEST_F(AnimCon, MaskedKindsStaySilent)
{
    auto controller = makeController();
    AnimRequest wave = request(Wave);
    // The mask names the kinds to silence, not the kinds to let through. One 300 ms step passes
    // the contact at 100 and the event at 200, and only the event is recorded.
    wave.mask = AnimPlayState::FlagContact;
    wave.callbacks[CallbackContact] = {RecordA, 0, 0};
    wave.callbacks[CallbackEvent] = {RecordB, 0, 0};
    controller->playAnimation(wave);
    controller->update(300);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, RecordB);
}

TEST_F(AnimCon, LoopMarkersJumpBack)
{
    // The time past a loop marker is carried over the jump. LoopShort overshoots 1000 by 130 and
    // goes on from 200, giving 330. Rest overshoots by 10 and lands on 10, so a loop marker at the
    // very end of a clip keeps it from ending. LoopTight jumps to frame 30, which truncates to 999
    // ms, one millisecond before its own marker, so the overshoot cannot carry it further.
    const struct {
        std::int32_t clip;
        std::int32_t dt;
        std::int32_t time;
    } cases[] = {{LoopShort, 1130, 330}, {LoopTight, 1130, 999}, {Rest, 1010, 10}};
    for (const auto& c : cases) {
        auto controller = makeController();
        controller->playAnimation(request(c.clip));
        controller->update(c.dt);
        EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, c.time) << c.clip;
        EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, c.time) << c.clip;
    }
    // The tight loop stays on its millisecond.
    auto controller = makeController();
    controller->playAnimation(request(LoopTight));
    controller->update(1130);
    controller->update(33);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 999);
    // Backwards, loop markers are not honoured.
    AnimRequest back = request(LoopShort);
    back.reverse = 1;
    // Going back 200 ms from 1100 crosses the marker at 1000 and simply arrives at 900.
    back.startTime = 1100;
    controller->playAnimation(back);
    controller->update(200);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 900);
}

TEST_F(AnimCon, StartMarkersAndRestartChooseTheStartTime)
{
    auto controller = makeController();
    AnimRequest marked = request(Marked);
    marked.startMarker = 3;
    controller->playAnimation(marked);
    // Marker 3 stands at 500 and the clip starts one millisecond after it.
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 501);
    // The clip has no marker 5, so the start falls back to 0 and the request is still played.
    marked.startMarker = 5;
    controller->playAnimation(marked);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 0);

    // Once Marked is stopped the idle walk is what plays, and the 300 ms update carries it well
    // beyond 50. That gap lets the last check tell a continued time from the requested start time.
    ASSERT_TRUE(controller->setIdleAnimation(Walk));
    controller->stopAnimation(Marked, 0);
    controller->update(300);
    AnimRequest resume = request(Walk);
    // With restart off, a clip that is already playing is taken up at its present time, and
    // startTime is ignored.
    resume.restart = 0;
    resume.startTime = 50;
    ASSERT_TRUE(controller->transitionToAnimation(resume));
    EXPECT_EQ(controller->state(QOAnimCon::TransitionUpper).time,
              controller->state(QOAnimCon::PrimaryUpper).time);
    EXPECT_GT(controller->state(QOAnimCon::TransitionUpper).time, 50);
}

TEST_F(AnimCon, TransitionWeightsFollowTheBlendTimes)
{
    // A weight is the elapsed time times the speed, divided by the blend length, up to 1: 50 / 250
    // is 0.2, and 125 ms at double speed fills a 250 ms blend. A translation blend of -1 follows
    // the rotation blend, and a blend of 0 is full at the first step. The transition is complete
    // only when both weights are, so 250 / 500 after 250 ms still runs with 1.0 and 0.5. At speed
    // 0 it does not progress.
    const struct {
        std::int32_t rotationBlend;
        std::int32_t translationBlend;
        float speed;
        std::int32_t dt;
        float rotation;
        float translation;
        bool complete;
    } cases[] = {
        {250, -1, 1.0f, 50, 0.2f, 0.2f, false},  {250, -1, 1.0f, 125, 0.5f, 0.5f, false},
        {250, -1, 1.0f, 250, 1.0f, 1.0f, true},  {250, -1, 2.0f, 125, 1.0f, 1.0f, true},
        {250, 500, 1.0f, 250, 1.0f, 0.5f, false}, {250, 500, 1.0f, 500, 1.0f, 1.0f, true},
        {0, -1, 1.0f, 1, 1.0f, 1.0f, true},       {250, 0, 1.0f, 50, 0.2f, 1.0f, false},
        {250, -1, 0.0f, 100, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        auto controller = makeController();
        controller->playAnimation(request(Rest));
        AnimRequest walk = request(Walk);
        walk.rotationBlend = c.rotationBlend;
        walk.translationBlend = c.translationBlend;
        walk.speed = c.speed;
        ASSERT_TRUE(controller->transitionToAnimation(walk));
        controller->update(c.dt);
        const std::string label = std::to_string(c.rotationBlend) + "/" + std::to_string(c.translationBlend) +
                                  " dt " + std::to_string(c.dt);
        // A completed transition moves its clip to the primary slot and empties its own, so the
        // weights of such rows have no state left to be compared with.
        if (c.complete) {
            EXPECT_EQ(clipOf(*controller, QOAnimCon::TransitionUpper), -1) << label;
            EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Walk) << label;
            EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), Walk) << label;
        } else {
            // While the blend runs the old clip stays in the primary slot and the new one keeps
            // its weights in the transition slot.
            const AnimPlayState& t = controller->state(QOAnimCon::TransitionLower);
            EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), Rest) << label;
            EXPECT_FLOAT_EQ(t.rotationWeight, c.rotation) << label;
            EXPECT_FLOAT_EQ(t.translationWeight, c.translation) << label;
        }
    }
}

TEST_F(AnimCon, BlendedPoseIsTheInterpolatedRotation)
{
    auto controller = makeController();
    controller->playAnimation(request(Rest));
    AnimRequest walk = request(Walk);
    walk.startTime = 875;   // at 1000 ms the torso is at -90 degrees about z
    controller->transitionToAnimation(walk);
    // The walk goes from 875 to 1000 ms while the blend gets halfway, so the pose lies midway
    // between the identity of Rest and -90 degrees, at -45. Reaching 1000 exactly does not end the
    // clip; it has to go beyond its length.
    controller->update(125);
    EXPECT_NEAR(angleAbout(skeleton.nodes[torso].orientation, Vector3::unitZ), -pi / 4, 1e-4);
    EXPECT_NEAR(angleAbout(skeleton.nodes[thigh].orientation, Vector3::unitX), -pi / 4, 1e-4);
    // One change in total for the play, the transition and the update, so starting a clip does not
    // pose the skeleton by itself.
    EXPECT_EQ(skeleton.poseChanges, 1);

    // A new transition first completes the running one.
    ASSERT_TRUE(controller->transitionToAnimation(request(Wave)));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Walk);
    EXPECT_EQ(clipOf(*controller, QOAnimCon::TransitionUpper), Wave);
}

TEST_F(AnimCon, ChannelsPlayApartAndLockedChannelsHold)
{
    auto controller = makeController();
    // The wave goes to both channels but locks only the lower one, which is why the walk below
    // replaces the upper clip alone. With different clips in the two channels, getCurrentAnimation
    // reports the upper one.
    ASSERT_TRUE(controller->playAnimation(request(Wave, lockLowerBody)));
    EXPECT_TRUE(controller->state(QOAnimCon::PrimaryLower).locked);
    EXPECT_FALSE(controller->state(QOAnimCon::PrimaryUpper).locked);

    ASSERT_TRUE(controller->playAnimation(request(Walk)));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Walk);
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), Wave);
    EXPECT_EQ(controller->getCurrentAnimation(), Walk);

    // At 500 ms each channel is halfway through its own clip: the torso follows the walk to -45
    // degrees and the thigh follows the wave to +45. The walk has no root or pelvis tracks, so the
    // translations checked below are the wave's: halfway from 0 to 100 and halfway from 40 to 30.
    controller->update(500);
    EXPECT_NEAR(angleAbout(skeleton.nodes[torso].orientation, Vector3::unitZ), -pi / 4, 1e-4);
    EXPECT_NEAR(angleAbout(skeleton.nodes[thigh].orientation, Vector3::unitX), pi / 4, 1e-4);
    // The root's translation goes to the root motion; the pivot takes its own.
    EXPECT_EQ(controller->getRootMotion(), Vector3(0, 50, 0));
    EXPECT_EQ(skeleton.nodes[pelvis].position, Vector3(0, 0, 35));
    EXPECT_EQ(skeleton.nodes[0].position, Vector3(0, 0, 0));

    // A request carrying the same lock flag may replace the clip in a locked channel, and the
    // channel stays locked for the new clip.
    ASSERT_TRUE(controller->playAnimation(request(Rest, lockLowerBody)));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), Rest);
    EXPECT_TRUE(controller->state(QOAnimCon::PrimaryLower).locked);
    controller->unlock(lockLowerBody);
    EXPECT_FALSE(controller->state(QOAnimCon::PrimaryLower).locked);
}

TEST_F(AnimCon, NodesOutsideTheFiltersKeepTheirPose)
{
    auto controller = makeController();
    // The library turns bones about x and z only, so a rotation about y cannot come from a clip,
    // and finding it unchanged proves that the node was left alone.
    const Quaternion marked = Quaternion::fromAxisLetter('Y', 0.3f);
    skeleton.nodes[thigh].flags = AnimatedModel::NodeNotPosed;
    skeleton.nodes[thigh].orientation = marked;
    // The exclusion list takes bone numbers (Torso), while the skeleton is indexed by node
    // (torso). The pelvis is under neither filter and still moves, so the pose did run.
    const std::int32_t excluded[] = {Torso};
    controller->setExcludeBones(excluded, 1);
    skeleton.nodes[torso].orientation = marked;
    controller->playAnimation(request(Wave));
    controller->update(500);
    EXPECT_EQ(skeleton.nodes[thigh].orientation, marked);
    EXPECT_EQ(skeleton.nodes[torso].orientation, marked);
    EXPECT_EQ(skeleton.nodes[pelvis].position, Vector3(0, 0, 35));
}

TEST_F(AnimCon, EndedClipsBlendIntoIdleOrAreDropped)
{
    auto withIdle = makeController();
    withIdle->setIdleAnimation(Rest);
    withIdle->playAnimation(request(Wave));
    // The clip is 1000 ms long: 999 keeps it alive and the next 2 ms take it to 1001, past its
    // end. The idle clip then enters through the transition slots and becomes primary once its
    // blend is over.
    withIdle->update(999);
    withIdle->update(2);
    EXPECT_EQ(clipOf(*withIdle, QOAnimCon::TransitionLower), Rest);
    EXPECT_EQ(clipOf(*withIdle, QOAnimCon::TransitionUpper), Rest);
    withIdle->update(250);
    EXPECT_EQ(clipOf(*withIdle, QOAnimCon::PrimaryLower), Rest);
    EXPECT_EQ(clipOf(*withIdle, QOAnimCon::PrimaryUpper), Rest);

    auto without = makeController();
    without->playAnimation(request(Wave));
    without->update(1001);
    EXPECT_EQ(clipOf(*without, QOAnimCon::PrimaryLower), -1);
    EXPECT_EQ(clipOf(*without, QOAnimCon::PrimaryUpper), -1);

    // A clip of no length ends at once without dividing by it.
    without->playAnimation(request(NoRate));
    without->update(1);
    EXPECT_EQ(clipOf(*without, QOAnimCon::PrimaryLower), -1);
}

TEST_F(AnimCon, StopBlendsTheChannelIntoWhatTheOtherPlays)
{
    auto controller = makeController();
    controller->playAnimation(request(Wave, lockLowerBody));
    controller->playAnimation(request(Walk));
    // The upper channel loses its clip while the lower still plays the wave, so the wave is
    // blended into the upper one over the 100 ms given here.
    controller->stopAnimation(Walk, 100);
    EXPECT_EQ(clipOf(*controller, QOAnimCon::TransitionUpper), Wave);
    EXPECT_EQ(controller->state(QOAnimCon::TransitionUpper).rotationLength, 100);
    controller->update(100);
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Wave);

    // With nothing else to play the channels empty.
    EXPECT_TRUE(controller->stopAnimation(Wave, 100));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), -1);
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryLower), -1);
}

TEST_F(AnimCon, IdleClipFillsEmptyChannelsAndIsNotRestarted)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->setIdleAnimation(-1));
    ASSERT_TRUE(controller->setIdleAnimation(Rest));
    // An empty channel takes the idle clip straight into its primary slot, with no blend. Setting
    // the same clip again leaves its time at 200, while a different one enters as a transition of
    // 150 ms.
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Rest);
    controller->update(200);
    EXPECT_TRUE(controller->setIdleAnimation(Rest));
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 200);
    ASSERT_TRUE(controller->setIdleAnimation(Walk));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::TransitionUpper), Walk);
    EXPECT_EQ(controller->state(QOAnimCon::TransitionUpper).rotationLength, 150);
    EXPECT_EQ(controller->getIdleAnimation(), Walk);
    // A clip that cannot be found is not refused here: the call returns true and the idle
    // animation is cleared. Asking for -1 on a fresh controller returned false.
    EXPECT_TRUE(controller->setIdleAnimation(Missing));
    EXPECT_EQ(controller->getIdleAnimation(), -1);
}

TEST_F(AnimCon, RefusedRequestsChangeNothing)
{
    auto controller = makeController();
    EXPECT_FALSE(controller->playAnimation(request(-1)));
    EXPECT_FALSE(controller->playAnimation(request(Missing)));
    EXPECT_FALSE(controller->transitionToAnimation(request(Missing)));
    controller->playAnimation(request(Walk));
    EXPECT_FALSE(controller->playAnimation(request(Missing)));
    EXPECT_EQ(clipOf(*controller, QOAnimCon::PrimaryUpper), Walk);

    // Play calls from inside a callback are refused.
    playingController = controller.get();
    AnimRequest wave = request(Wave);
    wave.callbacks[CallbackContact] = {PlayInside, 0, 0};
    controller->playAnimation(wave);
    // 150 ms passes the contact at 100 but not the event at 200, so exactly one call is expected.
    // Its value of 0 means that the play inside the callback was refused. The refusal ends with
    // the update, and the same clip is accepted afterwards.
    controller->update(150);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_FALSE(controller->isLocked());
    EXPECT_TRUE(controller->playAnimation(request(Walk)));
}

TEST_F(AnimCon, AnimEndRunsWhenTheClipLeaves)
{
    auto controller = makeController();
    AnimRequest wave = request(Wave);
    wave.callbacks[CallbackAnimEnd] = {RecordA, 5, 6};
    controller->playAnimation(wave);
    // Being replaced counts as leaving, so the end callback runs although the wave never reached
    // its end. It runs once, even though the clip was in both channels. Its entry's numbers arrive
    // as value and first, not as first and second as they do for a marker.
    controller->playAnimation(request(Walk));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].animationId, Wave);
    EXPECT_EQ(calls[0].value, 5);
    EXPECT_EQ(calls[0].first, 6);
}

TEST_F(AnimCon, ZeroTickDeltaStillAdvances)
{
    auto controller = makeController();
    controller->playAnimation(request(Walk));
    // The tick count stands still between the two runs, yet each counts as 1 ms, giving 2.
    controller->run();
    controller->run();
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 2);
    // The 400 ms that pass during the suspension are not made up after resume: the time goes from
    // 2 to 12, not to 412.
    controller->suspend();
    runFor(*controller, 400);
    controller->resume();
    runFor(*controller, 10);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 12);
}

TEST_F(AnimCon, RootOffsetQueriesTheClip)
{
    auto controller = makeController();
    Vector3 offset;
    // The offset is read from the pelvis track, not the root's: at 500 ms it is halfway from 40 to
    // 30. A time of -1 gives the offset at the clip's end.
    ASSERT_TRUE(controller->getRootOffset(Wave, offset, 500));
    EXPECT_EQ(offset, Vector3(0, 0, 35));
    ASSERT_TRUE(controller->getRootOffset(Wave, offset, -1));
    EXPECT_EQ(offset, Vector3(0, 0, 30));
    EXPECT_FALSE(controller->getRootOffset(Missing, offset, 0));
    EXPECT_EQ(controller->getMarkerTime(Marked, 9), 700);
    EXPECT_EQ(controller->getFrameCount(Wave), 30);
}

TEST_F(AnimCon, SlaveChainSharesApplyTransformsAndHandsOverTheModel)
{
    // Linked controllers refer to each other by pid, so this test needs the registration that
    // SetUp turned off. The two controllers are not deleted here; killAllProcesses clears them
    // away and initProcessTable sets the table up again.
    setProcessRegistrationEnabled(true);
    auto* head = new QOAnimCon;
    auto* slave = new QOAnimCon;
    head->attachModel(&skeleton);
    slave->attachModel(&skeleton);
    skeleton.controller = head;
    // The head's flag is cleared before linking, so that the slave's flag checked later can be put
    // down to setApplyTransforms passing it along the chain.
    head->clearApplyTransforms();
    head->linkSlave(slave);
    EXPECT_EQ(slave->getMasterPid(), head->getPid());
    head->setApplyTransforms();
    EXPECT_TRUE(slave->appliesTransforms());
    // Unlinking the head makes the slave the skeleton's controller and leaves it without a master.
    // A second call finds no slave and returns false.
    EXPECT_TRUE(head->unlinkSlave());
    EXPECT_EQ(skeleton.controller, slave);
    EXPECT_EQ(slave->getMasterPid(), -1);
    EXPECT_FALSE(head->unlinkSlave());
    killAllProcesses();
    initProcessTable();
}

TEST_F(AnimCon, JumpingAndSteppingMoveBothPrimaryStates)
{
    auto controller = makeController();
    controller->playAnimation(request(Walk));
    // Frames are a thirtieth of a second, truncated: frame 15 is at 499 ms.
    controller->jumpToFrame(15);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 499);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 499);
    EXPECT_NEAR(angleAbout(skeleton.nodes[torso].orientation, Vector3::unitZ), -pi / 2 * 0.499f, 1e-4);
    // The step moves on to frame 16, which is 533.3 ms truncated to 533, although the number
    // returned is 15.
    EXPECT_EQ(controller->stepFrame(), 15);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).time, 533);
    // Reversing keeps the present time and only turns the direction, so 34 ms leads from 533 back
    // to 499.
    controller->setReverse(Walk, true);
    controller->update(34);
    EXPECT_EQ(controller->state(QOAnimCon::PrimaryUpper).time, 499);
}

TEST_F(AnimCon, DebugPanelShowsTheChannelStates)
{
    auto controller = makeController();
    // Lock flag 1 holds the upper body, so the walk can only enter the lower one. After 50 ms of
    // its 200 ms blend the rotation weight is 0.25.
    ASSERT_TRUE(controller->playAnimation(request(Wave, 1)));
    AnimRequest walk = request(Walk);
    walk.rotationBlend = 200;
    ASSERT_TRUE(controller->transitionToAnimation(walk));
    controller->update(50);
    const std::vector<std::string> lines = controller->debugPanel();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "Animation Controller Info");
    EXPECT_EQ(lines[4], "Apply Transforms: YES");
    EXPECT_EQ(lines[7], "  Anim:   1  Locked: Y  Rate:  1.000");
    EXPECT_EQ(lines[8], "  Length: 1000  Time: 50");
    // The locked upper body keeps the wave; the lower body blends into the walk.
    EXPECT_EQ(lines[15], "  Anim: ---  Locked: N  Rate:  1.000");
    EXPECT_EQ(lines[20], "  Anim:   2  Locked: N  Rate:  1.000");
    // The first 25 characters end with the rotation weight, so whatever follows on the line is
    // left out of the comparison.
    EXPECT_EQ(lines[23].substr(0, 25), "  Blend Rot: 200 0.250000");
    // Only the debug controller draws on the open page; this one is not it.
    QOAnimCon::openDebugPanel();
    controller->update(1);
    EXPECT_EQ(QOAnimCon::debugPage().rowText(0), "");
    // The page is shared by all controllers, so it is closed again rather than left open for the
    // tests that follow.
    QOAnimCon::closeDebugPanel();
}

} // namespace animcontest
