#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "effects/WeatherSystem.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"
#include "usecode/Treasure.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int startMap = 14;

// The sample world's scripted items of the start map on a fake map, their scripts from the triggers.flx the
// builder writes, driven by use events as the player's input will send them.
class SampleTriggersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sample.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        const std::vector<Type> records = SampleWorldWriter::typeRecords(sample);
        std::vector<int> bases;
        for (const Type& record : records)
            bases.push_back(record.baseType);
        world = std::make_unique<FakeUsecodeWorld>(bases);
        for (std::size_t n = 0; n < records.size(); ++n)
            Type::get(static_cast<int>(n))->hitPoints = records[n].hitPoints;
        shared = buildUsecodeTables();
        initProcessTable();
        GlobalFlags::clear();

        ASSERT_TRUE(SampleWorldWriter::writeTriggers(sample, dir.file("triggers.flx")));
        system.reset(TriggerSystem::create(dir.file("triggers.flx"), false));
        ASSERT_NE(system, nullptr);

        for (const SampleWorld::Map& map : sample.maps) {
            if (map.number != startMap)
                continue;
            for (const SampleWorld::PlacedItem& placed : map.items) {
                if (placed.tag == 0 && placed.triggers == std::array<int, 4>{})
                    continue;
                Item* item = world->add(placed.type, {placed.x, placed.y, static_cast<std::int16_t>(placed.z)},
                                        Item::flagShown, static_cast<std::uint16_t>(placed.tag));
                world->setProperty(item, 62, placed.triggers[0] | placed.triggers[1] << 16);
                world->setProperty(item, 59, placed.triggers[2] | placed.triggers[3] << 16);
                // The first of each type, and each tagged item by type and tag (the scripts name markers by tag).
                items.emplace(placed.type, item);
                if (placed.tag != 0)
                    tagged.emplace(std::pair{placed.type, placed.tag}, item);
            }
        }
    }
    void TearDown() override
    {
        killAllProcesses();
        initProcessTable();
        system.reset();
        GlobalFlags::clear();
    }

    void use(int type) { sendUsecodeEvent(items.at(type), 3, nullptr, 0, 0); }

    SampleWorld sample;
    testsupport::TempDir dir;
    std::unique_ptr<FakeUsecodeWorld> world;
    std::vector<UsecodeHandler> shared;
    std::unique_ptr<TriggerSystem> system;
    std::map<int, Item*> items;
    std::map<std::pair<int, int>, Item*> tagged;
};

TEST_F(SampleTriggersTest, SignPlateAndKegRunTheirScriptsWhenUsed)
{
    constexpr int sign = 6410, plate = 6411, crate = 6412, keg = 6413;
    const std::pair marker{1134, 9};
    for (int type : {sign, plate, crate, keg})
        ASSERT_EQ(items.count(type), 1u) << type;
    ASSERT_EQ(tagged.count(marker), 1u);

    use(sign);
    EXPECT_EQ(GlobalFlags::get(497), 1);

    use(plate);
    for (int frame = 0; frame < 200 && countProcesses(-1) > 0; ++frame)
        runProcesses();
    EXPECT_EQ(world->position(items[crate]), world->position(tagged[marker]));
    EXPECT_EQ(GlobalFlags::get(498), 1);

    use(keg);
    EXPECT_EQ(GlobalFlags::get(499), 1);
    EXPECT_EQ(world->getProperty(items[crate], 16), 32);
    EXPECT_EQ(world->getProperty(items[keg], 16), 2);
    EXPECT_EQ(items[keg]->tag(), 0); // it blows once
    GlobalFlags::clear();
    use(keg);
    EXPECT_EQ(GlobalFlags::get(499), 0);
}

// The starter post, once: the crate follows the path eggs, the lamp fades out and is concealed (a
// copy later coming from it), the platform rises, the slab turns, and the post keeps no tag.
TEST_F(SampleTriggersTest, StarterPostSetsTheWorldInMotionOnce)
{
    constexpr int post = 6420, crate = 6421, lamp = 6422, platform = 6423, slab = 6424;
    for (int type : {post, crate, lamp, platform, slab})
        ASSERT_EQ(items.count(type), 1u) << type;
    world->step = 100;
    world->placeShows = true;
    const WorldPoint crateStart = world->position(items[crate]);
    const WorldPoint platformStart = world->position(items[platform]);
    const Quaternion slabStart = world->orientation(items[slab]);

    use(post);
    EXPECT_EQ(GlobalFlags::get(501), 1);
    EXPECT_EQ(items[post]->tag(), 0);
    EXPECT_EQ(countProcesses(-1), 4) << "follower, fade, lift and turn";
    for (int frame = 0; frame < 60; ++frame)
        runProcesses();
    EXPECT_NE(world->position(items[crate]), crateStart);
    EXPECT_EQ(GlobalFlags::get(502), 1) << "the crate passed the second egg";
    EXPECT_EQ(items[lamp]->flags() & 0x40100, 0x40100u) << "concealed";
    EXPECT_EQ(world->position(items[platform]).z, platformStart.z + 19 * 16);
    EXPECT_GT(std::fabs(Vector3(1, 0, 0).rotated(world->orientation(items[slab])).y
                        - Vector3(1, 0, 0).rotated(slabStart).y),
              0.9f);

    // Used again: nothing, its tag is spent.
    GlobalFlags::clear();
    use(post);
    EXPECT_EQ(GlobalFlags::get(501), 0);
}

// Ringing the bell runs its fade command twice: black at once, then back towards clear, the centre
// one step every 10 ms and the edges one every 20 ms.
TEST_F(SampleTriggersTest, DuskBellBlacksTheScreenOutThenFadesItBackIn)
{
    constexpr int bell = 2112;
    ASSERT_EQ(items.count(bell), 1u);
    weatherSystem.fadeOff();

    use(bell);
    EXPECT_EQ(weatherSystem.fadeActive, 1);
    EXPECT_EQ(weatherSystem.fadeLevel1, 255);
    EXPECT_EQ(weatherSystem.fadeLevel2, 255);
    EXPECT_EQ(weatherSystem.fadeStep, -1);
    EXPECT_EQ(weatherSystem.fadeInterval1, 10);
    EXPECT_EQ(weatherSystem.fadeInterval2, 20);
    weatherSystem.fadeOff();
}

// The sample's creature family with a treasure row: a defeated Fen Raider (its own family) always
// leaves a gold pile and now and then a short sword, each of a type the sample world has.
TEST_F(SampleTriggersTest, TheSampleCreatureFamilyDropsItsTreasureAsSampleItems)
{
    constexpr int raider = 332, sword = 1042, pile = 1519, heap = 1282;
    const SampleWorld::ItemType* creature = sample.findType(raider);
    ASSERT_NE(creature, nullptr);
    const int family = creature->baseType < 0 ? raider : creature->baseType;
    for (int type : {sword, pile, heap})
        EXPECT_NE(sample.findType(type), nullptr) << type;
    seedRandom15(77);
    constexpr int drops = 40;
    for (int n = 0; n < drops; ++n)
        EXPECT_GE(generateTreasure(family, Vector3(0, 0, 0)), 1);
    EXPECT_EQ(world->ofType(pile).size() + world->ofType(heap).size(), static_cast<std::size_t>(drops));
    EXPECT_GT(world->ofType(sword).size(), 0u);
    EXPECT_LT(world->ofType(sword).size(), static_cast<std::size_t>(drops));
}

} // namespace

// Zuriv's trigger 1 on her body reads flag 292: the ship takes the path tag of that destination
// (2950 + 3 x value) and gets its command; a value past the nine sails nowhere. (The command word
// lives in an item property, which this fake world's items do not hold.)
TEST_F(SampleTriggersTest, ZurivsTriggerOneSendsTheShipAlongItsDestinationsPath)
{
    constexpr int ship = 6480, zuriv = 9;
    constexpr std::uint32_t commandFlag = 0x10000;
    ASSERT_EQ(items.count(ship), 1u);
    const auto record = std::find_if(sample.npcs.begin(), sample.npcs.end(),
                                     [](const SampleNpcs::Npc& npc) { return npc.number == zuriv; });
    ASSERT_NE(record, sample.npcs.end());
    Item* body = world->add(zuriv, {record->x, record->y, static_cast<std::int16_t>(record->z)}, Item::flagShown, 0);
    world->setProperty(body, 62, record->triggers[0] | record->triggers[1] << 16);
    Item* boat = items[ship];
    const std::uint16_t moored = boat->tag();
    for (int value = 0; value <= 9; ++value) {
        boat->setTag(moored);
        boat->setFlags(boat->flags() & ~commandFlag);
        GlobalFlags::clear();
        GlobalFlags::set(292, static_cast<std::uint8_t>(value));
        system->triggerItem(body, 1, 0);
        EXPECT_EQ(GlobalFlags::get(510), 1) << "the voyage's marker value, " << value;
        if (value <= 8) {
            EXPECT_EQ(boat->tag(), 2950 + 3 * value) << value;
            EXPECT_TRUE(boat->flags() & commandFlag) << "told to run its path, " << value;
        } else {
            EXPECT_EQ(boat->tag(), moored) << "no destination " << value;
            EXPECT_FALSE(boat->flags() & commandFlag);
        }
    }
}

// The triggers the talks of Zuriv's story fire, run on the bodies of the people as the sample
// places them: each sets its marker value; the false Zuriv and Dureviriri refused turn on the
// player character, the ghosts and Dureviriri with the lenses fade out and are gone, and the
// demonstration at Rerov strikes the gypsy (NPC 7) from no attacker.
TEST_F(SampleTriggersTest, TheTriggersOfZurivsStoryActOnTheirPeople)
{
    constexpr int gypsy = 7;
    resetNpcTable();
    std::map<int, Item*> bodies;
    for (const SampleNpcs::Npc& npc : sample.npcs) {
        if (npc.map != startMap || (npc.number != gypsy && npc.triggers[1] < 210))
            continue;
        Item* body = world->add(npc.number, {npc.x, npc.y, static_cast<std::int16_t>(npc.z)}, Item::flagShown, 0);
        world->setProperty(body, 62, npc.triggers[0] | npc.triggers[1] << 16);
        world->setProperty(body, 59, npc.triggers[2] | npc.triggers[3] << 16);
        bodies.emplace(npc.number, body);
        getNpcRecord(npc.number)->stateFlags |= NPCStateFlag::Passive;
    }
    world->avatarItem = world->add(0, {9000, 5100, 0});
    world->step = 100;
    const struct {
        int npc;
        int trigger;
        int marker;
        const char* outcome;  // "fight", "gone" or "strike"
    } cases[] = {{92, 1, 2, "fight"}, {111, 1, 3, "gone"}, {113, 1, 4, "gone"}, {117, 1, 5, "gone"},
                 {161, 1, 6, "strike"}, {161, 3, 8, "fight"}, {161, 2, 7, "gone"}};
    for (const auto& c : cases) {
        ASSERT_EQ(bodies.count(c.npc), 1u) << c.npc;
        Item* body = bodies[c.npc];
        GlobalFlags::clear();
        world->npcCalls.clear();
        const int blows = getNpcRecord(gypsy)->blows();
        system->triggerItem(body, c.trigger, 0);
        for (int frame = 0; frame < 60; ++frame)
            runProcesses();
        EXPECT_EQ(GlobalFlags::get(510), c.marker) << c.npc << " " << c.trigger;
        const std::string outcome = c.outcome;
        const std::string n = std::to_string(c.npc);
        if (outcome == "fight") {
            EXPECT_EQ(world->npcCalls, (std::vector<std::string>{"engage " + n + " 1", "hostile " + n + " 0"}));
            EXPECT_EQ(getNpcRecord(c.npc)->stateFlags & NPCStateFlag::Passive, 0u) << n;
        } else {
            EXPECT_TRUE(world->npcCalls.empty()) << n;
        }
        EXPECT_EQ((body->flags() & 0x40100) == 0x40100, outcome == "gone") << n << " " << c.trigger;
        EXPECT_EQ(getNpcRecord(gypsy)->blows() - blows, outcome == "strike" ? 1 : 0) << n;
        if (outcome == "strike") {
            EXPECT_EQ(getNpcRecord(gypsy)->lastBlow().amount, 30);
            EXPECT_EQ(getNpcRecord(gypsy)->lastBlow().attacker, -1) << "he does not fight back";
        }
    }
    resetNpcTable();
}
