// Stone, Big Stone and Gust from the cast to their end, BlowItems' pushes, and the classes' records.

#include "CastingWorld.h"

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "effects/WorldEffects.h"
#include "magic/spells/BlowItems.h"
#include "magic/spells/SpellBigStone.h"
#include "magic/spells/SpellGust.h"
#include "magic/spells/SpellStone.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using StoneGustTest = CastingWorld;

// The weight class belongs to the type, so all items of that type share it. It is stored in one
// byte, which makes 255 the highest class.
void setWeightClass(int type, int weightClass)
{
    Type::get(type)->weight = static_cast<std::uint8_t>(weightClass);
}

} // namespace

TEST_F(StoneGustTest, StoneFromTheCastToAreaDamageHitsWhatASphereAroundTheLandingHolds)
{
    Item* place = marker(600, 0);
    // A grid of NPCs around the marker, each of its own type.
    std::vector<Item*> npcs;
    // Nine columns by nine rows take the types 20 to 100. npcTable is indexed by type, so each NPC
    // has a blow count of its own.
    int type = 20;
    for (int x = 440; x <= 760; x += 40)
        for (int y = -160; y <= 160; y += 40)
            npcs.push_back(world.add(type++, {x, y, 0}));

    Spell* spell = magic.castSpell(avatar, SpellStone::SpellNumber, place, 0, -1, 0);
    ASSERT_NE(spell, nullptr);
    auto* stone = dynamic_cast<SpellStone*>(spell);
    ASSERT_NE(stone, nullptr);
    // Kept because the spell ends during the loops below; from then on only the pid may be asked
    // about, not the pointer.
    const int pid = stone->getPid();
    EXPECT_EQ(stone->getProcType(), SpellStone::ProcType);

    frame();
    EXPECT_EQ(stone->getStage(), 3) << "the cast animation runs";
    EXPECT_EQ(stone->getResult(), 0);
    Item* hand = stone->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(hand)) << "the stone rising in the hand";
    EXPECT_EQ(stone->getCastAnimation(), 964);
    EXPECT_EQ(lastWorldEffectRequest().variant, 2);

    // The contact event, not a number of runs, moves the result to 1. The limit of 20 frames makes
    // a missing contact fail the test instead of hanging it.
    for (int i = 0; i < 20 && stone->getResult() == 0; ++i)
        frame(50);
    ASSERT_EQ(stone->getResult(), 1) << "the clip's contact marker throws the stone";
    EXPECT_EQ(lastWorldEffectRequest().variant, 3);
    EXPECT_EQ(lastWorldEffectRequest().to, place);
    EXPECT_NE(hand->type(), 4321) << "the hand stone is gone";
    ASSERT_TRUE(Item::isLive(stone->getCreatedItem().get())) << "the stone in flight";

    Vector3 landed;
    bool damaged = false;
    // The landing point can be read only in the single run where the stage is 5, as the spell is
    // gone after the next. The pid is therefore checked before every use of the pointer.
    for (int i = 0; i < 300 && Spell::live(pid); ++i) {
        frame();
        if (Spell::live(pid) && stone->getStage() == 5) {
            landed = stone->getLastPosition();
            damaged = true;
        }
    }
    ASSERT_TRUE(damaged) << "the flight ended in damage";
    EXPECT_EQ(Spell::live(pid), nullptr) << "and the spell ended on the run after";

    int hits = 0;
    for (Item* npc : npcs) {
        // Measured from the centre of the NPC's bounds, not from its position, and the radius
        // itself counts as inside. Each NPC is checked both ways, so a blow outside the sphere
        // fails as surely as a missed one inside.
        const bool inside = (world.boundsCentre(npc) - landed).length() <= SpellStone::DamageRadius;
        EXPECT_EQ(npcTable[npc->type()].blows() > 0, inside)
            << "NPC at " << world.position(npc).x << "," << world.position(npc).y;
        hits += inside ? 1 : 0;
    }
    // If the stone landed far from the grid, no NPC would be inside or hit and the loop above
    // would pass without testing anything.
    EXPECT_GT(hits, 0) << "the stone landed near the marker, not at " << landed.x << "," << landed.y << "," << landed.z;
    EXPECT_EQ(npcTable[0].blows(), 0) << "the caster is spared";
}

TEST_F(StoneGustTest, StoneWithoutAnAnimationOrWithAnInstantCast)
{
    // A plain item has no cast animation to wait for, so the hand effect and the flight are both
    // requested in run 1, two requests in all. An instant cast requests nothing in run 1 and only
    // the flight in run 2.
    const struct {
        const char* name;
        bool byItem;
        std::uint32_t castFlags;
        int runsToFlight;
        int handEffects;
    } cases[] = {
        {"cast by an item: the contact comes in the first run", true, 0, 1, 1},
        {"instant: no hand stone, the flight in the second run", false, Spell::InstantCast, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item* place = marker(400, 0);
        auto* stone = new SpellStone(c.byItem ? plain : avatar, place, c.castFlags, -1, 0);
        // The counter keeps running from one case to the next, so only the difference belongs to
        // this cast.
        const int before = worldEffectRequests();
        // The result is checked before each run, so the flight must start in exactly the last of
        // them and not sooner.
        for (int run = 1; run <= c.runsToFlight; ++run) {
            EXPECT_EQ(stone->getResult(), 0) << "run " << run;
            stone->run();
        }
        EXPECT_EQ(stone->getResult(), 1);
        EXPECT_EQ(worldEffectRequests() - before, c.handEffects + 1);
        EXPECT_EQ(lastWorldEffectRequest().variant, 3);
        EXPECT_TRUE(Item::isLive(stone->getCreatedItem().get()));
        EXPECT_EQ(controller->state(QOAnimCon::PrimaryLower).clip, nullptr) << "no cast animation";
        stone->fail();
    }
}

TEST_F(StoneGustTest, BigStoneTakesItsParameterAndOnlyItsOwnAnimationsContact)
{
    Item* place = marker(400, 0);
    // The parameter is the high half of the cast flags: 0x00050000 gives 5.
    auto* big = new SpellBigStone(avatar, place, 0x00050000, -1, 0);
    EXPECT_EQ(big->getSpellParam(), 5);
    big->run();
    EXPECT_EQ(lastWorldEffectRequest().effect, 47);
    EXPECT_FLOAT_EQ(lastWorldEffectRequest().parameters[0], 5.0f);
    // 986 is the animation Gust casts with, so this contact does not belong to the running cast
    // and must not throw the stone.
    big->onCastContact(986, 0);
    EXPECT_EQ(big->getResult(), 0) << "another animation's contact is ignored";
    // Now the clip plays on until the spell's own contact arrives.
    for (int i = 0; i < 20 && big->getResult() == 0; ++i)
        frame(50);
    EXPECT_EQ(big->getResult(), 1);
    EXPECT_EQ(lastWorldEffectRequest().variant, 3);
    EXPECT_EQ(lastWorldEffectRequest().from, avatar) << "thrown from the caster";
    EXPECT_TRUE(runUntilEnded(big->getPid()));

    // The high half is 0, which means no parameter and reads as -1. The low half is all ones to
    // show that none of its bits get into the parameter.
    auto* plainParam = new SpellBigStone(avatar, place, 0x0000FFFF, -1, 0);
    EXPECT_EQ(plainParam->getSpellParam(), -1);
    plainParam->fail();
}

TEST_F(StoneGustTest, GustBlowsTheItemsAheadOfItAndEndsWithItsParticle)
{
    constexpr int Crate = 5000, Anvil = 5001;
    setWeightClass(Crate, 10);
    setWeightClass(Anvil, 255);
    Item* place = marker(600, 0);
    // The crate and the anvil stand 20 to either side of the gust's path at the same distance, so
    // only their weight class can explain a difference.
    Item* ahead = world.add(Crate, {300, 20, 0});
    Item* behind = world.add(Crate, {-300, 0, 0});
    Item* fixed = world.add(Anvil, {300, -20, 0});

    Spell* spell = magic.castSpell(avatar, SpellGust::SpellNumber, place, 0, -1, 0);
    auto* gust = dynamic_cast<SpellGust*>(spell);
    ASSERT_NE(gust, nullptr);
    const int pid = gust->getPid();
    frame();
    EXPECT_EQ(gust->getCastAnimation(), 986);
    for (int i = 0; i < 20 && gust->getResult() == 0; ++i)
        frame(50);
    ASSERT_EQ(gust->getResult(), 1) << "the contact sends the gust";
    // Copied now, because the gust cannot be asked once it has ended.
    const int blowerPid = gust->getBlowerPid();
    auto* blower = dynamic_cast<BlowItems*>(getProcess(blowerPid));
    ASSERT_NE(blower, nullptr);
    EXPECT_EQ(blower->getSourceItem().get(), gust->getCreatedItem().get());
    // The marker lies straight along x from the caster, so the direction is the unit vector (1, 0,
    // 0).
    EXPECT_NEAR(blower->getDirection().x, 1.0f, 1e-6f);
    EXPECT_EQ(Spell::live(blowerPid), nullptr) << "the companion is no spell";

    ASSERT_TRUE(runUntilEnded(pid));
    // The companion is gone from the process table one run after the gust's end.
    frame();
    EXPECT_EQ(getProcess(blowerPid), nullptr) << "the companion ends with the gust";
    EXPECT_GT(world.state(ahead).launches, 0);
    EXPECT_GT(world.state(ahead).linear.x, 0.0f) << "pushed along the gust";
    EXPECT_EQ(world.state(behind).launches, 0);
    EXPECT_EQ(world.state(fixed).launches, 0) << "weight class 255 does not move";
}

TEST_F(StoneGustTest, BlowItemsPushesByDistanceDirectionAndWeightClass)
{
    // The blow's centre lies 64 ahead of the source and its radius is 128. An item at x = 128 is
    // 64 from the centre, half the radius, and gets 250. At 192 the distance is 192 - 64 = 128,
    // the radius itself, which no longer counts. At x = 10 the offset is -54: near enough, but
    // against the direction. The item below is about 90 away, still inside.
    const struct {
        const char* name;
        WorldPoint at;
        int weightClass;
        bool pushed;
        Vector3 push;
    } cases[] = {
        {"straight ahead at 64 from the centre", {128, 0, 0}, 10, true, {250, 0, 0}},
        {"at the radius", {192, 0, 0}, 10, false, {}},
        {"at the centre", {64, 0, 0}, 10, false, {}},
        {"behind the centre", {10, 0, 0}, 10, false, {}},
        {"below: pushed upward", {128, 0, -64}, 10, true, {}},
        {"weight class 0", {128, 0, 0}, 0, false, {}},
        {"weight class 254", {128, 0, 0}, 254, true, {250, 0, 0}},
        {"weight class 255", {128, 0, 0}, 255, false, {}},
    };
    Item* source = world.add(PlainType, {0, 0, 0});
    // The weight class is set per type, so each case needs a type of its own.
    int type = 5100;
    std::vector<Item*> items;
    for (const auto& c : cases) {
        setWeightClass(type, c.weightClass);
        items.push_back(world.add(type++, c.at));
    }
    // Stands where the first case is pushed, so only its being an NPC keeps it still.
    Item* npc = world.add(CreatureType, {128, 0, 0});
    // A direction of length 5 is scaled to length 1, so the length passed in does not make the
    // push stronger.
    auto* blower = new BlowItems(source, Vector3(5, 0, 0));
    EXPECT_FLOAT_EQ(blower->getDirection().x, 1.0f);
    // One run blows at all the cases together; the loop then judges each item by its own launches.
    blower->run();
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const FakeUsecodeWorld::State& s = world.state(items[i]);
        EXPECT_EQ(s.launches > 0, cases[i].pushed);
        // An x of 0 in the table means that no exact push is given. For the item below, only the
        // upward part is checked.
        if (cases[i].push.x != 0.0f) {
            EXPECT_NEAR(s.linear.x, cases[i].push.x, 1e-3f);
            EXPECT_NEAR(s.linear.z, 0.0f, 1e-3f);
        }
        if (cases[i].at.z < 0 && cases[i].pushed) {
            EXPECT_GT(s.linear.z, 0.0f);
        }
    }
    EXPECT_EQ(world.state(npc).launches, 0) << "NPCs are not blown";
    blower->fail();
}

TEST_F(StoneGustTest, NearAShelterBlowItemsOnlyTriggersYetEndsWithItsSource)
{
    constexpr int Shelter = 5200;
    Type::get(Shelter)->baseType = BlowItems::ShelterBaseType;
    setWeightClass(5201, 10);
    // At x = 500 the shelter is well outside the blow, which ends at 64 + 128 = 192, so it is
    // found by a wider search than the items are.
    world.add(Shelter, {500, 0, 50}, 0x10, BlowItems::ShelterTag);
    // Same place and weight class as the case that was pushed with 250, so only the shelter can
    // keep it still.
    Item* crate = world.add(5201, {128, 0, 0});
    Item* source = world.add(PlainType, {0, 0, 0});
    auto* blower = new BlowItems(source, Vector3(1, 0, 0));
    const int pid = blower->getPid();
    blower->run();
    EXPECT_EQ(world.state(crate).launches, 0) << "the shelter's trigger runs instead";
    // Blowing nothing near a shelter does not end the process; only the loss of its source, tested
    // next, does.
    EXPECT_NE(getProcess(pid), nullptr);
    world.destroy(source);
    blower->run();
    // The process may be gone from the table already or only marked as ended; both count.
    EXPECT_TRUE(getProcess(pid) == nullptr || getProcess(pid)->hasFlag(Process::FlagTerminated))
        << "the gone source ends the process, shelter or not";
}

TEST_F(StoneGustTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    auto temp = [] { return File(std::tmpfile(), std::fclose); };
    auto bytesOf = [](std::FILE* f) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        return out;
    };
    Item* place = marker(300, 0);
    Item* gustItem = world.add(PlainType, {1, 2, 3});

    auto* stone = new SpellStone(avatar, place, 0, 964, 16);
    stone->run(); // the hand effect sets the created item and launch point
    auto* big = new SpellBigStone(avatar, place, 0x20000, -1, 0);
    auto* gust = new SpellGust(avatar, place, 0, 986, 0);
    // (0, 3, 4) has length 5, so the stored direction is (0, 0.6, 0.8), whose z is checked at the
    // end.
    auto* blower = new BlowItems(gustItem, Vector3(0, 3, 4));

    // Each size is the sum of the fields that follow the version, 44 bytes for the stones and 61
    // for BlowItems, which has a single byte among them. Adding a field to a class means adding
    // its size here.
    const struct {
        const char* name;
        Process* saved;
        std::function<Process*()> blank;
        std::size_t wordsAfterVersion; // bytes after the class's version word
    } cases[] = {
        {"Stone", stone, [] { return new SpellStone; }, 4 + 12 + 12 + 16},
        {"Big Stone", big, [] { return new SpellBigStone; }, 4 + 12 + 12 + 16},
        {"Gust", gust, [] { return new SpellGust; }, 16},
        {"BlowItems", blower, [] { return new BlowItems; }, 12 + 4 + 1 + 4 + 16 + 4 + 4 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File file = temp();
        ASSERT_EQ(c.saved->save(file.get()), 1);
        const std::vector<std::uint8_t> saved = bytesOf(file.get());
        std::rewind(file.get());
        setProcessRegistrationEnabled(false);
        std::unique_ptr<Process> loaded(c.blank());
        setProcessRegistrationEnabled(true);
        // Checked before the load, so the type must come from the blank's constructor and not from
        // the record.
        EXPECT_EQ(loaded->getProcType(), c.saved->getProcType());
        ASSERT_EQ(loaded->load(file.get()), 1);
        File again = temp();
        ASSERT_EQ(loaded->save(again.get()), 1);
        EXPECT_EQ(bytesOf(again.get()), saved);

        // Steps back over the fields and the version word itself: for Gust, 16 + 4 = 20 bytes from
        // the end. The check that follows fails if the sum no longer matches the record.
        const std::size_t versionAt = saved.size() - c.wordsAfterVersion - 4;
        ASSERT_EQ(saved[versionAt], 1);
        std::vector<std::uint8_t> bad = saved;
        bad[versionAt] = 2;
        File f = temp();
        std::fwrite(bad.data(), 1, bad.size(), f.get());
        std::rewind(f.get());
        const SaveStreamScope stream(f.get());
        setProcessRegistrationEnabled(false);
        std::unique_ptr<Process> refused(c.blank());
        setProcessRegistrationEnabled(true);
        EXPECT_EQ(refused->load(f.get()), 0);
    }
    // Saved by the original, read into a blank copy.
    auto copyOf = [&](Process& original, Process& copy) {
        File file = temp();
        ASSERT_EQ(original.save(file.get()), 1);
        std::rewind(file.get());
        ASSERT_EQ(copy.load(file.get()), 1);
    };
    // These copies live on the stack, so the process table must not get hold of them.
    setProcessRegistrationEnabled(false);
    SpellStone copy;
    BlowItems blowCopy;
    setProcessRegistrationEnabled(true);
    copyOf(*stone, copy);
    // Worth comparing because the run above set the launch point; the untouched default would
    // match even if it were not saved.
    EXPECT_EQ(copy.getLaunchPoint(), stone->getLaunchPoint());
    // No stone has been thrown yet, and the last position is still the marker's.
    EXPECT_EQ(copy.getLastPosition(), Vector3(300, 0, 0));
    copyOf(*blower, blowCopy);
    EXPECT_EQ(blowCopy.getSourceItem().get(), gustItem);
    EXPECT_NEAR(blowCopy.getDirection().z, 0.8f, 1e-6f);
    // These are the two limits behind the push cases: nothing at distance 128 moves, and class 254
    // is the heaviest that does.
    EXPECT_EQ(blowCopy.getRadius(), 128);
    EXPECT_EQ(blowCopy.getMaxWeightClass(), 254);
}
