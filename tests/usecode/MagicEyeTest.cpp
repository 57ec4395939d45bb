// Magic eyes: what they see, their lids over game time, their triggers and commands, and their
// saved record.

#include "MechanismFixture.h"
#include "TriggerFixture.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"

#include "usecode/MagicEyeProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cmath>

namespace {

constexpr int eyeType = MagicEyeProcess::eyeType;
constexpr float pi = 3.14159265358979f;

class MagicEyeTest : public MechanismFixture {
protected:
    // An eye at the origin facing -y (heading 0).
    Item* eye(std::uint32_t flags = MagicEyeProcess::flagWatching)
    {
        return world.add(eyeType, {0, 0, 0}, 0x10 | flags);
    }
    // Gives null when the eye has no process, as the cast passes null through. Look it up again
    // after running frames, since a process may have ended meanwhile.
    MagicEyeProcess* process(const Item* watcher)
    {
        return dynamic_cast<MagicEyeProcess*>(findItemProcess(watcher, MagicEyeProcess::type));
    }
};

} // namespace

TEST_F(MagicEyeTest, SightDependsOnDistanceAngleHeightAndTranslucency)
{
    Item* watcher = eye();
    send(watcher, usecodeEvent::FastArea, nullptr, 1, 0);
    MagicEyeProcess* watching = process(watcher);
    ASSERT_NE(watching, nullptr);
    Item* target = world.add(3000, {0, 0, 0});
    struct Case {
        float distance;
        float degreesOff;
        int z;
        int translucency;
        bool seen;
    };
    // The pairs pin the limits from both sides. Nearer than 200 the eye sees a target 90 degrees
    // off but not 120; from 200 up to 499 it still sees one at 55 but not at 90; 500 is too far. A
    // height of 200 passes and 201 fails, a translucency of 139 passes and 140 fails.
    const Case cases[] = {
        {199, 90, 0, 0, true},   {200, 90, 0, 0, false}, {200, 55, 0, 0, true}, {499, 0, 0, 0, true},
        {500, 0, 0, 0, false},   {300, 0, 201, 0, false}, {300, 0, 200, 0, true}, {300, 0, 0, 140, false},
        {300, 0, 0, 139, true},  {100, 120, 0, 0, false},
    };
    for (const Case& c : cases) {
        const float a = c.degreesOff * pi / 180.0f;
        // Heading 0 faces -y, so the offset is (sin, -cos) times the distance: 200 units at 55
        // degrees become (164, -115). Rounding leaves that at 200.3 units, still on the far side
        // of the 200 limit.
        world.state(target).position = WorldPoint(static_cast<std::int32_t>(std::lround(std::sin(a) * c.distance)),
                                                  static_cast<std::int32_t>(std::lround(-std::cos(a) * c.distance)),
                                                  static_cast<std::int16_t>(c.z));
        world.setProperty(target, 32, c.translucency);
        EXPECT_EQ(watching->sees(watcher, target), c.seen)
            << c.distance << " units, " << c.degreesOff << " degrees, z " << c.z << ", level " << c.translucency;
    }
}

TEST_F(MagicEyeTest, TheEyeOpensOnSightAndClosesWhenItLosesTheTarget)
{
    world.step = 100;
    // Straight ahead at 150 units, well within sight, so the first frame already opens the eye.
    Item* hero = avatar({0, -150, 0});
    Item* watcher = eye();
    send(watcher, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(1);
    EXPECT_TRUE(watcher->flags() & MagicEyeProcess::flagOpen);
    // Value 0 is fired on opening and 1 on closing; the list keeps growing over the test.
    EXPECT_EQ(firedOn(watcher), (std::vector<int>{0}));
    EXPECT_EQ(process(watcher)->lidState(), MagicEyeProcess::Opening);
    frames(5);
    EXPECT_EQ(process(watcher)->lidState(), MagicEyeProcess::Still) << "lids move for 500 ms";

    // Both behind the eye and beyond 500 units, so sight is lost on either count.
    world.state(hero).position = WorldPoint(0, 2000, 0);
    frames(3);
    EXPECT_FALSE(watcher->flags() & MagicEyeProcess::flagOpen);
    EXPECT_EQ(firedOn(watcher), (std::vector<int>{0, 1}));

    // A stop command closes the eye for good: it stays unwatched on entering again.
    send(watcher, usecodeEvent::Trigger, nullptr, 0, 0);
    // Ten frames are 1000 ms, enough for the lids to finish closing before the process ends.
    frames(10);
    EXPECT_EQ(process(watcher), nullptr);
    EXPECT_FALSE(watcher->flags() & MagicEyeProcess::flagWatching);
    send(watcher, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(process(watcher), nullptr);
}

TEST_F(MagicEyeTest, AStopDuringAnOpeningClosesAtOnceAndCommandsOpenAnIdleEye)
{
    world.step = 100;
    Item* watcher = eye(0);
    send(watcher, usecodeEvent::Trigger, nullptr, 0x3000, 0); // open and end
    MagicEyeProcess* opening = process(watcher);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->lidState(), MagicEyeProcess::Opening);
    // Only 200 of the 500 ms have passed, so the stop arrives in the middle of the opening.
    frames(2);
    send(watcher, usecodeEvent::Trigger, nullptr, 0, 0);
    frames(1);
    EXPECT_EQ(opening->lidState(), MagicEyeProcess::Closing);
    EXPECT_FALSE(watcher->flags() & MagicEyeProcess::flagOpen);
    // Six frames outlast a full lid movement. The pointer in opening must not be used after this,
    // as its process has ended, hence the fresh lookup.
    frames(6);
    EXPECT_EQ(process(watcher), nullptr);
    EXPECT_TRUE(firedOn(watcher).empty()) << "commanded lids fire nothing";

    // Glow on and off through the flag.
    send(watcher, usecodeEvent::Trigger, nullptr, 0x6000, 0);
    EXPECT_TRUE(watcher->flags() & MagicEyeProcess::flagGlowing);
    send(watcher, usecodeEvent::Trigger, nullptr, 0x5000, 0);
    EXPECT_FALSE(watcher->flags() & MagicEyeProcess::flagGlowing);
}

TEST_F(MagicEyeTest, ATaggedTargetIsSoughtWithin1408UnitsAndAHeightOf512LeavingDormantItemsOut)
{
    Item* watcher = eye(0);
    Item* tagged = world.add(3000, {0, -300, 0});
    tagged->setTag(42);
    // The low part of the value carries the tag and 0x2000 the command, together 0x202A.
    send(watcher, usecodeEvent::Trigger, nullptr, 0x2000 | 42, 0);
    MagicEyeProcess* watching = process(watcher);
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(world.tagSearches, std::vector<std::string>{"tag 42 1408 512 1"});
    // No frame has run, so the target was found while the command was being handled.
    EXPECT_EQ(watching->target().get(), tagged);
}

TEST_F(MagicEyeTest, ASavedEyeWatchesOnAfterLoading)
{
    world.step = 100;
    Item* hero = avatar({0, -150, 0});
    Item* watcher = eye();
    send(watcher, usecodeEvent::FastArea, nullptr, 1, 0);
    // Saves at 200 ms, with the lids still moving, so the record holds an unfinished opening.
    frames(2);
    const auto bytes = testsupport::savedProcess(*process(watcher));
    const ItemHandle keep[] = {ItemHandle(watcher), ItemHandle(hero)};
    // The original has to go before the copy is loaded, or two processes would drive the same eye
    // and fire twice.
    killAllProcesses();
    MagicEyeProcess* loaded = restored<MagicEyeProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->target().get(), hero);
    // Compared before running any frame, since time passing would change the saved state.
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    world.state(hero).position = WorldPoint(0, 2000, 0);
    // Covers the 300 ms left of the opening and the 500 ms of closing. The 0 fired before saving
    // must not come again.
    frames(12);
    EXPECT_EQ(firedOn(watcher), (std::vector<int>{0, 1}));
}

TEST_F(MagicEyeTest, ThePupilAimsHalfwayUpAnNpcsModel)
{
    RegistryManager names;
    names.loadText("61 Sect_1\r\n62 Sect_2\r\n");
    // The global points at a local, so it is cleared again below, before names goes out of scope.
    registryManager = &names;
    world.step = 100;
    Item* watcher = eye();
    const auto eyeModel = TriggerFixture::modelWithNodes({61, 62});
    world.elements[watcher] = eyeModel.get();
    // An NPC 300 units ahead, its feet level with the eye and its model 200 units tall.
    Item* hero = avatar({0, -300, 0});
    Element heroModel;
    heroModel.cylinderHeight = 200.0f;
    world.elements[hero] = &heroModel;
    send(watcher, usecodeEvent::FastArea, nullptr, 1, 0);
    frames(1);
    registryManager = nullptr;

    // Compares the parts one by one, so the signs must match too: a quaternion and its negative
    // are the same turn but would fail here.
    const auto near = [](const Quaternion& a, const Quaternion& b) {
        return std::abs(a.w - b.w) < 1e-4f && std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f
            && std::abs(a.z - b.z) < 1e-4f;
    };
    // Half of the 200 unit model is 100 up at 300 ahead: 1.2490 - 1.5708 gives -0.3217 radians,
    // about 18 degrees. Aiming at the feet would give a pitch of 0.
    const float pitch = -std::atan2(-300.0f, 100.0f) - pi / 2.0f;
    EXPECT_TRUE(near(eyeModel->findNode(61, nullptr, 0)->getOrientation(), Quaternion::fromEuler(pitch, 0.0f, 0.0f)))
        << "the pupil looks up at the middle of the model, not at its feet";
    // Sect_2 keeps its default orientation, so aiming turns Sect_1 alone.
    EXPECT_TRUE(near(eyeModel->findNode(62, nullptr, 0)->getOrientation(), Quaternion()));
    // The world holds plain pointers to the two local models, which are destroyed before the
    // fixture is.
    world.elements.clear();
}
