// Particles in the game on the sample world's map 14: a script starts a fire at the player
// character, whose flames (drawn from the sample flame type) change between two screenshots half a
// second of game time apart and whose light reaches the items around it; then a lightning bolt
// whose flickering light shines near the character.

#include "core/CrashBox.h"
#include "effects/Poof.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/LightManager.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Flags the test sets for the script's waits.
constexpr int flamesBurning = 704;
constexpr int halfSecondLater = 705;
constexpr int boltWanted = 706;
constexpr int scriptDone = 707;

constexpr std::uint8_t fireLight[3] = {241, 166, 27};
constexpr std::uint8_t boltLight[3] = {206, 203, 222};

// A flame's orange over the sample world's grass, sand and the character's clothes.
bool flameColoured(const std::array<int, 3>& c)
{
    return c[0] > 150 && c[0] > c[1] + 30 && c[0] > c[2] + 90;
}

std::vector<bool> flamePixels(const Picture& picture)
{
    std::vector<bool> mask(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            mask[static_cast<std::size_t>(y) * picture.width + x] = flameColoured(picture.at(x, y));
    return mask;
}

int count(const std::vector<bool>& mask)
{
    int n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

class ParticleGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

TEST_F(ParticleGame, AFireFlickersAndLightsAroundThePlayerCharacterAndABoltStrikes)
{
    // The flames are told by their colour in the afternoon light.
    startAtNewGamePlace(1500);
    useScript("0 screenshot\n"
              "0 effect 6 0\n"
              "0 wait world effect 6 variant 0:\n"
              "0 wait flag: 704 0 -> 1\n"
              "0 screenshot\n"
              "0 wait flag: 705 0 -> 1\n"
              "0 screenshot\n"
              "0 wait flag: 706 0 -> 1\n"
              "0 effect 3 0\n"
              "0 wait world effect 3 variant 0:\n"
              "0 screenshot\n"
              "0 flag 707 1\n");
    std::mutex mutex;
    std::vector<std::string> lines;
    std::uint64_t gameMs = 0;           // game time of the frames run so far
    std::vector<std::uint64_t> shotAt;  // game time of each screenshot written
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
        if (std::string_view(text).starts_with("Screenshot q7-"))
            shotAt.push_back(gameMs);
    });
    const auto logged = [&](const std::string& start) {
        std::lock_guard lock(mutex);
        for (const std::string& line : lines)
            if (line.starts_with(start))
                return true;
        return false;
    };
    const auto shots = [&] {
        std::lock_guard lock(mutex);
        return shotAt;
    };

    std::uint64_t fireAt = 0;
    bool stepped = false;
    int particlesBurning = 0;
    bool lightReachesCharacter = false;
    float boltLightDistance = -1.0f; // the nearest bolt light seen, from the character
    testsupport::runGameFrames([&](int) {
        {
            std::lock_guard lock(mutex);
            gameMs += ::frameStep;
        }
        if (!ScriptTargets::playerInWorld())
            return true;
        Item* avatar = gameApp->getAvatar();
        if (!stepped && logged("world effect 6 variant 0:")) {
            // The fire burns where the character stood; a step aside keeps its legs out of the way.
            stepped = true;
            fireAt = gameMs;
            Vector3 to = Vector3::fromPosition(avatar->getWorldPosition());
            to.x += 120.0f;
            if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(avatar)))
                controller->teleport(to, controller->getYaw(), 0.0f, false);
            return true;
        }
        if (stepped && !GlobalFlags::get(flamesBurning) && gameMs >= fireAt + 1500) {
            particlesBurning = Poof::activeCount();
            const Vector3 character = Vector3::fromPosition(avatar->getWorldPosition());
            for (const LightListEntry& entry : lightManager->pointList()) {
                const LightSource& light = *entry.light;
                if (std::equal(std::begin(fireLight), std::end(fireLight), light.getBaseColour()) &&
                    (light.getPosition() - character).length() < light.getRadius())
                    lightReachesCharacter = true;
            }
            GlobalFlags::set(flamesBurning, 1);
        }
        if (logged("world effect 3 variant 0:")) {
            const Vector3 character = Vector3::fromPosition(avatar->getWorldPosition());
            for (const LightListEntry& entry : lightManager->pointList())
                if (std::equal(std::begin(boltLight), std::end(boltLight), entry.light->getBaseColour())) {
                    const float d = (entry.light->getPosition() - character).length();
                    if (boltLightDistance < 0.0f || d < boltLightDistance)
                        boltLightDistance = d;
                }
        }
        const std::vector<std::uint64_t> taken = shots();
        if (taken.size() == 2 && !GlobalFlags::get(halfSecondLater) && gameMs >= taken[1] + 500)
            GlobalFlags::set(halfSecondLater, 1);
        if (taken.size() == 3 && !GlobalFlags::get(boltWanted))
            GlobalFlags::set(boltWanted, 1);
        return !GlobalFlags::get(scriptDone);
    }, 20000);
    setLogSink(std::move(previous));
    std::string log = "\nthe log:\n";
    for (const std::string& line : lines)
        log += line;

    ASSERT_TRUE(logged("world effect 6 variant 0: ")) << log;
    ASSERT_TRUE(logged("world effect 3 variant 0: ")) << log;
    EXPECT_GT(particlesBurning, 10) << "flames keep rising from the fire" << log;
    EXPECT_TRUE(lightReachesCharacter) << "no fire light reaches the character" << log;
    // The bolt's light hangs halfway along it: near the character, not off towards the map's origin.
    EXPECT_GE(boltLightDistance, 0.0f) << "no bolt light" << log;
    EXPECT_LT(boltLightDistance, 1000.0f) << log;
    const std::vector<std::uint64_t> taken = shots();
    ASSERT_EQ(taken.size(), 4u) << log;
    EXPECT_GE(taken[2] - taken[1], 500u) << log;

    Picture before, first, second, bolt;
    ASSERT_TRUE(before.read(game_.file("q7-0.tga"))) << log;
    ASSERT_TRUE(first.read(game_.file("q7-1.tga"))) << log;
    ASSERT_TRUE(second.read(game_.file("q7-2.tga"))) << log;
    ASSERT_TRUE(bolt.read(game_.file("q7-3.tga"))) << log;
    const std::vector<bool> none = flamePixels(before), a = flamePixels(first), b = flamePixels(second);
    EXPECT_GT(count(a), count(none) + 20) << "no flames in the first shot";
    EXPECT_GT(count(b), count(none) + 20) << "no flames in the second shot";
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        changed += a[i] != b[i];
    EXPECT_GT(changed, 20) << "the flames stand still";
    int differ = 0;
    for (int y = 0; y < bolt.height; ++y)
        for (int x = 0; x < bolt.width; ++x)
            differ += bolt.at(x, y) != second.at(x, y);
    EXPECT_GT(differ, 0) << "the bolt's shot is the fire's";
}

} // namespace
