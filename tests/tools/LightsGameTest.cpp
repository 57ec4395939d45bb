// The lights in the running game: at night, using the dark lamp by the plastered wall lights it and
// the wall beside it grows brighter on screen; using it again darkens it; a game saved from the
// journal with the lamp lit comes back with the wall lit; a torch doused while it flares stays dark.

#include <gtest/gtest.h>

#include <string>

#include "npc/NPCDataManager.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "usecode/ItemLights.h"
#include "usecode/LightSources.h"
#include "usecode/Torch.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"

namespace {

constexpr int lampMarker = 8145;

// The mean of the red, green and blue of the wall's patch left of the player character.
double wallBrightness(const Picture& p)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 60; y < 190; ++y)
        for (int x = 110; x < 200; ++x) {
            const auto c = p.at(x * p.width / 640, y * p.height / 480);
            sum += c[0] + c[1] + c[2];
            ++n;
        }
    return sum / (3.0 * n);
}

// The game with the book pages' art, at 22:00 by the lamp corner's start marker; false with the
// reason.
bool stageAtTheLampAtNight(const testsupport::TempDir& game, const testsupport::TempDir& lockFolder, std::string& error)
{
    if (!testsupport::stageBookGame(game, error))
        return false;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    return testsupport::makeStartSlotAt(game, 2200, 3, 14, lampMarker, error, "[Game]\r\nGame Rasterizer=2\r\n") == 0;
}

} // namespace

TEST(LightsGame, UsingTheDarkLampLightsTheWallAndUsingItAgainDarkensIt)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(stageAtTheLampAtNight(game, lockFolder, error)) << error;

    const std::string view = "0 view 7540 11400 0 -15\n0 screenshot\n";
    const std::string script = view + "0 use 574\n0 wait light: 575 lit\n" + view +
                               "0 use 575\n0 wait light: 574 doused\n" + view + "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    ASSERT_NE(log.find("light: 575 lit"), std::string::npos) << log;

    double brightness[3] = {};
    for (int shot = 0; shot < 3; ++shot) {
        Picture picture;
        ASSERT_TRUE(picture.read(game.file("q7-" + std::to_string(shot) + ".tga"))) << "screenshot " << shot << "\n"
                                                                                  << log;
        brightness[shot] = wallBrightness(picture);
    }
    EXPECT_GT(brightness[1], brightness[0] * 1.5 + 10.0) << "the lit lamp did not brighten the wall";
    EXPECT_LT(brightness[2], brightness[1] * 0.7) << "the doused lamp left the wall bright";
}

// At night by the lit lamp, a game saved from the journal (its still scene lit by the book's own
// lamp) and started again: the wall is lit as it was when the game was saved.
TEST(LightsGame, AGameSavedFromTheJournalComesBackWithTheWorldsLights)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(stageAtTheLampAtNight(game, lockFolder, error)) << error;

    const std::string view = "0 view 7540 11400 0 -15\n0 screenshot\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 give 946\n0 use 574\n0 wait light: 575 lit\n" + view +
                                           "0 wait Screenshot q7-0\n" + testsupport::ctrlKeyPress('S', 0x1F) +
                                           "0 wait book: section 6 spread 0\n" + testsupport::typedLine("lamp") +
                                           "0 wait book: closed\n0 quit\n",
                                       log),
              0)
        << log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, view + "0 wait Screenshot q7-1\n0 quit\n", log), 0) << log;

    Picture saved, loaded;
    ASSERT_TRUE(saved.read(game.file("q7-0.tga")) && loaded.read(game.file("q7-1.tga"))) << log;
    const double before = wallBrightness(saved);
    const double after = wallBrightness(loaded);
    EXPECT_NEAR(after, before, before * 0.2) << "the wall's lighting changed across the save";
}

class LightsInPlay : public SampleGame {};

// A wall torch made beside the player character is lit, flared and doused at once: when the flare's
// time is over the torch keeps no light.
TEST_F(LightsInPlay, ATorchDousedWhileItFlaresStaysDarkWhenTheFlareEnds)
{
    constexpr int wallTorch = 951;
    ItemHandle torch;
    int phase = 0;
    bool flareOver = false;
    bool litAfter = true;
    bool lightAfter = true;
    testsupport::runGameFrames([&](int frame) {
        GameUsecodeWorld& world = GameUsecodeWorld::instance();
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (!avatar || !world.isShown(avatar))
            return frame < 3000;
        switch (phase) {
        case 0: {
            const WorldPoint at = world.position(avatar);
            torch = createItemOfType(wallTorch, WorldPoint(at.x + 120, at.y, at.z), 0);
            phase = 1;
            return torch.get() != nullptr;
        }
        case 1:
            if (!world.isShown(torch.get()) || !findTorch(torch.get()))
                return true;
            sendUsecodeEvent(torch.get(), usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
            sendUsecodeEvent(torch.get(), usecodeEvent::Trigger, nullptr, lights::signal::Flare, 0);
            sendUsecodeEvent(torch.get(), usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
            phase = 2;
            return true;
        default: {
            const Torch* process = findTorch(torch.get());
            if (!process)
                return false;
            flareOver = !(process->flags() & Torch::flagFlaring);
            litAfter = (torch.get()->flags() & lights::flagLit) != 0;
            lightAfter = ItemLights::find(torch.get()) != nullptr;
            return !flareOver;
        }
        }
    }, 20000);
    ASSERT_TRUE(flareOver) << "the torch's flare did not end (phase " << phase << ")";
    EXPECT_FALSE(litAfter);
    EXPECT_FALSE(lightAfter) << "the doused torch shines again";
}
