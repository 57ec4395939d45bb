// Earthquake, Lightning Storm, Inferno and Acid Rain from the cast to their end, distanceFromItem,
// and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellAcidRain.h"
#include "magic/spells/SpellEarthquake.h"
#include "magic/spells/SpellInferno.h"
#include "magic/spells/SpellLightningStorm.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemDistance.h"

#include <algorithm>
#include <string>
#include <vector>

namespace stormspellstest {

// The lambdas the fixture installs capture nothing, so what they read and write has to live at
// namespace scope. A test fills targetList before it casts and reads logged and shakes afterwards.
// The fixture's constructor empties all three, so nothing carries over from one test to the next.
std::vector<Item*> targetList;
std::vector<std::string> logged;
std::vector<std::pair<float, int>> shakes;

// A search by rfind that may start only at 0 is a starts-with test. "magic: quake strikes"
// therefore counts both the lines that go on with "NPC 40" and those that go on with "nobody",
// while the longer prefix picks out one kind.
int countLogged(const std::string& prefix)
{
    return static_cast<int>(std::count_if(logged.begin(), logged.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The acid bursts (effect 36, variant 5) started on the victim: one for each burn.
int acidBursts(const Item* victim)
{
    // Whole strings are compared, so an effect on another victim, or one with a further field at
    // its end, is not counted.
    const std::string burst = "36 5 0 " + std::to_string(victim->type());
    return static_cast<int>(std::count(SpellClassWorld::effects.begin(), SpellClassWorld::effects.end(), burst));
}

// Puts the great spells' services and the log under the test's control and gives both back at the
// end. Tests drive the spells by hand through frames(), and end an effect by destroying its item.
class StormSpellsTest : public SpellClassWorld {
protected:
    StormSpellsTest()
    {
        targetList.clear();
        logged.clear();
        shakes.clear();
        setLogSink([](const char* text) { logged.emplace_back(text); });
        GreatSpellServices services;
        // Hands out targetList in its own order, whoever the caster is, and stops writing at
        // capacity. The return value is the number written, not the length of the list.
        services.collectTargets = [](Item*, Item** out, int capacity) {
            int n = 0;
            for (Item* item : targetList)
                if (n < capacity)
                    out[n++] = item;
            return n;
        };
        services.shakeCamera = [](float ms, std::int32_t strength) { shakes.emplace_back(ms, strength); };
        GreatSpellServices::install(services);
        // Entry 0 is the avatar's, and the avatar is the caster of every spell in these tests.
        npcTable[0].mana = 255;
    }
    ~StormSpellsTest() override
    {
        // Processes go first, so that a spell still running is ended while the test's services and
        // log sink are in place.
        killAllProcesses();
        GreatSpellServices::install(GreatSpellServices::defaults());
        setLogSink({});
    }
    void frames(int count, std::uint32_t ms)
    {
        // The step stays set after the call, so a later bare runProcesses() advances by the same
        // time. With 0 the processes run but no game time passes.
        world.step = ms;
        for (int i = 0; i < count; ++i)
            runProcesses();
    }
    // An NPC of a new number at the point, alive.
    Item* npcAt(WorldPoint at)
    {
        // The type is also the index into npcTable, so a fresh number gives each NPC a record of
        // its own and lets effect and log strings name it without confusion.
        const int type = nextNpc++;
        npcTable[type].hitPoints = 50;
        return world.add(type, at);
    }
    int nextNpc = 40;
};

TEST_F(StormSpellsTest, DistanceFromItemWorksOnWholeUnits)
{
    Item* item = world.add(PlainType, {0, 0, 0});
    EXPECT_EQ(distanceFromItem(item, Vector3(10.9f, 0, 0)), 10.0f);
    // Each offset is cut toward zero before the distance is taken: (-3.5, 4.9) becomes (-3, 4),
    // and 9 + 16 = 25 gives 5. Cutting only the result would give 6, as the exact distance is
    // about 6.02.
    EXPECT_EQ(distanceFromItem(item, Vector3(-3.5f, 4.9f, 0)), 5.0f);
}

TEST_F(StormSpellsTest, EarthquakeStrikesOneToFourSecondsApartInGameTimeAndNotWhileTimeIsStopped)
{
    Item* victim = npcAt({300, 0, 0});
    targetList = {victim};
    Spell* quake = magic.castSpell(avatar, SpellEarthquake::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(quake, nullptr);
    const int pid = quake->getPid();
    frames(1, 16);
    EXPECT_EQ(effects, std::vector<std::string>{"33 2 0 none 150"});
    EXPECT_EQ(shakes, (std::vector<std::pair<float, int>>{{20000.0f, 40}}));
    // The wait for the first strike is already drawn when the effect starts, from 1000 up to but
    // not including 4000 ms.
    const int first = static_cast<SpellEarthquake*>(quake)->getNextQuake();
    EXPECT_GE(first, 1000);
    EXPECT_LT(first, 4000);

    // Fifty frames of 0 ms must neither advance the spell nor strike. The upkeep still reads 0
    // here, so the 16 ms frame that started the effect is not counted either, and the loop below
    // starts from zero.
    frames(50, 0);
    EXPECT_EQ(quake->getUpkeepMs(), 0u) << "time stopped: no advance";
    EXPECT_EQ(countLogged("magic: quake strikes"), 0);

    // Notes the game time of each frame in which the count of strikes grew. Times are multiples of
    // 100, so a wait of 3950 ms would first be seen as over at 4000; hence the upper bound on the
    // gaps includes 4000.
    std::vector<int> strikes;
    for (int ms = 100; ms <= 20000; ms += 100) {
        const int before = countLogged("magic: quake strikes");
        frames(1, 100);
        if (countLogged("magic: quake strikes") > before)
            strikes.push_back(ms);
    }
    // Even the longest waits leave room for five strikes in 20000 ms: at 4000, 8000, 12000, 16000
    // and 20000.
    ASSERT_GE(strikes.size(), 5u);
    EXPECT_GE(strikes[0], first);
    for (std::size_t i = 1; i < strikes.size(); ++i) {
        EXPECT_GE(strikes[i] - strikes[i - 1], 1000);
        EXPECT_LE(strikes[i] - strikes[i - 1], 4000);
    }
    // With a single target, each strike is exactly one blow and one log line.
    EXPECT_EQ(npcTable[victim->type()].blows(), static_cast<int>(strikes.size()));
    EXPECT_EQ(npcTable[victim->type()].lastBlow().damageBits, 2u);
    EXPECT_EQ(countLogged("magic: quake strikes NPC " + std::to_string(victim->type())),
              static_cast<int>(strikes.size()));
    frames(2, 100);
    EXPECT_EQ(getProcess(pid), nullptr) << "20000 ms of game time";

    // With no targets the quake must still strike and log it. 41 frames of 100 ms make 4100 ms,
    // longer than the longest wait, so at least one strike is due.
    targetList.clear();
    logged.clear();
    Spell* lonely = magic.castSpell(avatar, SpellEarthquake::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(lonely, nullptr);
    frames(1, 16);
    frames(41, 100);
    EXPECT_GE(countLogged("magic: quake strikes nobody"), 1);
}

TEST_F(StormSpellsTest, LightningStormChoosesTheThreeNearestWithin512OfTheCloud)
{
    // In the first case 600 is out of range and 300 is only the fourth nearest, which leaves 50,
    // 100 and 200. In the last, the avatar stands at distance 0, takes the first place and pushes
    // 300 out.
    const struct {
        const char* name;
        std::vector<int> distances; // x offsets from the cloud
        bool withAvatar;
        std::vector<int> expected; // the x offsets found, nearest first
    } cases[] = {
        {"three of five, nearest first", {300, 600, 100, 50, 200}, false, {50, 100, 200}},
        {"511 is in, 512 is not", {512, 511}, false, {511}},
        {"none near", {600, 900}, false, {}},
        {"bit 0 adds the avatar", {100, 200, 300}, true, {0, 100, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // NPCs of earlier cases stay in the world, but only those in targetList are offered to the
        // spell.
        targetList.clear();
        for (int dx : c.distances)
            targetList.push_back(npcAt({1000 + dx, 0, 0}));
        // The avatar stands right under the cloud in every case. Only the cast flag decides
        // whether it counts, so the cases without the flag also show that it is left out although
        // it would be nearest.
        world.avatarItem = avatar;
        world.place(avatar, {1000, 0, 0}, Quaternion(), false);
        auto* storm = static_cast<SpellLightningStorm*>(magic.castSpell(
            avatar, SpellLightningStorm::SpellNumber, marker(1000, 0), c.withAvatar ? Spell::InstantCast : 0, -1, 0));
        ASSERT_NE(storm, nullptr);
        // The distances are measured from the cloud, which is the spell's created item, so the
        // search has to wait until that exists.
        frames(2, 16);
        ASSERT_TRUE(Item::isLive(storm->getCreatedItem().get()));
        ItemHandle found[3];
        const int count = storm->findBoltTargets(found);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(world.position(found[i].get()).x - 1000, c.expected[static_cast<std::size_t>(i)]);
        // Ends this storm before the next case casts its own.
        storm->fail();
        runProcesses();
    }
}

TEST_F(StormSpellsTest, LightningStormBoltsTheGroundWhenNoneIsNearAndRemovesEachMarker)
{
    auto* storm = static_cast<SpellLightningStorm*>(
        magic.castSpell(avatar, SpellLightningStorm::SpellNumber, marker(1000, 0), 0, -1, 16));
    ASSERT_NE(storm, nullptr);
    const int pid = storm->getPid();
    frames(2, 16);
    EXPECT_EQ(effects.back(), "34 3 0 1782 150");
    EXPECT_EQ(callbacks.size(), 1u);
    frames(1, 2000);
    EXPECT_EQ(countLogged("magic: bolt at ground"), 1);
    EXPECT_EQ(effects.back(), "34 5 4239 1782") << "from the cloud to a ground marker";
    std::vector<Item*> markers = world.ofType(MarkerType);
    ASSERT_EQ(markers.size(), 2u) << "the target and the ground marker";
    // The target marker was made before the cast, so the last one listed is taken to be the
    // bolt's. This counts on ofType() listing items in the order they were added.
    Item* ground = markers.back();
    const WorldPoint cloud = world.position(storm->getCreatedItem().get());
    EXPECT_LE(std::abs(world.position(ground).x - cloud.x), 384);
    EXPECT_LE(std::abs(world.position(ground).y - cloud.y), 384);
    // The bolt is the other effect item at the cloud's own position. Destroying it stands for the
    // effect running out, and the storm notices on its next frame.
    for (Item* bolt : world.ofType(EffectType))
        if (bolt != storm->getCreatedItem().get() && world.position(bolt) == cloud)
            world.destroy(bolt);
    frames(1, 16);
    EXPECT_FALSE(Item::isLive(ground)) << "removed when its bolt ended";

    world.destroy(storm->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(getProcess(pid), nullptr) << "ends with its cloud";
}

TEST_F(StormSpellsTest, InfernoWithoutTargetsTakesItsFourTurnsInFourFramesBetweenTwoRings)
{
    Spell* inferno = magic.castSpell(avatar, SpellInferno::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(inferno, nullptr);
    const int pid = inferno->getPid();
    frames(2, 16);
    EXPECT_EQ(inferno->getStage(), 5) << "no cast animation: straight to 4, then 5";
    // Stage 5 waits for the cast effect to end. Once its item is gone, the next frame starts the
    // first ring.
    world.destroy(inferno->getCreatedItem().get());
    frames(1, 16);
    EXPECT_EQ(effects, (std::vector<std::string>{"35 2 0 none", "35 4 0 none"}));
    frames(1, 16);
    // The frame just before the loop takes no turn; after it the count rises by one a frame. Turns
    // are counted even when there is nobody to throw at, and the effect list below shows no
    // fireball between the two rings.
    for (int turn = 1; turn <= 4; ++turn) {
        frames(1, 16);
        EXPECT_EQ(static_cast<SpellInferno*>(inferno)->getFireballCount(), turn);
    }
    frames(1, 16);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(effects, (std::vector<std::string>{"35 2 0 none", "35 4 0 none", "35 4 0 none"}));
    // Each ring has a watcher process of its own, and both are still running after the spell has
    // gone.
    int watchers = 0;
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        watchers += std::string(p->getName()) == "FireRingWatcher" ? 1 : 0;
    EXPECT_EQ(watchers, 2);
    EXPECT_EQ(callbacks.size(), 1u);
}

TEST_F(StormSpellsTest, InfernoThrowsAFireballAtATargetWithItsDamage)
{
    Item* victim = npcAt({300, 0, 0});
    targetList = {victim};
    Spell* inferno = magic.castSpell(avatar, SpellInferno::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(inferno, nullptr);
    frames(2, 16);
    world.destroy(inferno->getCreatedItem().get());
    // The first frame starts the ring, the second takes no turn and the third throws. That makes
    // the fireball the third effect in the list.
    frames(3, 16);
    ASSERT_EQ(effects.size(), 3u);
    const std::string prefix = "35 3 0 " + std::to_string(victim->type()) + " ";
    ASSERT_EQ(effects[2].rfind(prefix, 0), 0u) << effects[2];
    // What follows the victim's number in the effect string is the damage, from 30 to 45 with both
    // ends included.
    const int damage = std::stoi(effects[2].substr(prefix.size()));
    EXPECT_GE(damage, 30);
    EXPECT_LE(damage, 45);
}

TEST_F(StormSpellsTest, AcidRainBurnsEveryFourSecondsAndHandsItsStormBetweenTwins)
{
    Item* victim = npcAt({300, 0, 0});
    targetList = {victim};
    weatherSystem.stormFlags = 0;
    // An intensity that can be recognised later: it is what the second rain must report as the
    // weather from before the first one's storm.
    weatherSystem.stormIntensity = 0.25f;
    Spell* first = magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(first, nullptr);
    frames(3, 16);
    EXPECT_EQ(weatherSystem.stormFlags, SpellAcidRain::AcidStormFlags) << "the acid storm is called";
    EXPECT_EQ(first->getResult(), 1);
    EXPECT_EQ(static_cast<SpellAcidRain*>(first)->getTargetCount(), 1);
    // The wait must be exceeded, not just reached: at 4000 ms nothing burns, and the frame that
    // brings it to 5000 does.
    frames(4, 1000);
    EXPECT_EQ(acidBursts(victim), 0) << "4000 ms: not yet";
    frames(1, 1000);
    EXPECT_EQ(acidBursts(victim), 1);

    auto* second = static_cast<SpellAcidRain*>(
        magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, Spell::InstantCast, -1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getStage(), 5) << "takes the running storm, calls none";
    // The second rain takes over the intensity saved by the first. Had it saved the weather at its
    // own cast, the acid storm would later be restored as if it were the normal weather.
    EXPECT_FLOAT_EQ(second->getSavedStormIntensity(), 0.25f);
    // Set by hand, so that the next check shows fail() leaving the flags as they are while the
    // first rain still runs.
    weatherSystem.stormFlags = SpellAcidRain::AcidStormFlags;
    second->fail();
    EXPECT_EQ(weatherSystem.stormFlags, SpellAcidRain::AcidStormFlags) << "handed back: the storm stays";
    EXPECT_EQ(first->getStage(), 5);
    // The first rain owns the storm again, so its end restores the flags of 0 that stood before it
    // was called.
    first->fail();
    EXPECT_EQ(weatherSystem.stormFlags, 0) << "the last one sends the storm back";
}

TEST_F(StormSpellsTest, AcidRainDropsVanishedTargetsSideBySideAndBurnsOnlyTheLiving)
{
    Item* first = npcAt({300, 0, 0});
    Item* second = npcAt({400, 0, 0});
    Item* living = npcAt({500, 0, 0});
    targetList = {first, second, living};
    Spell* rain = magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(rain, nullptr);
    frames(3, 16);
    ASSERT_EQ(static_cast<SpellAcidRain*>(rain)->getTargetCount(), 3);
    // Two neighbours in the list vanish before the first burn. If dropping an entry moves the next
    // one into its place and the walk then steps on, the second would be skipped and the count
    // would stay at 2.
    world.destroy(first);
    world.destroy(second);
    frames(5, 1000);
    EXPECT_EQ(static_cast<SpellAcidRain*>(rain)->getTargetCount(), 1);
    EXPECT_EQ(acidBursts(living), 1);
    EXPECT_EQ(acidBursts(first) + acidBursts(second), 0);
    rain->fail();
    // The fixture does not reset weatherSystem, so the test clears the flags itself.
    weatherSystem.stormFlags = 0;
}

// The burn goes straight to the combat system: an invulnerable victim loses nothing but still
// reacts to the blow, marking its caster as an attacker.
TEST_F(StormSpellsTest, AcidRainBurnsThroughTheCombatSystemAndAnInvulnerableVictimStillReacts)
{
    CombatSystem combat;
    // 0 is the caster's combatant; the victim's, added below, is the one whose list of attackers
    // is checked at the end.
    combat.addCombatant(0);
    Item* victim = npcAt({300, 0, 0});
    npcTable[victim->type()].flags |= NPCFlag::Invulnerable;
    Combatant* reacting = combat.addCombatant(victim->type());
    ASSERT_NE(reacting, nullptr);
    targetList = {victim};
    Spell* rain = magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(rain, nullptr);
    frames(3, 16);
    frames(5, 1000);
    // Shows that one burn did fall, so the unchanged 50 hit points mean that it took nothing, not
    // that it never came.
    ASSERT_EQ(acidBursts(victim), 1);
    EXPECT_EQ(npcTable[victim->type()].hitPoints, 50);
    EXPECT_EQ(reacting->attackers.getCount(), 1) << "the invulnerable victim did not react to the burn";
    rain->fail();
    weatherSystem.stormFlags = 0;
}

TEST_F(StormSpellsTest, AcidRainEndedBeforeItsStormCallLeavesTheWeatherAlone)
{
    weatherSystem.stormFlags = 5;
    // No effect can start, so the spell ends on its first frame, before it has called a storm or
    // has any weather to restore. The flags of 5 must survive that end.
    effectsStart = false;
    Spell* rain = magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(rain, nullptr);
    const int pid = rain->getPid();
    frames(1, 16);
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_EQ(weatherSystem.stormFlags, 5);
    weatherSystem.stormFlags = 0;
}

TEST_F(StormSpellsTest, RecordsRoundTripAndRefuseOtherVersionsAndBadCounts)
{
    Spell* quake = magic.castSpell(avatar, SpellEarthquake::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(quake, nullptr);
    frames(1, 16);
    // The helper gets the running spell, a maker of blank objects to load into and the size of the
    // class's own part in bytes. The optional last argument compares fields of the loaded copy.
    checkSpellRecord(*quake, [] { return new SpellEarthquake; }, 28, [&](const Spell& loaded) {
        EXPECT_EQ(static_cast<const SpellEarthquake&>(loaded).getNextQuake(),
                  static_cast<SpellEarthquake*>(quake)->getNextQuake());
    });
    Spell* storm = magic.castSpell(avatar, SpellLightningStorm::SpellNumber, marker(500, 0), 0, -1, 0);
    ASSERT_NE(storm, nullptr);
    frames(2, 16);
    checkSpellRecord(*storm, [] { return new SpellLightningStorm; }, 32);
    Spell* inferno = magic.castSpell(avatar, SpellInferno::SpellNumber, avatar, 0, -1, 0);
    ASSERT_NE(inferno, nullptr);
    checkSpellRecord(*inferno, [] { return new SpellInferno; }, 32);

    // Two targets, because the size of the record depends on their number: each adds one handle
    // word.
    targetList = {npcAt({300, 0, 0}), npcAt({400, 0, 0})};
    Spell* rain = magic.castSpell(avatar, SpellAcidRain::SpellNumber, avatar, Spell::InstantCast, -1, 0);
    ASSERT_NE(rain, nullptr);
    frames(3, 16);
    ASSERT_EQ(static_cast<SpellAcidRain*>(rain)->getTargetCount(), 2);
    // version, hitRate, sinceLastHit, count, 2 handles, intensity, 3 position words, 4 reserved
    checkSpellRecord(*rain, [] { return new SpellAcidRain; }, 4 * 14, [](const Spell& loaded) {
        EXPECT_EQ(static_cast<const SpellAcidRain&>(loaded).getTargetCount(), 2);
    });
    // One count too high and one negative; load() must return 0 for both.
    for (std::int32_t bad : {33, -1}) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
        ASSERT_EQ(rain->save(file.get()), 1);
        const long size = std::ftell(file.get());
        // Eleven words lie from the count to the end: the count, 2 handles, the intensity, 3
        // position words and 4 reserved. The offset is right only for a record with two targets.
        std::fseek(file.get(), size - 4 * 11, SEEK_SET); // the count word
        std::fwrite(&bad, 4, 1, file.get());
        std::rewind(file.get());
        // Registration is off only while the blank is built. It stays out of the process table and
        // belongs to the unique_ptr alone.
        setProcessRegistrationEnabled(false);
        std::unique_ptr<SpellAcidRain> blank(new SpellAcidRain);
        setProcessRegistrationEnabled(true);
        EXPECT_EQ(blank->load(file.get()), 0) << bad;
    }
    weatherSystem.stormFlags = 0;
}

} // namespace stormspellstest
