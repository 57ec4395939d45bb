#include "tools/SkeletonSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/ActivityGestures.h"
#include "npc/StrikeKind.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/support/SkeletonModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleRegistry.h"
#include "tools/SampleTexts.h"

namespace {

SkeletonSource loadHumanoid()
{
    SkeletonSource humanoid;
    std::string error;
    EXPECT_TRUE(humanoid.parseFile(SAMPLE_HUMANOID_SOURCE, error)) << error;
    return humanoid;
}

const AnimationClip* clipOf(const SkeletonSource& humanoid, std::int32_t id)
{
    return humanoid.findClip(id);
}

TEST(SampleHumanoid, BonesAreRegisteredAndTheMovementClipsArePresent)
{
    const SkeletonSource humanoid = loadHumanoid();
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    for (const SkeletonSource::Bone& bone : humanoid.bones) {
        const bool registered = std::any_of(texts.registry.begin(), texts.registry.end(), [&](const auto& name) {
            return name.number == bone.number && name.name == bone.name;
        });
        EXPECT_TRUE(registered) << bone.name;
    }
    // Idle, run, walk, turns, backing up, treading water, swimming, the three jumps, landing, falling;
    // the NPCs' walks on the level, up a slope and a woman's; the steps to the left and right (one
    // second, timed as the daemon's and the gargoyle's clips of those numbers, which share the entries).
    for (std::int32_t id :
         {172, 173, 174, 177, 178, 179, 192, 193, 197, 479, 480, 481, 486, 487, 188, 186, 705, 180, 181})
        EXPECT_NE(clipOf(humanoid, id), nullptr) << id;
    // The combat stances' idles and walks of each weapon class, and the fidgets that stay as the idle.
    for (std::int32_t id = 967; id <= 985; ++id)
        EXPECT_NE(clipOf(humanoid, id), nullptr) << id;
    for (std::int32_t id : {610, 611, 612, 613, 614, 952, 1115, 1116})
        EXPECT_NE(clipOf(humanoid, id), nullptr) << id;
    // Walking steps twice per cycle; the jumps land by their contact marker and grow in length.
    const AnimationClip* walk = clipOf(humanoid, 174);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(std::count_if(walk->markers.begin(), walk->markers.end(), [](const auto& m) { return m.id == 4; }), 2);
    // Swimming strokes sound the swim sound (event 0) twice per cycle.
    const AnimationClip* swim = clipOf(humanoid, 193);
    ASSERT_NE(swim, nullptr);
    EXPECT_EQ(std::count_if(swim->markers.begin(), swim->markers.end(),
                            [](const auto& m) { return m.id == 3 && m.parameter == 0; }),
              2);
    float previous = 0.0f;
    for (std::int32_t id : {479, 480, 481}) {
        const AnimationClip* jump = clipOf(humanoid, id);
        ASSERT_NE(jump, nullptr);
        EXPECT_TRUE(std::any_of(jump->markers.begin(), jump->markers.end(), [](const auto& m) { return m.id == 2; }));
        const AnimationTrack& root = jump->tracks.back();
        const float length = root.keys.back().translation.y - root.keys.front().translation.y;
        EXPECT_GT(length, previous) << id;
        previous = length;
    }
}

// A bare-handed blow (attack k of 0 to 2 strikes with natural kind k: the fist, the foot, the
// head) is a sphere around a node of the striker's model; a body without that node never lands one.
TEST(SampleHumanoid, BareHandedBlowsStrikeFromNodesOfTheBody)
{
    const SkeletonSource humanoid = loadHumanoid();
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    RegistryManager registry;
    registry.loadText(sampleRegistryText(texts));
    resolveStrikeNodeNames();
    Element body;
    ASSERT_TRUE(testsupport::addSkeletonNodes(humanoid, body, error)) << error;
    for (int kind : {0, 1, 2}) {
        ASSERT_GT(getStrikeNodeId(kind), 0) << kind;
        EXPECT_NE(body.findNode(getStrikeNodeId(kind), nullptr, 0), nullptr) << kind;
    }
}

// The daily-life activities wait for their clips' ends (contact 999) to go on; a reach takes or
// puts its thing at contact 1. Every animation they play has such a clip.
TEST(SampleHumanoid, ActivityClipsAreThereAndTellTheirEnds)
{
    const SkeletonSource humanoid = loadHumanoid();
    const auto hasContact = [](const AnimationClip& clip, std::uint32_t code) {
        return std::any_of(clip.markers.begin(), clip.markers.end(),
                           [&](const auto& m) { return m.id == 2 && m.parameter == code; });
    };
    std::vector<std::int32_t> played(gestureTable.begin(), gestureTable.end());
    // Chairs, beds, drinking, the anvil, books, begging, walls, prayer and the gestures of the
    // listener, random-gesture and loiter leaves.
    played.insert(played.end(), {336, 338, 605, 470, 471, 472, 473, 474, 475, 426, 427, 428, 438, 439, 440, 442, 443,
                                 444, 449, 450, 451, 467, 468, 469, 476, 477, 478, 582, 583, 584, 506, 264, 271, 494,
                                 495, 496, 497, 498, 303, 294, 295, 296, 321, 314});
    const std::vector<std::int32_t> reaches = {508, 523, 517, 529, 520, 511, 514, 533, 549, 542, 555, 545, 536, 539,
                                               558, 573, 567, 579, 570, 561, 564};
    played.insert(played.end(), reaches.begin(), reaches.end());
    for (std::int32_t id : played) {
        const AnimationClip* clip = clipOf(humanoid, id);
        ASSERT_NE(clip, nullptr) << id;
        EXPECT_TRUE(hasContact(*clip, 999)) << id;
    }
    for (std::int32_t id : reaches)
        EXPECT_TRUE(hasContact(*clipOf(humanoid, id), 1)) << id;
    // The anvil's strikes sound the sound registered for their animation (event 0).
    for (std::int32_t id : {439, 440}) {
        const AnimationClip& strike = *clipOf(humanoid, id);
        EXPECT_TRUE(std::any_of(strike.markers.begin(), strike.markers.end(),
                                [](const auto& m) { return m.id == 3 && m.parameter == 0; }))
            << id;
    }
}

// The great spells' default cast clips (Summon Daemon 425, Earthquake 871, Inferno 1114) are
// there and mark the moment the spell leaves the hands, as the other cast clips do.
TEST(SampleHumanoid, TheGreatSpellsCastClipsMarkTheirRelease)
{
    const SkeletonSource humanoid = loadHumanoid();
    const AnimationClip* reference = clipOf(humanoid, 422);
    ASSERT_NE(reference, nullptr);
    for (std::int32_t id : {425, 871, 1114}) {
        const AnimationClip* clip = clipOf(humanoid, id);
        ASSERT_NE(clip, nullptr) << id;
        EXPECT_TRUE(std::any_of(clip->markers.begin(), clip->markers.end(), [&](const auto& m) {
            return m.id == reference->markers.front().id && m.parameter == reference->markers.front().parameter;
        })) << id;
    }
}

// The shrine's cleansing gesture (423) reports events 1 and 2 (the virtue leaving the hands, the
// shrine restored) in that order before its end; the kneeling (465), kneeling loop (464) and rising
// (466) clips and the standing idle (172) are there.
TEST(SampleHumanoid, TheCleansingGestureMarksEventsOneAndTwoBeforeItsEnd)
{
    const SkeletonSource humanoid = loadHumanoid();
    const AnimationClip* gesture = clipOf(humanoid, 423);
    ASSERT_NE(gesture, nullptr);
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
    for (const auto& m : gesture->markers)
        if (m.id == 4)
            events.emplace_back(m.parameter, m.time);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, 1u);
    EXPECT_EQ(events[1].first, 2u);
    EXPECT_LT(events[0].second, events[1].second);
    EXPECT_LT(events[1].second, gesture->lengthMs());
    for (std::int32_t id : {464, 465, 466, 172})
        EXPECT_NE(clipOf(humanoid, id), nullptr) << id;
}

// The walking clips loop over the cycle the movement controller's motion table gives them: from
// its start time, one period long, so the stride the table sets matches the legs.
// The travel clips that hold both channels (treading water in place, the four slides, the fall)
// are there and turn bones of the upper and the lower body alike: a half the clip holds but leaves
// alone would keep the walk's pose the clip blended out of.
TEST(SampleHumanoid, TheTreadSlideAndFallClipsTurnBothHalvesOfTheBody)
{
    const SkeletonSource humanoid = loadHumanoid();
    const std::set<std::string> upper = {"TORSO",      "NECK",          "HEAD",       "LEFT_SHOULDER",
                                         "LEFT_BICEP", "LEFT_FOREARM",  "LEFT_HAND",  "RIGHT_SHOULDER",
                                         "RIGHT_BICEP", "RIGHT_FOREARM", "RIGHT_HAND"};
    for (std::int32_t id : {196, 197, 198, 199, 200, 489}) {
        SCOPED_TRACE(id);
        std::uint32_t locks = 0;
        getAnimationFlags(id, locks);
        EXPECT_EQ(locks, lockUpperBody | lockLowerBody);
        const AnimationClip* clip = clipOf(humanoid, id);
        ASSERT_NE(clip, nullptr);
        bool turnsUpper = false;
        bool turnsLower = false;
        for (const AnimationTrack& track : clip->tracks)
            for (const SkeletonSource::Bone& bone : humanoid.bones)
                if (bone.number == track.id && !track.keys.empty())
                    (upper.count(bone.name) ? turnsUpper : turnsLower) = true;
        EXPECT_TRUE(turnsUpper);
        EXPECT_TRUE(turnsLower);
    }
}

TEST(SampleHumanoid, MovementCyclesFollowTheMotionTable)
{
    const SkeletonSource humanoid = loadHumanoid();
    const struct {
        std::int32_t id;
        std::int32_t start;  // ms into the clip
        std::int32_t period; // ms
    } cycles[] = {{174, 1500, 1033}, {173, 0, 733},    {179, 0, 500},
                  {177, 0, 1000},    {178, 0, 1000},   {188, 766, 1200}, {705, 1133, 1167},
                  {952, 0, 966},     {970, 0, 966},    {977, 0, 966},    {985, 0, 966}};
    for (const auto& c : cycles) {
        const AnimationClip* clip = clipOf(humanoid, c.id);
        ASSERT_NE(clip, nullptr) << c.id;
        const auto loop = std::find_if(clip->markers.begin(), clip->markers.end(), [](const auto& m) { return m.id == 1; });
        ASSERT_NE(loop, clip->markers.end()) << c.id;
        const std::int32_t loopStart = static_cast<std::int32_t>(loop->parameter) * 1000 / clip->words[3];
        EXPECT_NEAR(loopStart, c.start, 1) << c.id;
        EXPECT_NEAR(loop->time - loopStart, c.period, 2) << c.id;
    }
}

TEST(SampleHumanoid, WrittenClipsAnimateTheSkeleton)
{
    const SkeletonSource humanoid = loadHumanoid();
    testsupport::TempDir game;
    std::filesystem::create_directories(game.file("static"));
    std::string failed;
    ASSERT_TRUE(humanoid.writeAnimations(game.path(), failed)) << failed;
    EXPECT_FALSE(std::filesystem::exists(game.file("static/anim.flx.tmp")));

    std::string names;
    for (const SkeletonSource::Bone& bone : humanoid.bones)
        names += std::to_string(bone.number) + " " + bone.name + "\n";
    RegistryManager registry;
    registry.loadText(names);
    AnimFileManager files(game.file("static/anim.flx"), false);
    initProcessTable();
    setProcessRegistrationEnabled(false);

    Element body;
    ASSERT_TRUE(testsupport::addSkeletonNodes(humanoid, body, failed)) << failed;
    QOAnimCon* controller = createAnimController(body);
    controller->setApplyTransforms();
    AnimRequest walk;
    walk.animationId = 174;
    ASSERT_TRUE(controller->playAnimation(walk));
    controller->update(1);
    body.update();
    // At the start of the walk the left thigh swings 25 degrees forward about x: the shin's joint
    // 22 below the hip moves forward and up.
    const SkeletonSource::Bone* shin = humanoid.findBone("LEFT_SHIN");
    const SkeletonSource::Bone* thigh = humanoid.findBone("LEFT_THIGH");
    ASSERT_TRUE(shin && thigh);
    const Vector3 hip = body.findNode(thigh->number, nullptr, 0)->worldPosition;
    const Vector3 knee = body.findNode(shin->number, nullptr, 0)->worldPosition;
    const float angle = 25.0f * 0.017453292f;
    EXPECT_NEAR(knee.y - hip.y, 22.0f * std::sin(angle), 0.2f);
    EXPECT_NEAR(hip.z - knee.z, 22.0f * std::cos(angle), 0.2f);
    // The gesture table's highest numbers are entries of the archive too, and play.
    for (std::int32_t id : {1084, 1112, 1113, 1117}) {
        ASSERT_NE(files.loadClip(id), nullptr) << id;
        AnimRequest gesture;
        gesture.animationId = id;
        EXPECT_TRUE(controller->playAnimation(gesture)) << id;
    }
    deleteAnimController(body);
    setProcessRegistrationEnabled(true);
}

TEST(SampleHumanoid, BrokenSourcesNameTheirEntry)
{
    const struct {
        const char* source;
        const char* named;
    } cases[] = {
        {R"({"bones": [], "clips": []})", "bones"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "B", "offset": [0, 0, 0]}], "clips": []})", "bones[0].parent"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0]}], "clips": []})", "bones[0].offset"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}],
             "clips": [{"id": 5, "name": "c", "frames": 30, "rate": 30, "tracks": [{"bone": "B", "axis": "x", "angles": [0]}]}]})",
         "clips[0].tracks[0].bone"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}],
             "clips": [{"id": 5, "name": "c", "frames": 30, "rate": 0, "tracks": []}]})", "clips[0].rate"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}],
             "clips": [{"id": 5, "name": "c", "frames": 30, "rate": 30, "tracks": [],
                        "markers": [{"time": 2000, "id": 4, "value": 0}]}]})", "clips[0].markers[0]"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}],
             "clips": [{"id": 5000, "name": "c", "frames": 30, "rate": 30, "tracks": []}]})", "clips[0].id"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}], "rootBone": "B", "clips": []})",
         "rootBone"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}], "appearances": [1, "x"],
             "clips": []})", "appearances[1]"},
        {R"({"bones": [{"name": "A", "number": 1, "parent": "", "offset": [0, 0, 0]}],
             "clips": [{"id": 5, "name": "c", "frames": 30, "rate": 30, "tracks": [], "root": [[0, 0, 0]]}]})",
         "clips[0].root"},
    };
    for (const auto& c : cases) {
        SkeletonSource humanoid;
        std::string error;
        EXPECT_FALSE(humanoid.parse(c.source, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_TRUE(humanoid.clips.empty());
    }
}

} // namespace
