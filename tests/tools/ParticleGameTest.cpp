// Particles in the game on the sample world's map 14: a script starts a fire at the player
// character, whose flames (drawn from the sample flame type) change between two screenshots half a
// second of game time apart and whose light reaches the items around it; then a lightning bolt
// whose flickering light shines near the character. A map change made with its effects ends in
// the arrival's glow, flash and falling motes at the character. The stars of a head swirl are
// particles, not people: their item types lie among the NPC numbers of records the world leaves
// unused, and they get no combatant.

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/ScriptTargets.h"
#include "shell/ScriptedInput.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "usecode/MapChanger.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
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

// A live particle with a light whose next update ends it, or null.
const PoofEmitter* lightInItsLastTick()
{
    for (int i = 0; i < Poof::TableSize; ++i)
        if (const PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->light && e->age >= e->lifetime)
            return e;
    return nullptr;
}

bool lightOfLiveParticle(const LightSource* light)
{
    for (int i = 0; i < Poof::TableSize; ++i)
        if (const PoofEmitter* e = Poof::tableSlot(i); e && e->active && e->light == light)
            return true;
    return false;
}

// While a book is open its still scene's light manager is the current one, and the world stands
// still but for the step in which the book opens. A bolt's light that ends in that step must leave
// the world's manager it was handed to, which lights and draws the world again once the book is
// closed. Every frame takes 100 ms, so every step ages the particles by one tick: the journal key
// goes in as the light has its last tick to run.
TEST_F(ParticleGame, ALightEndingAsTheJournalOpensLeavesTheWorldsLights)
{
    std::string error;
    ASSERT_TRUE(testsupport::stageBookGame(game_, error)) << error;
    const testsupport::LongFrames frames("100");
    // The journal (946) in the backpack makes the journal key work.
    useScript("0 give 946\n"
              "0 effect 3 0\n"
              "0 seen book: open 0 mode 0\n" +
              testsupport::keyPress(0x1B, 0x01) + "0 wait book: closed\n");
    const LightSource* light = nullptr;
    const LightManager* worldLights = nullptr;
    bool opened = false, closed = false, shiningAtOpen = false, goneAtClose = false, keptByTheWorld = true;
    int framesDrawn = -1;
    const LogSink previous = setLogSink([&](const char* text) {
        const std::string_view line(text);
        if (line.starts_with("book: open 0 mode 0")) {
            opened = true;
            shiningAtOpen = light && lightOfLiveParticle(light);
        } else if (line.starts_with("book: closed")) {
            closed = true;
            goneAtClose = light && !lightOfLiveParticle(light);
        }
    });
    testsupport::runGameFrames([&](int) {
        if (!light) {
            if (const PoofEmitter* last = lightInItsLastTick()) {
                light = last->light;
                worldLights = lightManager;
                const ScriptedInput::Targets game = ScriptTargets::game();
                game.post(win::WM_KEYDOWN, 0x4A, 0x00240001);
                game.post(win::WM_KEYUP, 0x4A, 0xC0240001);
            }
            return true;
        }
        if (!closed)
            return true;
        if (framesDrawn < 0)
            keptByTheWorld = worldLights->contains(light);
        return ++framesDrawn < 10;
    }, 3000);
    setLogSink(previous);
    ASSERT_NE(light, nullptr) << "no light in its last tick";
    ASSERT_TRUE(opened && closed) << "the journal did not open and close";
    ASSERT_TRUE(shiningAtOpen && goneAtClose) << "the light did not end while the journal was open";
    EXPECT_FALSE(keptByTheWorld) << "the world's manager kept the freed light";
    EXPECT_EQ(framesDrawn, 10) << "the world was not drawn again";
}

// A map change made with its effects (a trigger's change with flag 0x100) ends in the arrival at
// the player character: its model glows cyan, colour factors (1, 6, 6) fading to plain over 30
// ticks, a white flash of radius 800 lights it from half its height, and motes fall around it.
TEST_F(ParticleGame, AMapChangeWithEffectsEndsInTheArrivalsGlowFlashAndFallingMotes)
{
    constexpr int waystoneType = 2098;
    constexpr int moteType = 4383;
    constexpr std::uint8_t white[3] = {255, 255, 255};
    enum { Start, Travelling, Arrived } phase = Start;
    int changer = -1;
    bool glowSeen = false;
    float strongestTint = 0.0f;
    Vector3 lastTint;
    bool flashAtHalfHeight = false, motesFalling = false;
    testsupport::runGameFrames(
        [&](int frame) {
            if (!ScriptTargets::playerInWorld())
                return frame < 3000;
            Item* avatar = gameApp->getAvatar();
            switch (phase) {
            case Start: {
                ItemSearch cursor;
                Item* arrival = findItemWithTag(cursor, 14, 7003, MapChanger::markerType);
                Item* stone = findItemWithTag(cursor, 14, 7000, waystoneType);
                if (!arrival || !stone)
                    return false;
                changer = (new MapChanger(14, arrival, 0x100, stone))->getPid();
                phase = Travelling;
                return true;
            }
            case Travelling:
                if (const Process* running = getProcess(changer);
                    gameApp->inMapChange || (running && !running->hasFlag(Process::FlagTerminated)))
                    return frame < 3000;
                phase = Arrived;
                [[fallthrough]];
            default: {
                const Element* model = avatar->getElement();
                if (!model)
                    return frame < 3000;
                const Vector3 tint(model->colour[0], model->colour[1], model->colour[2]);
                strongestTint = std::max(strongestTint, tint.y);
                lastTint = tint;
                const Vector3 feet = Vector3::fromPosition(avatar->getWorldPosition());
                const float height = (model->maximum.z - model->minimum.z) * model->getScale().z;
                for (const LightListEntry& entry : lightManager->pointList()) {
                    const LightSource& light = *entry.light;
                    const Vector3 off = light.getPosition() - feet;
                    if (std::equal(std::begin(white), std::end(white), light.getBaseColour()) &&
                        light.getRadius() == 800.0f && off.lengthXY() < 30.0f &&
                        std::fabs(off.z - height * 0.5f) < 30.0f)
                        flashAtHalfHeight = true;
                }
                bool glowing = false;
                for (int i = 0; i < Poof::TableSize; ++i) {
                    const PoofEmitter* e = Poof::tableSlot(i);
                    if (!e || !e->active)
                        continue;
                    if (e->itemType == moteType && e->velocity == Vector3(0, 0, -3) &&
                        (e->position - feet).lengthXY() < 40.0f)
                        motesFalling = true;
                    glowing = glowing || e->item.get() == avatar;
                }
                glowSeen = glowSeen || glowing;
                // Until the glow, a particle on the player character's own item, has ended.
                return (glowing || !glowSeen) && frame < 6000;
            }
            }
        },
        6000);
    ASSERT_EQ(phase, Arrived) << "the map change did not end";
    ASSERT_TRUE(glowSeen) << "no particle on the player character's item after the change";
    EXPECT_GT(strongestTint, 5.0f) << "the arrival's cyan glow";
    EXPECT_EQ(lastTint, Vector3(1, 1, 1)) << "the glow did not fade back to plain";
    EXPECT_TRUE(flashAtHalfHeight) << "no white flash at half the player character's height";
    EXPECT_TRUE(motesFalling) << "no motes falling around the player character";
}

// World effect 31 swirls stars (item types 327 to 329) round the player character's head; each
// star enters the fast area, and none is bound as the body of the unused NPC record of its number.
TEST_F(ParticleGame, AHeadSwirlsStarsGetNoCombatant)
{
    startAtNewGamePlace(1500);
    useScript("0 effect 31 0\n");
    constexpr int starTypes[] = {327, 328, 329};
    int framesWithStars = 0;
    std::vector<int> combatants;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            const WorldPoint at = gameApp->getAvatar()->getWorldPosition();
            bool stars = false;
            for (int type : starTypes) {
                ItemSearch cursor;
                stars = stars || cursor.startForType(at, 1024, type, ItemSearch::exactType) != nullptr;
                if (combatSystem && combatSystem->getCombatant(type))
                    combatants.push_back(type);
            }
            framesWithStars += stars ? 1 : 0;
            return framesWithStars < 60;
        },
        3000);
    EXPECT_EQ(framesWithStars, 60) << "no stars swirled round the player character's head";
    EXPECT_TRUE(combatants.empty()) << "a star was bound as NPC " << combatants.front();
}

} // namespace
