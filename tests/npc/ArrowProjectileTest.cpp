// A flying arrow: its steps toward the target point, the end of the flight (plain arrows go, magic
// ones burst), what its sweep meets (arrows are flown through, a plain arrow without a strike lies
// and fades or sticks in the item it hit unless the hit changed it) and its save record.

#include "npc/ArrowProjectile.h"

#include "core/ProcessTable.h"
#include "npc/ArrowWorld.h"
#include "scene/Element.h"
#include "tests/support/StandInArrowWorld.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int ArrowType = 1298;
constexpr int BowType = 1299;

using StandIn = testsupport::StandInArrowWorld;
ArrowSweep& nextSweep = StandIn::nextSweep;
bool& sweepHits = StandIn::sweepHits;
std::vector<int>& bursts = StandIn::bursts;
std::vector<int>& fades = StandIn::fades;
int& sticks = StandIn::sticks;
bool& damageDestroys = StandIn::damageDestroys;
std::vector<int>& damages = StandIn::damages;

class ArrowProjectileTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, SizeTiles);
        // A failed ASSERT inside buildWorld returns from that function alone, so it has to be
        // checked here before maps is used.
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(maps[FirstMap]->itemStore());
        initProcessTable();
        // The flights are local objects run by hand, so they are kept out of the process table.
        processTable().setRegistrationEnabled(false);
        saved = ArrowWorld::get();
        StandIn::install();
    }
    void TearDown() override
    {
        ArrowWorld::get() = saved;
        ItemHandleTable::setCurrentStore(nullptr);
        processTable().setRegistrationEnabled(true);
        initProcessTable();
        tearDownWorld();
    }

    // Creates the item, then places it at the same point; gives nullptr if creation fails. The
    // item starts solid, which the fading case later expects to be undone.
    Item* make(int type, std::int32_t x = 4000)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(static_cast<std::uint16_t>(type), 0, x, 4000, 0, Item::flagSolid)
                         ? store.placeItem(x, 4000, 0, nullptr)
                         : nullptr;
        if (item)
            item->setFlags(item->flags() | Item::flagShown);
        return item;
    }

    ArrowWorld saved;
};

} // namespace

TEST_F(ArrowProjectileTest, TheArrowFliesItsSpeedAFrameAndEndsNearTheTarget)
{
    struct Case {
        int kind;
        std::vector<int> bursts;
    };
    for (const Case& c : {Case{ArrowProjectile::Plain, {}}, Case{ArrowProjectile::Fire, {1}},
                          Case{ArrowProjectile::Storm, {2}}}) {
        bursts.clear();
        Item* arrow = make(ArrowType);
        ASSERT_NE(arrow, nullptr);
        const ItemHandle handle(arrow);
        ArrowProjectile flight(3, BowType, handle, Vector3(100.0f, 0.0f, 0.0f), 0, 20.0f, c.kind);
        flight.run();
        // 20 ms at 20.0: 25.6 units.
        EXPECT_NEAR(flight.position().x, 25.6f, 1e-3f);
        flight.run();
        flight.run();
        EXPECT_NEAR(flight.position().x, 76.8f, 1e-3f);
        // Three steps reach 76.8; a fourth full one would make 102.4, past the target at 100.
        EXPECT_FALSE(flight.hasFlag(Process::FlagTerminated));
        // The next step would pass the target: it stops there and the flight ends.
        flight.run();
        EXPECT_TRUE(flight.hasFlag(Process::FlagTerminated)) << c.kind;
        EXPECT_EQ(handle.get(), nullptr) << "the arrow is gone, kind " << c.kind;
        EXPECT_EQ(bursts, c.bursts);
    }
}

TEST_F(ArrowProjectileTest, ATargetAtTheArrowEndsTheFlightAndAPausedGameHoldsIt)
{
    const ItemHandle handle(make(ArrowType));
    // The target equals the starting position, so there is no way left to fly and the first run()
    // ends the flight.
    ArrowProjectile still(3, BowType, handle, Vector3(), 0, 20.0f, ArrowProjectile::Plain);
    still.run();
    EXPECT_TRUE(still.hasFlag(Process::FlagTerminated));
    EXPECT_EQ(handle.get(), nullptr);

    // A frame of 0 ms gives a step of length 0: the arrow neither moves nor ends, as it is not at
    // its target yet.
    ArrowWorld::get().frameMs = [] { return 0u; };
    const ItemHandle second(make(ArrowType));
    ArrowProjectile paused(3, BowType, second, Vector3(100.0f, 0.0f, 0.0f), 0, 20.0f, ArrowProjectile::Plain);
    paused.run();
    EXPECT_FLOAT_EQ(paused.position().x, 0.0f);
    EXPECT_FALSE(paused.hasFlag(Process::FlagTerminated));
}

TEST_F(ArrowProjectileTest, WhatTheSweepMeetsDecidesWhereTheArrowEnds)
{
    struct Case {
        const char* name;
        int metType;          // -1: no item
        bool withElement;
        int kind;
        bool destroys;
        bool flies;           // flown through
        std::size_t fades;
        int sticks;
        std::size_t bursts;
        bool arrowStays;
    };
    static Element element;
    // The two PlainA rows differ in destroys alone: an item that survives the damage gets the
    // arrow stuck in it, a destroyed one leaves nothing to stick to. The arrow's own item goes in
    // both.
    const Case cases[] = {
        {"another arrow", ArrowType, true, ArrowProjectile::Plain, false, true, 0, 0, 0, true},
        {"the ground", -1, false, ArrowProjectile::Plain, false, false, 1, 0, 0, true},
        {"an item", PlainA, true, ArrowProjectile::Plain, false, false, 0, 1, 0, false},
        {"an item its damage destroys", PlainA, true, ArrowProjectile::Plain, true, false, 0, 0, 0, false},
        {"magic on the ground", -1, false, ArrowProjectile::Fire, false, false, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        fades.clear();
        bursts.clear();
        damages.clear();
        sticks = 0;
        damageDestroys = c.destroys;
        Item* met = c.metType >= 0 ? make(c.metType, 4100) : nullptr;
        const ItemHandle handle(make(ArrowType));
        nextSweep = ArrowSweep{};
        nextSweep.reached = Vector3(10.0f, 0.0f, 0.0f);
        nextSweep.item = met;
        nextSweep.element = c.withElement ? &element : nullptr;
        sweepHits = true;
        // The target is 500 units off and one frame covers 25.6, so a flight that ends here was
        // ended by the sweep.
        ArrowProjectile flight(77, BowType, handle, Vector3(500.0f, 0.0f, 0.0f), 0, 20.0f, c.kind);
        flight.run();
        EXPECT_EQ(!flight.hasFlag(Process::FlagTerminated), c.flies) << c.name;
        EXPECT_EQ(fades.size(), c.fades) << c.name;
        EXPECT_EQ(sticks, c.sticks) << c.name;
        EXPECT_EQ(bursts.size(), c.bursts) << c.name;
        EXPECT_EQ(handle.get() != nullptr, c.arrowStays) << c.name;
        if (c.metType == PlainA) {
            EXPECT_EQ(damages.size(), 1u) << c.name;
        }
        // An arrow left to fade still exists but is no longer solid.
        if (c.fades) {
            EXPECT_FALSE(handle.get()->flags() & Item::flagSolid) << c.name;
        }
    }
}

TEST_F(ArrowProjectileTest, TheRecordKeepsTheBowAndPositionAndReadsTheOldOne)
{
    const ItemHandle handle(make(ArrowType));
    ArrowProjectile flight(12, BowType, handle, Vector3(300.0f, 40.0f, 5.0f), 0, 20.0f, ArrowProjectile::Storm);
    // One frame is flown first so that the saved position differs from the starting one.
    flight.run();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(flight.save(file), 1);
    const long size = std::ftell(file);
    std::rewind(file);
    ArrowProjectile back;
    ASSERT_EQ(back.load(file), 1);
    EXPECT_EQ(back.shooterIndex(), 12);
    EXPECT_EQ(back.bowType(), BowType);
    EXPECT_EQ(back.arrowItem().get(), handle.get());
    EXPECT_EQ(back.arrowKind(), ArrowProjectile::Storm);
    EXPECT_FLOAT_EQ(back.position().x, flight.position().x);
    EXPECT_FLOAT_EQ(back.targetPoint().y, 40.0f);

    // Version 1 ends before the bow and the position; other versions are refused.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Counted from the end: 14 bytes for the bow and position, 30 that version 1 has as well, then
    // the 4-byte version number.
    const std::size_t versionAt = bytes.size() - 14 - 30 - 4;
    // Version 1 loses its last 14 bytes; 3 and 0 keep the full length, so the number alone gets
    // them refused.
    for (const auto& [version, accepted] : {std::pair{1, true}, std::pair{3, false}, std::pair{0, false}}) {
        std::vector<unsigned char> old(bytes.begin(), bytes.end() - (version == 1 ? 14 : 0));
        old[versionAt] = static_cast<unsigned char>(version);
        std::FILE* in = std::tmpfile();
        std::fwrite(old.data(), 1, old.size(), in);
        std::rewind(in);
        ArrowProjectile loaded;
        EXPECT_EQ(loaded.load(in), accepted ? 1 : 0) << version;
        if (accepted) {
            // The old record has no bow, so its type reads as -1; the kind lies in the older part
            // and survives.
            EXPECT_EQ(loaded.bowType(), -1);
            EXPECT_EQ(loaded.arrowKind(), ArrowProjectile::Storm);
        }
        std::fclose(in);
    }
    std::fclose(file);
}
