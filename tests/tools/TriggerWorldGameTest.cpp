// Trigger scripts and effects acting on the sample world: using the starter post on map 14 sends the travel
// crate along its path eggs, fades the glass lamp out until it is concealed, spawns a copy of it
// from its egg later and lights the post. The script waits for the game's log; its one pause, two
// seconds of script time for the hint marker to shrink, stretches with a slow machine.

#include "core/CrashBox.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "ui/InterfaceBar.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "usecode/TriggerActions.h"
#include "usecode/TriggerEffects.h"
#include "usecode/TriggerRun.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The mean colour sum over the rectangle.
double brightness(const Picture& picture, int x0, int x1, int y0, int y1)
{
    double total = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = picture.at(x, y);
            total += c[0] + c[1] + c[2];
        }
    return total / ((x1 - x0) * (y1 - y0));
}

// The mean column of the wooden pixels (red over green over blue) right of the post, where the
// travel crate is the only wooden thing; -1 when there are none.
double crateColumn(const Picture& picture)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 390; x < picture.width; ++x) {
            const auto c = picture.at(x, y);
            if (c[0] > c[1] && c[1] > c[2] && c[0] - c[2] > 50) {
                sum += x;
                ++n;
            }
        }
    return n > 0 ? sum / n : -1.0;
}

// The view faces the post from the south with the glass lamp's pole left of it and the crate's
// path eggs right of it; a click at the screen centre uses the post. The screenshots: two alike
// before the click (once the hint marker over the idol, which stands before the lamp, has shrunk
// away), the crate at its second path egg with the post lit, at its third with the lamp half
// faded, and the lamp concealed.
TEST(TriggerWorldGame, AClickOnTheStarterPostMovesTheCrateFadesAndSpawnsTheLampAndLightsThePost)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string script = "0 view 5900 10300 0 -15\n"
                               "0 screenshot\n"
                               "0 wait Screenshot q7-0\n"
                               "2000 screenshot\n"
                               "2000 wait Screenshot q7-1\n"
                               "2000 screenshot\n"
                               "2000 wait Screenshot q7-2\n"
                               "2000 WM_MOUSEMOVE 0 0x00F00140\n"
                               "2000 WM_LBUTTONDOWN 1 0x00F00140\n"
                               "2000 WM_LBUTTONUP 0 0x00F00140\n"
                               "2000 wait flag: 501 0 -> 1\n"
                               "2000 seen flag: 502 0 -> 1\n"
                               "2000 screenshot\n"
                               "2000 wait Screenshot q7-3\n"
                               "2000 seen flag: 503 0 -> 1\n"
                               "2000 screenshot\n"
                               "2000 wait Screenshot q7-4\n"
                               "2000 seen trigger: 6422 concealed\n"
                               "2000 screenshot\n"
                               "2000 wait Screenshot q7-5\n"
                               "2000 seen trigger: 6422 spawned\n"
                               "2000 quit\n";
    std::string log;
    // The pictures are taken in the afternoon light.
    const std::string options = "[Game]\r\n" + testsupport::newGamePlaceAt(game, 1500);
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), script, log), 0) << log;
    EXPECT_NE(log.find("trigger: 6422 spawned"), std::string::npos) << log;

    Picture before, still, second, third, concealed;
    ASSERT_TRUE(before.read(game.file("q7-1.tga"))) << log;
    ASSERT_TRUE(still.read(game.file("q7-2.tga"))) << log;
    ASSERT_TRUE(second.read(game.file("q7-3.tga"))) << log;
    ASSERT_TRUE(third.read(game.file("q7-4.tga"))) << log;
    ASSERT_TRUE(concealed.read(game.file("q7-5.tga"))) << log;
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    // Nothing moves the scene before the post is used.
    EXPECT_LT(changedShare(before, still), 0.02);
    // The light of effect 5 brightens the post's board above the screen centre.
    EXPECT_GT(brightness(second, 280, 360, 100, 140), brightness(before, 280, 360, 100, 140) + 60.0);
    // The crate goes east to its second egg (half out of the view), then west to its third.
    const double start = crateColumn(before), atSecond = crateColumn(second), atThird = crateColumn(third);
    ASSERT_GT(start, 0.0);
    EXPECT_GT(atSecond, start + 60.0);
    EXPECT_LT(atThird, atSecond - 15.0);
    // The lamp's pole fades toward the grass behind it: part way at the third egg (1.9 s of its 4 s
    // fade; the shot lands a few frames later on a busy machine), gone once concealed.
    const double pole = brightness(before, 181, 194, 20, 180);
    const double gone = brightness(concealed, 181, 194, 20, 180);
    const double part = brightness(third, 181, 194, 20, 180);
    EXPECT_GT(gone, pole + 150.0);
    EXPECT_GT(part, pole + 0.1 * (gone - pole));
    EXPECT_LT(part, pole + 0.9 * (gone - pole));
}

// The ember post's script sends fire to the dark torch beside it, whose lighting runs the torch's
// own script in the middle of the post's; the post's script then goes on with its next command.
TEST(TriggerWorldGame, AScriptGoesOnAfterTheTorchItLitRanItsOwnScript)
{
    testsupport::TempDir game, lockFolder;
    std::string error, output;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    constexpr int emberPostMarker = 8690;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, emberPostMarker, output), 0) << output;
    const std::string script = "0 use 6492\n"
                               "0 wait flag: 496 0 -> 1\n"
                               "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    EXPECT_NE(log.find("light: 575 lit"), std::string::npos) << log;
    EXPECT_NE(log.find("flag: 495 0 -> 1"), std::string::npos) << "the post's script ended with the torch's\n" << log;
}

} // namespace

namespace {

class TriggerEffectsGame : public SampleGame {
protected:
    // Gives the player character jugs and a cup through the script, then runs the step once on it.
    void withGivenBelongings(const std::function<void(Item*)>& step)
    {
        useScript("0 give 2060 3\n"
                  "0 give 2063\n"
                  "0 flag 708 1\n");
        testsupport::runGameFrames([&](int) {
            if (GlobalFlags::get(708) == 0)
                return true;
            Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
            if (avatar)
                step(avatar);
            else
                ADD_FAILURE() << "no player character";
            return false;
        }, 6000);
    }
};

int carried(Item* avatar)
{
    int n = 0;
    for (Item* content = avatar ? avatar->getFirstContent() : nullptr; content; content = content->getNextSibling())
        ++n;
    return n;
}

// The belongings effects on the player character: effect 12 hands everything to the companion, who
// stands in the sample world (Zuriv on her ship), and marks it kept for the avatar.
TEST_F(TriggerEffectsGame, EffectTwelveHandsTheBelongingsToTheCompanion)
{
    int before = -1, afterTaking = -1, kept = -1;
    std::uint8_t taken = 0;
    withGivenBelongings([&](Item* avatar) {
        before = carried(avatar);
        runTriggerEffect(12, nullptr);
        afterTaking = carried(avatar);
        taken = GlobalFlags::get(378);
        const NPCRecord* companion = getNpcRecord(9);
        kept = companion ? carried(companion->getItem()) : -1;
    });
    EXPECT_GE(before, 2);
    EXPECT_EQ(afterTaking, 0);
    EXPECT_EQ(taken, 1);
    EXPECT_GE(kept, before);
}

// Effect 14 takes everything the player character carries away.
TEST_F(TriggerEffectsGame, EffectFourteenTakesTheBelongings)
{
    int before = -1, afterClearing = -1;
    withGivenBelongings([&](Item* avatar) {
        before = carried(avatar);
        runTriggerEffect(14, nullptr);
        afterClearing = carried(avatar);
    });
    EXPECT_GE(before, 2);
    EXPECT_EQ(afterClearing, 0);
}

} // namespace

namespace {

// The belongings round trip with a companion (here a leather bag standing in for NPC 9's body):
// effect 12 gives the player character's things to it, marked as kept; effect 13 gives back the
// kept ones into the character's inventory and leaves the companion's own jug with it.
TEST_F(TriggerEffectsGame, EffectThirteenGivesBackWhatTheCompanionKeeps)
{
    int before = -1, afterTaking = -1, afterReturning = -1, leftWithCompanion = -1;
    std::uint8_t takenFlag = 0, returnedFlag = 1;
    withGivenBelongings([&](Item* avatar) {
        ItemHandle companion = createItemOfType(2342, avatar->getWorldPosition(), 0);
        ItemHandle ownJug = createItemOfType(2060, avatar->getWorldPosition(), 0);
        if (!companion.get() || !ownJug.get()) {
            ADD_FAILURE() << "no companion or jug made";
            return;
        }
        ownJug.putInto(companion, false);
        npcData->setLiveItem(9, companion.get());
        before = carried(avatar);
        runTriggerEffect(12, nullptr);
        afterTaking = carried(avatar);
        takenFlag = GlobalFlags::get(378);
        runTriggerEffect(13, nullptr);
        afterReturning = carried(avatar);
        returnedFlag = GlobalFlags::get(378);
        leftWithCompanion = carried(companion.get());
        npcData->setLiveItem(9, nullptr);
    });
    EXPECT_GE(before, 2);
    EXPECT_EQ(afterTaking, 0);
    EXPECT_EQ(takenFlag, 1);
    EXPECT_EQ(afterReturning, before);
    EXPECT_EQ(returnedFlag, 0);
    EXPECT_EQ(leftWithCompanion, 1) << "the companion's own jug left it, or a kept item stayed";
}

// Effect 13 with the bar's flashing and sounds off, as a cutscene leaves them, with and without the
// companion there: both are on afterwards and the bar plays its sound 8 once, the only bar sound.
TEST_F(TriggerEffectsGame, EffectThirteenTurnsTheBarsFlashingAndSoundsOnAndPlaysItsSound)
{
    static std::vector<std::string> sounds;
    ASSERT_TRUE(testsupport::makeSampleSounds(game_.path()));
    for (const bool companionThere : {true, false}) {
        SCOPED_TRACE(companionThere ? "with the companion" : "without the companion");
        bool flashing = false, sounding = false, ran = false;
        sounds.clear();
        withGivenBelongings([&](Item*) {
            GameViewGump* view = gameViewGump();
            InterfaceBar* bar = view ? view->interfaceBar : nullptr;
            if (!bar) {
                ADD_FAILURE() << "no bar";
                return;
            }
            Item* companion = npcData->liveItem(9);
            runTriggerEffect(12, nullptr);
            if (!companionThere)
                npcData->setLiveItem(9, nullptr);
            bar->setFlashEnabled(false);
            bar->setSoundsEnabled(false);
            const LogSink previous = setLogSink([](const char* text) {
                if (std::string_view(text).starts_with("hud: sound"))
                    sounds.emplace_back(text);
            });
            runTriggerEffect(13, nullptr);
            setLogSink(previous);
            npcData->setLiveItem(9, companion);
            flashing = bar->flashEnabled();
            sounding = bar->soundsEnabled();
            ran = true;
        });
        ASSERT_TRUE(ran);
        EXPECT_TRUE(flashing);
        EXPECT_TRUE(sounding);
        EXPECT_EQ(sounds.size(), 1u);
    }
}

} // namespace

namespace {

class TriggerTeleportGame : public SampleGame {};

// Action 28 on the player character (an NPC) moves it through its movement controller: it stands
// at the marker afterwards instead of its body staying behind where it stood.
TEST_F(TriggerTeleportGame, TeleportingAnNpcMovesItsBodyToTheMarker)
{
    constexpr int markerType = 1134;
    constexpr int markerTag = 9;
    int stage = 0;
    int since = 0;
    WorldPoint marker;
    const auto near = [&](const Vector3& at, float x, float y) { return std::abs(at.x - x) < 24.0f && std::abs(at.y - y) < 24.0f; };
    testsupport::runGameFrames([&](int) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        const QOMovementCon* body = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!ScriptTargets::playerInWorld() || !body)
            return true;
        switch (stage) {
        case 0: {
            ItemSearch cursor;
            Item* found = findItemWithTag(cursor, 14, markerTag, markerType);
            EXPECT_NE(found, nullptr);
            if (!found)
                return false;
            marker = found->getWorldPosition();
            const float position[3] = {static_cast<float>(marker.x), static_cast<float>(marker.y) - 300.0f,
                                       static_cast<float>(marker.z)};
            npcData->moveNpc(nullptr, 14, position);
            ++stage;
            return true;
        }
        case 1:
            if (!near(body->getPositionRef(), static_cast<float>(marker.x), static_cast<float>(marker.y) - 300.0f))
                return true;
            {
                TriggerRun run(*triggerSystem, *usecodeWorld());
                runEggAction(*triggerSystem, 28, markerTag << 4, avatar);
            }
            ++stage;
            return true;
        case 2:
            if (++since < 20)
                return true;
            EXPECT_TRUE(near(body->getPositionRef(), static_cast<float>(marker.x), static_cast<float>(marker.y)))
                << "the body stands at " << body->getPositionRef().x << ", " << body->getPositionRef().y;
            EXPECT_TRUE(near(Vector3::fromPosition(avatar->getWorldPosition()), static_cast<float>(marker.x),
                             static_cast<float>(marker.y)));
            ++stage;
            return false;
        default:
            return false;
        }
    }, 6000);
    EXPECT_EQ(stage, 3) << "the game stopped at stage " << stage;
}

} // namespace

namespace {

class TriggerScaleGame : public SampleGame {};

// Action 66 on the player character (an NPC) scales its model, keeps the scale to the nearest
// hundredth in properties 73 to 75 (0.46 as 46) and tells its movement controller, whose collision
// cylinder takes the new size.
TEST_F(TriggerScaleGame, ScalingAnNpcResizesItsCollisionCylinder)
{
    constexpr int operand = 46;
    float radiusBefore = 0.0f, heightBefore = 0.0f, radius = 0.0f, height = 0.0f, controllerScale = 0.0f;
    int stored[3] = {};
    bool ran = false;
    testsupport::runGameFrames([&](int) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* body = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!ScriptTargets::playerInWorld() || !body)
            return true;
        body->getCylinder(radiusBefore, heightBefore);
        {
            TriggerRun run(*triggerSystem, *usecodeWorld());
            runEggAction(*triggerSystem, 66, operand, avatar);
        }
        body->getCylinder(radius, height);
        controllerScale = body->getScale();
        for (int n = 0; n < 3; ++n)
            stored[n] = avatar->getProperty(73 + n);
        ran = true;
        return false;
    }, 6000);
    ASSERT_TRUE(ran);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(stored[n], operand) << "property " << 73 + n;
    EXPECT_FLOAT_EQ(controllerScale, operand * 0.01f);
    EXPECT_NEAR(radius, radiusBefore * operand * 0.01f, 0.01f);
    EXPECT_NEAR(height, heightBefore * operand * 0.01f, 0.01f);
}

} // namespace
