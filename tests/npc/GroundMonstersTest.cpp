// The creeper's decisions and spit chance, a gob on growing ground raising one young creeper that
// grows, the grow record's checks; the chest mimic's disguise, waking and loot; the light bearer.

#include "creatures/monsters/ChestMimicCombatant.h"
#include "creatures/monsters/CreeperCombatant.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "creatures/monsters/LightBearerCombatant.h"

#include <array>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/SaveFields.h"
#include "tests/npc/MonsterFixture.h"
#include "tests/npc/RandomRolls.h"
#include "world/Item.h"

namespace groundmonsters {

using namespace monsterfixture;

using Creeper = Steered<CreeperCombatant>;
using Mimic = Steered<ChestMimicCombatant>;

class GroundMonstersTest : public MonsterFixture {
protected:
    // A fresh gob flown 200 units, clear of the creeper's body, where it sweeps for what it meets.
    static void spitClear(Creeper* creeper)
    {
        creeper->spitGob();
        tick += 400;
        creeper->moveGob();
    }
};

TEST_F(GroundMonstersTest, TheCreeperDecidesByItsSpitAndSightRanges)
{
    Creeper* creeper = adopt<Creeper>(19);
    using C = CreeperCombatant;
    struct Case {
        std::int32_t action;
        float distance;
        bool sees;
        int roll; // the menace's even draw, -1 none
        std::int32_t expected;
    };
    const Case cases[] = {
        {C::Rest, 399, true, -1, C::Attack},   {C::Rest, 399, false, -1, C::Menace},
        {C::Rest, 999, true, -1, C::Menace},   {C::Rest, 1000, true, -1, C::Rest},
        {C::Menace, 300, true, -1, C::Attack}, {C::Menace, 1200, true, -1, C::Menace},
        {C::Menace, 800, true, 1, C::Menace},  {C::Menace, 800, true, 0, C::Rest},
        {C::Attack, 100, true, -1, C::Attack}, {C::Attack, 400, true, -1, C::Menace},
        {C::Dead, 10, true, -1, C::Dead},
    };
    // Each action is reached from a creeper newly in combat: it menaces a foe in its far range,
    // attacks one it sees within spitting range, and dies.
    for (const Case& c : cases) {
        creeper->resetCombatState();
        creeper->sees = true;
        if (c.action == C::Menace || c.action == C::Attack) {
            creeper->distance = c.action == C::Menace ? 800.0f : 300.0f;
            ASSERT_TRUE(creeper->combatStep(16));
        } else if (c.action == C::Dead) {
            creeper->die();
        }
        ASSERT_EQ(creeper->action, c.action);
        creeper->distance = c.distance;
        creeper->sees = c.sees;
        if (c.roll >= 0)
            nextRollIs(0, 1, c.roll);
        EXPECT_EQ(creeper->decide(), c.expected) << c.action << " at " << c.distance;
    }
}

TEST_F(GroundMonstersTest, TheCreeperBitesBelow64AndSpitsOnHalfOfItsChancesUpTo400)
{
    Creeper* creeper = adopt<Creeper>(19);
    int spits = 0;
    constexpr int Draws = 2000;
    for (std::uint32_t seed = 1; seed <= Draws; ++seed) {
        seedRandom15(seed * 104729u);
        creeper->animDone = 1;
        creeper->targetDistance = 63.0f;
        creeper->attack();
        EXPECT_EQ(creeper->animDone, 0) << "a bite every time";
        creeper->animDone = 1;
        creeper->targetDistance = 64.0f + static_cast<float>(seed % 336);
        creeper->attack();
        spits += creeper->animDone == 0 ? 1 : 0;
    }
    EXPECT_NEAR(spits, Draws / 2, Draws / 20);
}

TEST_F(GroundMonstersTest, AGobOnGrowingGroundRaisesOneYoungCreeperThatGrows)
{
    Creeper* creeper = adopt<Creeper>(19);
    creeper->spitGob();
    ASSERT_EQ(creeper->spitInFlight, 1);
    // It leaves from inside the creeper's body without its solid bit (a solid one would shove the
    // creeper aside) and takes the bit once clear of the body.
    Item* gob = creeper->spit.get();
    EXPECT_FALSE(gob->flags() & Item::flagSolid);
    tick += 20;
    creeper->moveGob();
    EXPECT_FALSE(gob->flags() & Item::flagSolid);
    tick += 400;
    creeper->moveGob();
    EXPECT_TRUE(gob->flags() & Item::flagSolid);
    // Meeting the creeper's own body does not stop it.
    sweeps.push_back({true, Vector3(2000, 3010, 100), creeper->bodyItem(), 0});
    tick += 20;
    creeper->moveGob();
    EXPECT_EQ(creeper->spitInFlight, 1);
    EXPECT_TRUE(blasts.empty());
    sweeps.push_back({true, Vector3(2000, 3200, 0), nullptr, CreeperCombatant::GrowingGround});
    tick += 200;
    creeper->moveGob();
    EXPECT_EQ(creeper->spitInFlight, 0);
    EXPECT_TRUE(blasts.empty()) << "a seeding gob does no damage";
    EXPECT_TRUE(creeper->itemHas(CreeperCombatant::HasSeeded));
    CreeperGrowProcess* grow = nullptr;
    for (int pid = 0; !grow && pid < ProcessTable::SlotCount; ++pid)
        grow = dynamic_cast<CreeperGrowProcess*>(getProcess(pid));
    ASSERT_NE(grow, nullptr);
    Item* plant = grow->plant.get();
    ASSERT_TRUE(Item::isLive(plant));
    EXPECT_EQ(plant->type(), CreeperGrowProcess::PlantType);
    EXPECT_FLOAT_EQ(grow->scale, 0.25f);
    plant->setFlagWord(plant->flags() | Item::flagShown);

    // The growth speeds up: each run adds all the time since planting.
    tick += 4000;
    grow->run();
    const float first = grow->scale - 0.25f;
    grow->run();
    EXPECT_NEAR(grow->scale - 0.25f - first, first, 1e-5f);
    tick += 60000;
    grow->run();
    EXPECT_FLOAT_EQ(grow->scale, 0.75f) << "never past full size";
    grow->run();
    EXPECT_TRUE(grow->hasFlag(Process::FlagTerminated));

    // The seeded creeper's next gob on growing ground does nothing.
    spitClear(creeper);
    sweeps.push_back({true, Vector3(2000, 3200, 0), nullptr, CreeperCombatant::GrowingGround});
    tick += 200;
    creeper->moveGob();
    int growing = 0;
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* other = dynamic_cast<CreeperGrowProcess*>(getProcess(pid));
        growing += other && !other->hasFlag(Process::FlagTerminated) ? 1 : 0;
    }
    EXPECT_EQ(growing, 0);
    EXPECT_TRUE(blasts.empty());
}

TEST_F(GroundMonstersTest, AGobOnOtherGroundBurnsAroundItAndStunsTheNpcItStruck)
{
    Creeper* creeper = adopt<Creeper>(19);
    creeper->spitGob();
    // A second spit while the first gob flies takes that gob away.
    const ItemHandle first = creeper->spit;
    creeper->spitGob();
    EXPECT_FALSE(Item::isLive(first.get()));
    EXPECT_TRUE(Item::isLive(creeper->spit.get()));
    tick += 400;
    creeper->moveGob();
    sweeps.push_back({true, Vector3(2000, 3280, 100), foeBody(), 0});
    tick += 200;
    creeper->moveGob();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].radius, 30);
    EXPECT_GE(blasts[0].amount, 30);
    EXPECT_LE(blasts[0].amount, 40);
    EXPECT_EQ(combat.getCombatant(Foe)->stunTime, 3000);
    EXPECT_FALSE(Item::isLive(creeper->spit.get()));
}

// A gob flies longer than a save takes to come: the loaded creeper flies it on from where it was
// (the gob is the map's item, saved with it) and it still raises a young creeper where it lands,
// instead of hanging in the air for good, in the way of the creeper's later gobs.
TEST_F(GroundMonstersTest, ACreeperSavedWithItsGobInFlightFliesItOnAfterTheLoad)
{
    Creeper* creeper = adopt<Creeper>(19);
    spitClear(creeper);
    ASSERT_EQ(creeper->spitInFlight, 1);
    const ItemHandle gob = creeper->spit;
    const Vector3 before = MonsterCombatant::itemPosition(*gob.get());
    Creeper copy(Monster);
    ASSERT_TRUE(roundTrip<CreeperCombatant>(*creeper, copy, 0, -1, 0, 50));
    ASSERT_EQ(copy.spitInFlight, 1);
    EXPECT_EQ(copy.spit.get(), gob.get());
    tick += 100;
    copy.moveGob();
    const Vector3 after = MonsterCombatant::itemPosition(*gob.get());
    // 100 ms at half a unit per ms on from where it was (the time between the save and the load
    // is no flight), not from the creeper.
    EXPECT_NEAR((after - before).length(), 50.0f, 2.0f);
    sweeps.push_back({true, Vector3(2000, 3200, 0), nullptr, CreeperCombatant::GrowingGround});
    tick += 200;
    copy.moveGob();
    EXPECT_EQ(copy.spitInFlight, 0);
    EXPECT_FALSE(Item::isLive(gob.get()));
    EXPECT_TRUE(copy.itemHas(CreeperCombatant::HasSeeded));

    // A gob taken away before the save leaves no flight to load.
    spitClear(creeper);
    ASSERT_EQ(creeper->spitInFlight, 1);
    ItemHandle gone = creeper->spit;
    MonsterCombatant::destroyItem(gone);
    Creeper late(Monster);
    ASSERT_TRUE(roundTrip<CreeperCombatant>(*creeper, late));
    EXPECT_EQ(late.spitInFlight, 0);
    EXPECT_EQ(late.spit.get(), nullptr);
}

TEST_F(GroundMonstersTest, CreeperAndGrowRecordsRoundTripAndRefuseBadValues)
{
    Creeper* creeper = adopt<Creeper>(19);
    // It menaces a foe in its far range, bites the air to its end, then (on an even draw) rests on a
    // wait that has run 100 ms when the game is saved.
    creeper->distance = 800.0f;
    ASSERT_TRUE(creeper->combatStep(16));
    ASSERT_EQ(creeper->action, CreeperCombatant::Menace);
    creeper->onAnimEnd(CreeperCombatant::BiteAnimation);
    nextRollIs(0, 1, 0);
    ASSERT_TRUE(creeper->combatStep(16));
    ASSERT_EQ(creeper->action, CreeperCombatant::Rest);
    ASSERT_EQ(creeper->waitDone, 0);
    ASSERT_GT(creeper->waitLength, 100u);
    tick += 100;
    Creeper copy(Monster);
    ASSERT_TRUE(roundTrip<CreeperCombatant>(*creeper, copy, 0, -1, 0, 1000000));
    EXPECT_EQ(copy.previousAction, CreeperCombatant::Menace);
    EXPECT_EQ(copy.action, CreeperCombatant::Rest);
    EXPECT_EQ(copy.waitLength, creeper->waitLength);
    EXPECT_EQ(copy.waitStart, tick - 100);
    EXPECT_EQ(copy.spitRange, 400u);
    EXPECT_FALSE(roundTrip<CreeperCombatant>(*creeper, copy, 0, Combatant::recordSize,
                                             CreeperCombatant::recordVersion + 1));
    EXPECT_FALSE(roundTrip<CreeperCombatant>(*creeper, copy, 4));

    struct Case {
        std::int32_t version;
        float scale, rate;
        bool loads;
        float scaleAfter;
    } cases[] = {{1, 0.5f, 0.001f, true, 0.5f},  {1, 0.9f, 0.001f, true, 0.75f}, {1, 0.1f, 0.001f, true, 0.25f},
                 {1, 0.5f, -0.001f, false, 0.0f}, {2, 0.5f, 0.001f, false, 0.0f}};
    for (const Case& c : cases) {
        // A plant raised 300 ms before the save, whose record carries the case's version, scale and
        // rate (the record ends: version, plant row, scale, rate, ms since planting).
        CreeperGrowProcess* grow = CreeperGrowProcess::plantAt(Vector3(2000, 3200, 0));
        ASSERT_NE(grow, nullptr);
        tick += 300;
        std::FILE* file = std::tmpfile();
        SaveStreamScope scope(file);
        ASSERT_EQ(grow->save(file), 1);
        const long end = std::ftell(file);
        std::fseek(file, end - 20, SEEK_SET);
        savefields::writeInt(file, c.version);
        std::fseek(file, end - 12, SEEK_SET);
        std::fwrite(&c.scale, 4, 1, file);
        std::fwrite(&c.rate, 4, 1, file);
        std::rewind(file);
        processTable().setRegistrationEnabled(false);
        CreeperGrowProcess loaded;
        processTable().setRegistrationEnabled(true);
        tick += 777;
        EXPECT_EQ(loaded.load(file) == 1, c.loads) << c.scale << " " << c.rate << " v" << c.version;
        if (c.loads) {
            EXPECT_FLOAT_EQ(loaded.scale, c.scaleAfter);
            EXPECT_EQ(tick - loaded.growStart, 300u) << "planted as long ago as when saved";
        }
        std::rewind(file);
        SaveStream::error = false;
        ASSERT_EQ(grow->save(file), 1);
        std::fflush(file);
        EXPECT_EQ(::ftruncate(fileno(file), end - 2), 0);
        std::rewind(file);
        EXPECT_EQ(loaded.load(file), 0) << "a short record";
        std::fclose(file);
        // The live process keeps the loaded pid's slot: the copy gets none and may be dropped.
        EXPECT_FALSE(reregisterProcess(&loaded));
    }
    processTable().setRegistrationEnabled(true);
}

TEST_F(GroundMonstersTest, AMimicIgnoresHitsUntilUsedThenFights)
{
    Mimic* mimic = adopt<Mimic>(17);
    EXPECT_TRUE(mimic->flags & ChestMimicCombatant::Disguised);
    EXPECT_TRUE(npcTable[Monster].flags & NPCFlag::Invulnerable);
    const std::uint16_t health = npcTable[Monster].hitPoints;
    mimic->onDamaged(combat.getCombatant(Foe), 0, 50, 1, 0, 0);
    EXPECT_EQ(mimic->state, ChestMimicCombatant::Closed);
    EXPECT_EQ(npcTable[Monster].hitPoints, health);
    for (int n = 0; n < 12; ++n)
        mimic->combatStep(16);
    EXPECT_EQ(mimic->state, ChestMimicCombatant::Closed) << "a disguised mimic does not wake by itself";

    mimic->onUsed();
    mimic->combatStep(16);
    EXPECT_FALSE(mimic->flags & ChestMimicCombatant::Disguised);
    EXPECT_FALSE(npcTable[Monster].flags & NPCFlag::Invulnerable);
    mimic->onDamaged(combat.getCombatant(Foe), 0, 50, 1, 0, 0);
    EXPECT_EQ(mimic->state, ChestMimicCombatant::Active);
}

TEST_F(GroundMonstersTest, AnOpenedMimicWhoseClipsDoNotStartStillWakesAndFights)
{
    // The fixture's body is not shown: no clip of the mimic starts, so none will ever end.
    Mimic* mimic = adopt<Mimic>(17);
    mimic->onUsed();
    mimic->combatStep(16);
    ASSERT_FALSE(mimic->flags & ChestMimicCombatant::Disguised);
    mimic->distance = 30.0f;
    for (int n = 0; n < 12; ++n)
        mimic->combatStep(16);
    EXPECT_EQ(mimic->state, ChestMimicCombatant::Active) << "its sense step found the foe it sees";
    EXPECT_EQ(mimic->pendingAnimations, 0) << "the opening and the bites that did not start are not awaited";
}

TEST_F(GroundMonstersTest, AMimicsLootComesWithItsChancesAndItsRemainsEndIt)
{
    std::array<int, 3> drawn{};
    constexpr int Draws = 5000;
    for (std::uint32_t seed = 1; seed <= Draws; ++seed) {
        seedRandom15(seed * 15485863u);
        const std::array<bool, 3> loot = ChestMimicCombatant::rollLoot();
        for (std::size_t n = 0; n < loot.size(); ++n)
            drawn[n] += loot[n] ? 1 : 0;
    }
    for (std::size_t n = 0; n < drawn.size(); ++n)
        EXPECT_NEAR(drawn[n], Draws * ChestMimicCombatant::loot[n].chance / 100, Draws / 40) << n;

    Mimic* mimic = adopt<Mimic>(17);
    EXPECT_TRUE(mimic->keepWhenDown());
    mimic->die();
    EXPECT_TRUE(mimic->keepWhenDown());
    mimic->combatStep(16);
    EXPECT_FALSE(mimic->keepWhenDown()) << "a body not shown plays no death: its remains follow at once";
    EXPECT_TRUE(npcTable[Monster].stateFlags & NPCStateFlag::DestroyBodyWithCombatant);
}

TEST_F(GroundMonstersTest, ALightBearerCarriesItsLightAndNeverFights)
{
    static int attached = 0;
    static int removed = 0;
    attached = removed = 0;
    LightBearerCombatant::lights.attach = [](Item*, int red, int green, int blue, float, float radius, std::uint32_t,
                                             const Vector3&) {
        EXPECT_EQ(red, 255);
        EXPECT_EQ(green, 180);
        EXPECT_EQ(blue, 90);
        EXPECT_FLOAT_EQ(radius, 800.0f);
        ++attached;
    };
    LightBearerCombatant::lights.remove = [](Item*) { ++removed; };
    auto* bearer = adopt<LightBearerCombatant>(54);
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(npcTable[Monster].flags & NPCFlag::Invulnerable);
    EXPECT_FALSE(bearer->combatStep(16));
    EXPECT_FALSE(bearer->isInContactWith(*combat.getCombatant(Foe)));
    EXPECT_TRUE(combat.getCombatant(Foe)->isFriendOf(bearer));
    combat.reset();
    EXPECT_EQ(removed, 1);
    LightBearerCombatant::lights = {};
}

} // namespace
