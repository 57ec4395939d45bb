/*
 * Aims the conversation camera by hand and reads back what a TalkRig recorded as shots, turns and
 * animations. Camera tests fill a CameraBlock, pass it with the talk and the speaker's body to
 * aimConversationCamera, then look at rig.shots. The talk carries state from one shot to the next
 * (the last speaker, a minimum distance, a hold), so tests set those fields before aiming, or
 * leave them alone on purpose to see them work. The remaining tests cover the speaker's turn and
 * the animations that gestures lead to.
 */
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/CameraBlock.h"
#include "talk/ConversationAnimationProcess.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationLine.h"
#include "tests/support/NullConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr int Speaker = 40;

class CameraTalk : public NullConversationProcess {
public:
    explicit CameraTalk(Item* item) : NullConversationProcess(item, nullptr, 0, 0)
    {
        setName("CameraTalk");
        // Zero leaves duration and flags to the mode of the block. With 1, each shot would be a
        // moving one of 700 ms and the cut cases below would not hold.
        randomCamera = 0;
        init({Speaker});
    }
};

class ConversationCameraTest : public ::testing::Test {
protected:
    // The speaker stands 100 units south of the avatar (avatar at 1000, 1100).
    TalkRig rig{{{Speaker, "Speaker", -1, 1000, 1000}}};
    // Must stay declared after rig: members are initialised in declaration order, and body() needs
    // the finished rig.
    CameraTalk* talk = new CameraTalk(rig.body(Speaker));

    static CameraBlock block(int mode, int flags)
    {
        CameraBlock b;
        b.shotMode = mode;
        b.shotFlags = flags;
        return b;
    }
};

TEST_F(ConversationCameraTest, ShotsTakeTheirHeadingDistanceDurationAndFlags)
{
    struct Case {
        const char* name;
        int mode;
        int speakerY;
        float minimum;
        float heading;
        float distance;
        int durationMs;
        int flags;
        float atY;
    };
    // A two-shot aims at the midpoint of speaker and avatar: (1000 + 1100) / 2 = 1050. With the
    // speaker at 600 the two are 500 apart, and mode 4 falls back to the single shot: heading 30,
    // distance 150, aimed at the speaker. A minimum of 400 lifts both 150 and 200 to 400 and
    // leaves the heading alone. The blocks carry flags 0, so the 0x20 and 0x21 expected here are
    // set while aiming.
    const Case cases[] = {
        {"two-shot cut", 4, 1000, 0.0f, 120.0f, 200.0f, 1, 0x20, 1050.0f},
        {"moving two-shot", 3, 1000, 0.0f, 120.0f, 200.0f, 700, 0x21, 1050.0f},
        {"far apart: single cut", 4, 600, 0.0f, 30.0f, 150.0f, 1, 0x20, 600.0f},
        {"single cut", 2, 1000, 0.0f, 30.0f, 150.0f, 1, 0x20, 1000.0f},
        {"minimum distance", 2, 1000, 400.0f, 30.0f, 400.0f, 1, 0x20, 1000.0f},
        {"two-shot minimum", 4, 1000, 400.0f, 120.0f, 400.0f, 1, 0x20, 1050.0f},
        {"held shot", 8, 1000, 0.0f, 30.0f, 150.0f, 700, 0x20, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.shots.clear();
        rig.body(Speaker)->setY(static_cast<std::uint16_t>(c.speakerY));
        // -1 matches no speaker, so each case counts as a first shot and takes no distance over
        // from the case before it.
        talk->lastShotSpeaker = -1;
        talk->minCameraDistance = c.minimum;
        CameraBlock b = block(c.mode, 0);
        aimConversationCamera(b, *talk, rig.body(Speaker));
        // Fatal on purpose, since shots[0] below needs an element.
        ASSERT_EQ(rig.shots.size(), 1u);
        const TalkRig::Shot& shot = rig.shots[0];
        EXPECT_NEAR(shot.heading, c.heading, 0.01f);
        EXPECT_NEAR(shot.pitch, -20.0f, 0.01f);
        EXPECT_FLOAT_EQ(shot.distance, c.distance);
        EXPECT_EQ(shot.durationMs, c.durationMs);
        EXPECT_EQ(shot.flags, c.flags);
        EXPECT_FLOAT_EQ(shot.at.y, c.atY);
        EXPECT_TRUE(talk->hasMovedCamera());
    }
}

// A two-shot keeps no distance of its own for the next shot: the same speaker's next single shot
// takes the distance of the single shot before it.
TEST_F(ConversationCameraTest, TheSameSpeakersNextSingleShotTakesTheLastSingleDistance)
{
    rig.body(Speaker)->setY(1000);
    talk->lastShotSpeaker = -1;
    talk->minCameraDistance = 0.0f;
    // Flags stay 0 in all three blocks. With 0x20, a repeated shot of the same speaker may be
    // dropped at random, and the count of three could not be relied on.
    CameraBlock single = block(2, 0);
    single.distance = 250.0f;
    aimConversationCamera(single, *talk, rig.body(Speaker));
    CameraBlock twoShot = block(4, 0);
    aimConversationCamera(twoShot, *talk, rig.body(Speaker));
    CameraBlock next = block(2, 0);
    aimConversationCamera(next, *talk, rig.body(Speaker));
    ASSERT_EQ(rig.shots.size(), 3u);
    EXPECT_FLOAT_EQ(rig.shots[1].distance, 200.0f) << "the two-shot";
    // The third block sets no distance. 250 can only come from the first shot; 200 would mean that
    // the two-shot had overwritten the remembered value.
    EXPECT_FLOAT_EQ(rig.shots[2].distance, 250.0f);
}

TEST_F(ConversationCameraTest, BlockedShotsTakeTheFallbacks)
{
    rig.modelHeights[rig.body(Speaker)] = 100.0f;
    struct Case {
        int blocked;
        float heading;
    };
    // The wanted heading is 0. One blocked try leads to 30, two to -30, three to 180. Nine blocks
    // still end in one shot at 180, so that is the last fallback and is taken whether blocked or
    // not.
    for (const Case& c : {Case{1, 30.0f}, Case{2, -30.0f}, Case{3, 180.0f}, Case{9, 180.0f}}) {
        SCOPED_TRACE(c.blocked);
        rig.shots.clear();
        rig.blockedShots = c.blocked;
        talk->lastShotSpeaker = -1;
        // False means that the wanted shot was blocked, not that no shot was made: one is recorded
        // all the same.
        EXPECT_FALSE(placeConversationCamera(Vector3(1000, 1000, 0), 0.0f, 0.0f, 150.0f, 1, 0x20, rig.body(Speaker)));
        ASSERT_EQ(rig.shots.size(), 1u);
        EXPECT_NEAR(rig.shots[0].heading, c.heading, 0.01f);
        EXPECT_FLOAT_EQ(rig.shots[0].distance, 100.0f);
        EXPECT_FLOAT_EQ(rig.shots[0].at.z, 70.0f) << "raised by the height at factor 0.7";
        EXPECT_EQ(rig.shots[0].flags, 0x20);
    }
    rig.blockedShots = 0;
    EXPECT_TRUE(placeConversationCamera(Vector3(1000, 1000, 0), 0.0f, 0.0f, 150.0f, 1, 0x20, rig.body(Speaker)));
}

TEST_F(ConversationCameraTest, HoldsAndModeZeroShootNothing)
{
    // 63 sets the six lowest flag bits, so it is the mode alone, not a missing flag, that stops
    // both the shot and the turn.
    CameraBlock none = block(0, 63);
    aimConversationCamera(none, *talk, rig.body(Speaker));
    EXPECT_TRUE(rig.shots.empty());
    EXPECT_TRUE(rig.turns.empty()) << "mode 0 turns nobody";

    talk->cameraHold = 1;
    CameraBlock cut = block(2, 0);
    aimConversationCamera(cut, *talk, rig.body(Speaker));
    EXPECT_TRUE(rig.shots.empty());

    // Unlike 1, a hold of 2 lets the shot through and is cleared to 0 by it.
    talk->cameraHold = 2;
    aimConversationCamera(cut, *talk, rig.body(Speaker));
    EXPECT_EQ(rig.shots.size(), 1u);
    EXPECT_EQ(talk->cameraHold, 0);
}

TEST_F(ConversationCameraTest, SameSpeakerKeepsTheShotSevenTimesInTen)
{
    int kept = 0;
    seedRandom(12345);
    for (int i = 0; i < 1000; ++i) {
        rig.shots.clear();
        // Set again each round so that each draw is made for a repeated speaker.
        talk->lastShotSpeaker = Speaker;
        CameraBlock b = block(2, 0x20);
        aimConversationCamera(b, *talk, rig.body(Speaker));
        kept += rig.shots.empty() ? 1 : 0;
    }
    // At 0.7 the mean is 700 of 1000 with a standard deviation of about 14.5, so the bounds lie
    // some four deviations away. The fixed seed makes the count repeatable.
    EXPECT_GT(kept, 640);
    EXPECT_LT(kept, 760);
}

TEST_F(ConversationCameraTest, SpeakerTurnsTowardTheListenerUnlessPosed)
{
    const float heading = turnSpeakerToward(Speaker, Vector3(1000, 1000, 0), Vector3(1000, 1100, 0));
    // The returned heading is in degrees, while the recorded turn is in radians: 180 degrees
    // against 3.14159.
    EXPECT_NEAR(heading, 180.0f, 0.01f);
    ASSERT_EQ(rig.turns.size(), 1u);
    EXPECT_NEAR(rig.turns[0].second, 3.14159f, 0.001f);

    rig.turns.clear();
    npcTable[Speaker].flags |= NPCFlag::PostureA;
    // A posed speaker gets heading 0 back and no turn is recorded, so 0 here does not mean that
    // the speaker was turned.
    EXPECT_FLOAT_EQ(turnSpeakerToward(Speaker, Vector3(1000, 1000, 0), Vector3(1000, 1100, 0)), 0.0f);
    EXPECT_TRUE(rig.turns.empty());
}

// The speaker's delayed gesture waits behind its talk idle: the idle ending while the gesture's time
// runs brings only another idle to fill the wait, and the gesture still starts once its time is up.
TEST_F(ConversationCameraTest, ADelayedGestureOutlastsTheTalkIdleEndingBeforeIt)
{
    // Gesture 0 has 258 as its only animation, so the final comparison does not depend on the
    // random state.
    constexpr int Gesture = 0, GestureAnimation = 258;
    ConversationLine line("Hm.", nullptr, 0, -1);
    line.speaker = rig.body(Speaker);
    line.addGesture(&npcTable[Speaker], Gesture, 500);
    auto* gestures = new ConversationAnimationProcess(&line);
    gestures->setupFromLine();
    rig.frameMs = 100;
    gestures->run();
    ASSERT_EQ(rig.animations.size(), 1u) << "the talk idle first";
    const int idle = rig.animations[0].second;
    ASSERT_TRUE(ConversationAnimationProcess::isTalkIdleAnimation(idle));
    gestures->run();
    // Two frames of 100 ms have run at this point, short of the 500 ms delay. The ten that follow
    // add 1000 ms and carry the gesture past it.
    gestures->gestureEnded(Speaker, idle);
    for (int frame = 0; frame < 10; ++frame)
        gestures->run();
    ASSERT_FALSE(rig.animations.empty());
    EXPECT_EQ(rig.animations.back(), std::make_pair(Speaker, GestureAnimation));
    gestures->fail();
}

TEST(ConversationGestureTest, GesturesPickTheirAnimations)
{
    struct Case {
        int gesture;
        std::set<int> animations;
    };
    const Case cases[] = {
        {0, {258}},  {2, {260, 261}},       {7, {581}},   {16, {270}},   {17, {271}},      {37, {283, 284, 285}},
        {58, {294}}, {63, {299}},          {64, {506}},  {101, {315}},  {112, {326}},     {125, {555}},
        {126, {579}}, {127, {581}},        {-5, {581}},  {94, {309, 310}},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // Gestures with several animations pick one at random. Forty fixed seeds give each
        // candidate a chance to appear, and comparing whole sets catches a missing animation as
        // well as an extra one.
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            seedRandom(seed);
            seen.insert(ConversationAnimationProcess::gestureAnimation(c.gesture));
        }
        EXPECT_EQ(seen, c.animations) << "gesture " << c.gesture;
    }
    // 581 is in this list and is also what gestures 7, 127 and -5 play, so the animation of a
    // gesture can itself count as a talk idle.
    for (int idle : {113, 116, 316, 330, 581, 606, 1107, 1108})
        EXPECT_TRUE(ConversationAnimationProcess::isTalkIdleAnimation(idle));
    EXPECT_FALSE(ConversationAnimationProcess::isTalkIdleAnimation(258));
}

} // namespace
