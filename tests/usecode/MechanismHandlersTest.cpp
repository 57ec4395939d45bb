// The mechanism table reaches every handler, and the handlers that act at once relay contacts,
// triggers and damage into trigger scripts, story flags, camera moves and map changes.

#include "MechanismFixture.h"

#include "talk/GlobalFlags.h"
#include "usecode/ItemUsecodeHandlers.h"
#include "usecode/LeverAnimationProcess.h"
#include "usecode/MechanismHandlers.h"
#include "usecode/MechanismHooks.h"
#include "usecode/PortcullisUsecode.h"
#include "usecode/SkygateDestinations.h"
#include "usecode/SupportUsecodeHandlers.h"
#include "usecode/UseButtonProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>
#include <optional>

namespace {

using E = int;

// Holds the arguments of the latest startCamera call that the tests check. The float between yaw
// and distance, and the item, are not kept.
struct CameraCall {
    Vector3 target;
    float yaw;
    float distance;
    std::int32_t ms;
    std::uint32_t flags;
};
// Stays empty until a camera move starts, so a test can tell no move from a move with zero values.
// A later move overwrites the earlier one.
std::optional<CameraCall> lastCamera;

struct MapCall {
    int map;
    Vector3 position;
};
std::vector<MapCall> mapCalls;
std::vector<int> stoppedEffects;

// Adds recorders for camera moves, map changes and stopped effects to the trigger recorder of the
// base. The hooks capture nothing, so they write to the file-level records above. Those outlive a
// test, which is why the constructor empties them first.
class MechanismHandlersTest : public MechanismFixture {
protected:
    MechanismHandlersTest()
    {
        lastCamera.reset();
        mapCalls.clear();
        stoppedEffects.clear();
        // The base constructor has already run here, so these hooks are added beside its trigger
        // hook. The base destructor resets the whole hook object, so this class needs no cleanup
        // of its own.
        MechanismHooks& hooks = MechanismHooks::get();
        hooks.startCamera = [](const Vector3& target, float yaw, float, float distance, std::int32_t ms,
                               std::uint32_t flags, Item*) { lastCamera = CameraCall{target, yaw, distance, ms, flags}; };
        hooks.changeMapTo = [](int map, const Vector3& position, const Quaternion&) {
            mapCalls.push_back({map, position});
        };
        hooks.stopEffect = [](int id) { stoppedEffects.push_back(id); };
    }
};

} // namespace

// Compares handler pointers from the table lookup and calls none of them, so a row that is missing
// or points to the wrong function shows up with its type and event.
TEST_F(MechanismHandlersTest, EveryRowReachesItsHandlerAndTheSupportRowsStay)
{
    struct Row {
        int type;
        int event;
        UsecodeHandler handler;
    };
    const Row rows[] = {
        {1022, usecodeEvent::Use, useLever},
        {1022, usecodeEvent::Trigger, triggerLever},
        {1022, usecodeEvent::FastArea, restoreLeverPose},
        {1033, usecodeEvent::Trigger, triggerPortcullis},
        {1033, usecodeEvent::FastArea, placePortcullis},
        {3284, usecodeEvent::Trigger, triggerSlidingPortcullis},
        {3284, usecodeEvent::FastArea, placeSlidingPortcullis},
        {1111, usecodeEvent::Contact, contactRunePlate},
        {5608, usecodeEvent::Contact, contactFlagPlate},
        {2139, usecodeEvent::Damage, shatterOnDamage},
        {2139, usecodeEvent::Contact, damageOnContact},
        {2149, usecodeEvent::Damage, shatterOnDamage},
        {2149, usecodeEvent::Contact, damageOnContact},
        {1700, usecodeEvent::Contact, detectItemContact},
        {1703, usecodeEvent::Contact, detectItemContact},
        {5471, usecodeEvent::Contact, detectItemContact},
        {4853, usecodeEvent::Contact, detectItemContact},
        {2846, usecodeEvent::Contact, usecodeNoop},
        {2218, usecodeEvent::Trigger, startCameraPoint},
        {2217, usecodeEvent::Contact, contactPlate},
        {4870, usecodeEvent::Contact, contactSkygate},
        {124, usecodeEvent::FastArea, releaseItemEffect},
        {2139, usecodeEvent::FastArea, usecodeNoop},
        {2283, usecodeEvent::Contact, contactGlowTile},
        {2283, usecodeEvent::FastArea, placeGlowTile},
        {2283, usecodeEvent::Trigger, triggerGlowTile},
        {3804, usecodeEvent::Contact, contactTriggerPlate},
        {2394, usecodeEvent::Use, useButton},
        {2121, usecodeEvent::Contact, contactPlate},
        {1698, usecodeEvent::Trigger, triggerSwapPlate},
        {1698, usecodeEvent::Contact, contactSwapPlate},
        // The supports' rows beside them.
        {2032, usecodeEvent::FastArea, pathPlatformFastArea},
        {2028, usecodeEvent::Contact, platformContact},
        {5129, usecodeEvent::Contact, contactEndLeavesSupport},
    };
    for (const Row& row : rows)
        EXPECT_EQ(findUsecodeHandler(Type::get(row.type), row.event), row.handler)
            << "type " << row.type << " event " << row.event;
    // For these types the lookup of Use must give the no-op handler itself. A null result would
    // fail the comparison, so an absent row does not pass as a row that does nothing.
    for (int type : {975, 2220, 2217, 1700, 5471, 1703, 1698, 1033, 2283, 1723, 2032, 2028, 2121, 5146})
        EXPECT_EQ(findUsecodeHandler(Type::get(type), usecodeEvent::Use), usecodeNoop) << "use of " << type;
}

TEST_F(MechanismHandlersTest, ShrineRunePlatesMarkTheirNpcAndFireThreeThenTwo)
{
    // The character and the plate share tag 65531, which is how the plate finds the character
    // whose flags it marks.
    Item* npc = world.add(60, {500, 500, 0}, 0x10, 65531);
    Item* plate = world.add(mechanism::runePlateType, {400, 400, 0}, 0x10, 65531);
    Item* rune = world.add(4885, {400, 400, 0});
    Item* second = world.add(5496, {400, 400, 0});
    Item* stranger = world.add(4883, {400, 400, 0});

    send(plate, usecodeEvent::Contact, stranger, 0, contactBegan);
    send(plate, usecodeEvent::Contact, rune, 0, contactBegan);
    // The mask 0x30000 picks bits 16 and 17. The rune of type 4885 sets 0x10000 and the one of
    // type 5496 adds 0x20000, which makes 0x30000. Lifting the first rune later leaves 0x20000, so
    // each rune clears its own bit and not the other's. The stranger sent before them has left no
    // bit.
    EXPECT_EQ(npc->flags() & 0x30000, 0x10000u);
    send(plate, usecodeEvent::Contact, second, 0, contactBegan);
    EXPECT_EQ(npc->flags() & 0x30000, 0x30000u);
    EXPECT_EQ(firedOn(plate), (std::vector<int>{3, 2}));
    send(plate, usecodeEvent::Contact, rune, 0, contactEnded);
    EXPECT_EQ(npc->flags() & 0x30000, 0x20000u);
    EXPECT_EQ(firedOn(plate).size(), 2u) << "lifting fires nothing";

    // 65001 is a shrine tag missing from the table; 65000 is an ordinary plate.
    Item* unknown = world.add(mechanism::runePlateType, {400, 400, 0}, 0x10, 65001);
    // With 1 in this property the avatar counts on an ordinary plate, as the plate tagged 65000
    // below shows. The empty list is therefore due to the tag 65001 alone.
    world.setProperty(unknown, 64, 1);
    send(unknown, usecodeEvent::Contact, avatar(), 0, contactBegan);
    EXPECT_TRUE(firedOn(unknown).empty());
    Item* ordinary = world.add(mechanism::runePlateType, {400, 400, 0}, 0x10, 65000);
    world.setProperty(ordinary, 64, 1);
    send(ordinary, usecodeEvent::Contact, world.avatarItem, 0, contactBegan);
    send(ordinary, usecodeEvent::Contact, world.avatarItem, 0, contactEnded);
    EXPECT_EQ(firedOn(ordinary), (std::vector<int>{0, 1}));
}

TEST_F(MechanismHandlersTest, OrdinaryRuneAndFlagPlatesCountWhoTheirPropertySays)
{
    Item* hero = avatar();
    // The crate carries tag 7, the same as the plates made in the loop, so it passes the cases
    // that ask for the plate's own tag while the avatar fails them.
    Item* crate = world.add(3000, {0, 0, 0}, 0x10, 7);
    struct Case {
        const char* what;
        int property;
        std::uint32_t flags;
        Item* other;
        int value;
        std::vector<int> triggers;
    };
    // Each row is one contact on a fresh plate: the property and extra flags of the plate, the
    // other item, the contact value and the triggers expected. A null item stands for the crate. A
    // beginning that counts fires 0 and an ending that counts fires 1.
    const Case cases[] = {
        {"any item counts", 0, 0, nullptr, contactBegan, {0}},
        {"only the avatar: a crate", 1, 0, crate, contactBegan, {}},
        {"only the avatar", 2, 0, hero, contactEnded, {1}},
        {"only its tag", 3, 0, crate, contactBegan, {0}},
        {"only its tag: the avatar", 3, 0, hero, contactBegan, {}},
        {"a beginning ignored under 0x4000", 0, 0x4000, crate, contactBegan, {}},
        {"an ending ignored under 0x8000", 0, 0x8000, crate, contactEnded, {}},
        {"value 2 does not count", 0, 0, crate, 2, {}},
    };
    for (const Case& c : cases) {
        Item* plate = world.add(mechanism::runePlateType, {0, 0, 0}, 0x10 | c.flags, 7);
        // A property of 0 in the table is stored as 4, the setting under which any item counts.
        // The values 1, 2 and 3 are stored as they are.
        world.setProperty(plate, 64, c.property == 0 ? 4 : c.property);
        send(plate, usecodeEvent::Contact, c.other ? c.other : crate, 0, c.value);
        EXPECT_EQ(firedOn(plate), c.triggers) << c.what;
    }

    struct FlagCase {
        int otherType;
        int flag;
    };
    // The type of the touching item picks the story flag, 751, 752 or 753. Type 0 reuses the
    // avatar made above instead of adding a second one. The flag is 1 while the contact lasts and
    // 0 after it ends, and no trigger fires.
    for (const FlagCase& c : {FlagCase{234, 751}, FlagCase{0, 752}, FlagCase{5775, 753}}) {
        Item* plate = world.add(mechanism::flagPlateType, {0, 0, 0});
        world.setProperty(plate, 64, 1);
        Item* other = c.otherType == 0 ? hero : world.add(c.otherType, {0, 0, 0});
        send(plate, usecodeEvent::Contact, other, 0, contactBegan);
        EXPECT_EQ(GlobalFlags::get(c.flag), 1) << c.flag;
        send(plate, usecodeEvent::Contact, other, 0, contactEnded);
        EXPECT_EQ(GlobalFlags::get(c.flag), 0) << c.flag;
        EXPECT_TRUE(firedOn(plate).empty());
    }
    // With 4 in property 64 a flag plate does fire triggers, unlike the plates above that hold 1.
    // Two beginnings are sent and one entry is expected.
    Item* relay = world.add(mechanism::flagPlateType, {0, 0, 0});
    world.setProperty(relay, 64, 4);
    send(relay, usecodeEvent::Contact, crate, 0, contactBegan);
    send(relay, usecodeEvent::Contact, hero, 0, contactBegan);
    EXPECT_EQ(firedOn(relay), (std::vector<int>{0})) << "mode 0 counts the avatar only";
}

TEST_F(MechanismHandlersTest, ContactPlatesCountTheAvatarAlwaysAndOthersWithTheirFlag)
{
    Item* hero = avatar();
    Item* crate = world.add(3000, {0, 0, 0});
    for (int type : {2217, 2121}) {
        Item* plain = world.add(type, {0, 0, 0});
        // The flag 0x10000 lets items other than the avatar count. The crate fires trigger 0 here,
        // while on the plain plate it must leave no entry before the avatar's 0 and 1.
        Item* open = world.add(type, {0, 0, 0}, 0x10 | 0x10000);
        send(plain, usecodeEvent::Contact, crate, 0, contactBegan);
        send(plain, usecodeEvent::Contact, hero, 0, contactBegan);
        send(plain, usecodeEvent::Contact, hero, 0, contactEnded);
        send(open, usecodeEvent::Contact, crate, 0, contactBegan);
        EXPECT_EQ(firedOn(plain), (std::vector<int>{0, 1})) << type;
        EXPECT_EQ(firedOn(open), (std::vector<int>{0})) << type;
    }
    // During a map change a plate with 0x20000 ignores contacts.
    Item* guarded = world.add(2217, {0, 0, 0}, 0x10 | 0x20000);
    // The avatar counts on a plain plate of this type, so the silence comes from the flag together
    // with mode 3. The mode is set back at once, so that only this one contact sees it.
    world.mode = 3;
    send(guarded, usecodeEvent::Contact, hero, 0, contactBegan);
    world.mode = 1;
    EXPECT_TRUE(firedOn(guarded).empty());
}

TEST_F(MechanismHandlersTest, DamageDetectorsAndSwapPlates)
{
    // Shatter on bits 0x02 or 0x80 only.
    for (auto [arg, gone] : {std::pair{1, false}, std::pair{2, true}, std::pair{128, true}}) {
        // The damage bits travel in the arg of the event. The value 1 has neither bit, so the jar
        // stays; 2 is the bit 0x02 and 128 is the bit 0x80, and either one alone is enough.
        Item* jar = world.add(2139, {0, 0, 0});
        send(jar, usecodeEvent::Damage, nullptr, arg, 0);
        EXPECT_EQ(world.state(jar).destroyed, gone) << arg;
    }
    // A detector reacts to values 1 and 2, not 0; type 2131 also destroys the other item.
    Item* detector = world.add(1700, {0, 0, 0});
    Item* bolt = world.add(4252, {0, 0, 0});
    send(detector, usecodeEvent::Contact, bolt, 0, 0);
    send(detector, usecodeEvent::Contact, bolt, 0, 2);
    // A bolt of type 4252 keeps its solid flag after both contacts, whereas the dart of type 2131
    // below is destroyed by its single contact.
    EXPECT_TRUE(bolt->flags() & Item::flagSolid);
    Item* dart = world.add(2131, {0, 0, 0});
    send(detector, usecodeEvent::Contact, dart, 0, 1);
    // Three contacts leave two entries, since the one with value 0 adds none.
    EXPECT_EQ(firedOn(detector), (std::vector<int>{0, 1}));
    EXPECT_TRUE(world.state(dart).destroyed);

    // Swap plates: NPCs only with bits 15-16 = 1; a plate with 0x4000 keeps its type.
    Item* npcOnly = world.add(mechanism::swapPlateType, {0, 0, 0}, 0x10 | 0x8000);
    send(npcOnly, usecodeEvent::Contact, world.add(3000, {0, 0, 0}), 0, contactBegan);
    EXPECT_EQ(npcOnly->type(), mechanism::swapPlateType);
    send(npcOnly, usecodeEvent::Contact, world.add(300, {0, 0, 0}), 0, contactBegan);
    EXPECT_EQ(npcOnly->type(), mechanism::swappedPlateType);
    EXPECT_EQ(firedOn(npcOnly), (std::vector<int>{0}));
    // 0x4000 is bit 14, so bits 15 and 16 read 0 and the avatar is accepted. The flag holds back
    // the change of type but not the trigger.
    Item* kept = world.add(mechanism::swapPlateType, {0, 0, 0}, 0x10 | 0x4000);
    send(kept, usecodeEvent::Contact, avatar(), 0, contactBegan);
    EXPECT_EQ(kept->type(), mechanism::swapPlateType);
    EXPECT_EQ(firedOn(kept), (std::vector<int>{0}));
}

TEST_F(MechanismHandlersTest, GlowTilesTakeTheirLevels)
{
    Item* hero = avatar();
    Item* tile = world.add(mechanism::glowTileType, {0, 0, 0}, 0x10, 9);
    // Shares tag 9 with the tile, which makes the two partners: a step on one changes both. The
    // third tile has no such tag and must stay as it is placed.
    Item* partner = world.add(mechanism::glowTileType, {300, 0, 0}, 0x10 | 0x4000, 9);
    Item* fixed = world.add(mechanism::glowTileType, {0, 0, 0}, 0x10 | 0x10000);
    for (Item* t : {tile, partner, fixed})
        send(t, usecodeEvent::FastArea, nullptr, 1, 0);
    // Entering the fast area writes the glow level to property 32 from the tile's flags: no flag
    // gives the rest level, 0x4000 the dim one and 0x10000 the dark one.
    EXPECT_EQ(world.getProperty(tile, 32), mechanism::glowRest);
    EXPECT_EQ(world.getProperty(partner, 32), mechanism::glowDim);
    EXPECT_EQ(world.getProperty(fixed, 32), mechanism::glowDark);
    EXPECT_TRUE(tile->flags() & Item::flagHidden);

    send(tile, usecodeEvent::Contact, hero, 0, contactBegan);
    EXPECT_EQ(world.getProperty(tile, 32), mechanism::glowPressed);
    EXPECT_EQ(world.getProperty(partner, 32), mechanism::glowPressed);
    send(tile, usecodeEvent::Contact, hero, 0, contactEnded);
    EXPECT_EQ(world.getProperty(tile, 32), mechanism::glowRest);
    // The partner began at the dim level because of its 0x4000 flag, yet it ends at the rest
    // level. Stepping off copies the level of the stepped tile and does not bring back the
    // partner's own.
    EXPECT_EQ(world.getProperty(partner, 32), mechanism::glowRest) << "partners take the stepped tile's level";
    EXPECT_EQ(firedOn(tile), (std::vector<int>{0, 1}));
    // After one beginning and one ending the partner has trigger 0 twice, while the stepped tile
    // has 0 and then 1. A script on a partner therefore can't tell the two apart by the trigger
    // number.
    EXPECT_EQ(firedOn(partner), (std::vector<int>{0, 0}));
    // A tile with 0x10000 keeps the dark level even when the avatar steps on it.
    send(fixed, usecodeEvent::Contact, hero, 0, contactBegan);
    EXPECT_EQ(world.getProperty(fixed, 32), mechanism::glowDark);

    struct Case {
        int arg;
        int level;
        std::uint32_t bits;
    };
    // The trigger's arg picks the level and also rewrites bits 14 and 15, which the mask 0xC000
    // reads. All three cases use the same tile, so old bits must be cleared: arg 2 after arg 1 has
    // to give 0x8000, and would give 0xC000 if the bit from arg 1 stayed.
    for (const Case& c : {Case{0, 230, 0}, Case{1, 128, 0x4000}, Case{2, 255, 0x8000}}) {
        send(tile, usecodeEvent::Trigger, nullptr, c.arg, 0);
        EXPECT_EQ(world.getProperty(tile, 32), c.level) << c.arg;
        EXPECT_EQ(tile->flags() & 0xC000, c.bits) << c.arg;
    }
}

TEST_F(MechanismHandlersTest, CameraPointsStartTheMoveTheirCodeSays)
{
    Item* point = world.add(mechanism::cameraPointType, {1000, 2000, 300});
    // The low half of 0x00070200 is 0x0200, which is 512, the distance expected below. The 7 in
    // the high half must not reach it.
    world.setProperty(point, 61, 0x00070200);
    send(point, usecodeEvent::Trigger, nullptr, 0xA004, 0);
    // Stops the test here when no move was started, since the lines below read the optional.
    ASSERT_TRUE(lastCamera);
    EXPECT_EQ(lastCamera->ms, 2000);
    EXPECT_EQ(lastCamera->flags, 0x1u | 0x4u);
    EXPECT_FLOAT_EQ(lastCamera->distance, 512.0f) << "the high half of property 61 is dropped";
    // The point lies at height 300 and the camera looks at 236, which is 64 lower.
    EXPECT_FLOAT_EQ(lastCamera->target.z, 236.0f);
    EXPECT_NEAR(lastCamera->yaw, 3.14159265f, 1e-4f);

    // The two parts combine to 0x5801. The code ending in 1 gives 500 ms and the earlier one
    // ending in 4 gave 2000, so both come to 500 ms a unit. If this event started no move, the
    // record would still hold 2000 and the check would fail.
    send(point, usecodeEvent::Trigger, nullptr, 0x4801 | 0x1000, 0);
    EXPECT_EQ(lastCamera->ms, 500);
    EXPECT_EQ(lastCamera->flags, 0x2u | 0x8u | 0x40u);
}

TEST_F(MechanismHandlersTest, SkygatesMoveThePlayerOrOnlyClearTheArrivalFlagNearby)
{
    SkygateDestinations table;
    buildSkygateDestinations(table);
    Item* hero = avatar();
    // Gate numbers start at 1 and table indexes at 0, so the gate armed with 3 below belongs to
    // entry 2. It is placed 100 units from that entry's own position, which makes it the gate the
    // player has just arrived at.
    const Vector3 third = table[2].position;
    Item* near = world.add(skygate::gateType,
                           {static_cast<std::int32_t>(third.x) + 100, static_cast<std::int32_t>(third.y),
                            static_cast<std::int16_t>(third.z)});
    world.setProperty(near, skygate::armedProperty, 3);
    world.setProperty(near, skygate::effectProperty, 17);
    // Any value other than 0 would do here; it lets the check below see that the contact cleared
    // the flag. The same contact stops the effect whose number the gate keeps, 17, and must not
    // change the map.
    GlobalFlags::set(skygate::arrivalFlag, 9);
    send(near, usecodeEvent::Contact, hero, 0, contactBegan);
    EXPECT_EQ(GlobalFlags::get(skygate::arrivalFlag), 0);
    EXPECT_EQ(stoppedEffects, (std::vector<int>{17}));
    EXPECT_TRUE(mapCalls.empty());

    Item* far = world.add(skygate::gateType, {1000, 1000, 0});
    // Number 7 leads to entry 6 of the table, whose map is 22. This gate stands far from that
    // destination, so the contact travels instead of only clearing the flag.
    world.setProperty(far, skygate::armedProperty, 7);
    send(far, usecodeEvent::Contact, world.add(3000, {0, 0, 0}), 0, contactBegan);
    EXPECT_TRUE(mapCalls.empty()) << "only the avatar travels";
    send(far, usecodeEvent::Contact, hero, 0, contactBegan);
    // The size is asserted before the first entry is read, because reading an empty vector would
    // be undefined.
    ASSERT_EQ(mapCalls.size(), 1u);
    EXPECT_EQ(mapCalls[0].map, 22);
    EXPECT_FLOAT_EQ(mapCalls[0].position.x, 5665.0f);
    // Travel sets the arrival flag to 1 and disarms the gate by writing 0, so the same gate does
    // not send the player again until it is armed anew.
    EXPECT_EQ(GlobalFlags::get(skygate::arrivalFlag), 1);
    EXPECT_EQ(world.getProperty(far, skygate::armedProperty), 0);

    // Unarmed: the nearest relay marker within 384 fires; out of range nothing.
    Item* idle = world.add(skygate::gateType, {5000, 5000, 0});
    // The marker is 200 units from the gate, inside the range of 384. The trigger is recorded on
    // the marker and not on the gate, and an ending fires 1.
    Item* marker = world.add(mechanism::markerType, {5200, 5000, 0});
    send(idle, usecodeEvent::Contact, hero, 0, contactEnded);
    EXPECT_EQ(firedOn(marker), (std::vector<int>{1}));
    // Numbers outside 1..8 do nothing.
    world.setProperty(idle, skygate::armedProperty, 9);
    // Number 9 is neither unarmed nor a destination, so the marker gets no second trigger and the
    // single map change from the far gate remains the only one.
    send(idle, usecodeEvent::Contact, hero, 0, contactBegan);
    EXPECT_EQ(firedOn(marker).size(), 1u);
    EXPECT_EQ(mapCalls.size(), 1u);
}

TEST(SkygateDestinationsTest, WordsMatchInAnyCase)
{
    SkygateDestinations table;
    buildSkygateDestinations(table);
    // A match gives the index in the table, here 2, and no match gives -1. The whole word must
    // agree: a shorter beginning, an extra letter and an empty word all fail.
    EXPECT_EQ(findSkygateDestination(table, "vosk"), 2);
    EXPECT_EQ(findSkygateDestination(table, "VoSK"), 2);
    EXPECT_EQ(findSkygateDestination(table, "vos"), -1);
    EXPECT_EQ(findSkygateDestination(table, "voskx"), -1);
    EXPECT_EQ(findSkygateDestination(table, ""), -1);
    EXPECT_EQ(table[6].map, 22);
}
