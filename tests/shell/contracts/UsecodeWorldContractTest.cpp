// The usecode world's promises, written once and run against the usecode tests' stand-in
// (FakeUsecodeWorld) and the game's GameUsecodeWorld over a small map with a fast area: the nearest
// creature by tag and by type (trigger actions 85 and 86), the stored scale, placing, properties,
// markers found by tag, and whether the player sees an item's model.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "scene/WorldView.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "world/fastarea/FastArea.h"

namespace usecodeworldcontract {

constexpr int Around = 5;          // an NPC the searches start from
constexpr int Creature = 30;       // an NPC type, its own base type
constexpr int OtherCreature = 31;  // an NPC type
constexpr int KindOfCreature = 1310; // not an NPC; its base type is Creature
constexpr int Plain = 1300;
constexpr int Marker = 1134;
const WorldPoint Centre{5000, 5000, 0};
const WorldPoint FarAway{14000, 14000, 0}; // outside the fast area around the centre

std::vector<Type> types()
{
    std::vector<Type> table = testsupport::selfBasedTypes(1400);
    table[KindOfCreature].baseType = Creature;
    return table;
}

// The stand-in: the fast area is the square of 2000 around the centre.
class FakeRig {
public:
    FakeRig() : fake_(baseTypes()) {}
    UsecodeWorld& world() { return fake_; }
    Item* add(int type, WorldPoint at, std::uint16_t tag = 0)
    {
        const bool inFastArea = std::abs(at.x - Centre.x) <= 2000 && std::abs(at.y - Centre.y) <= 2000;
        return fake_.add(type, at, inFastArea ? Item::flagShown : 0, tag);
    }
    // The NPCs that can fight: every NPC, for the stand-in's notes.
    void fighters(std::initializer_list<int>) {}
    // The NPC the last hostility set the NPC against, or -1.
    int foeOf(int npc) const
    {
        int foe = -1;
        for (const std::string& call : fake_.npcCalls) {
            std::istringstream words(call);
            std::string what;
            int who = -1, whom = -1;
            if (words >> what >> who >> whom && what == "hostile" && who == npc)
                foe = whom;
        }
        return foe;
    }

private:
    static std::vector<int> baseTypes()
    {
        std::vector<int> bases;
        for (const Type& type : types())
            bases.push_back(type.baseType);
        return bases;
    }
    FakeUsecodeWorld fake_;
};

// The game's world over a flat map whose fast area stands around the centre.
class GameRig : protected FastAreaWorld {
public:
    GameRig()
    {
        const std::vector<Type> table = types();
        buildWorld({FirstMap}, SizeTiles, nullptr, &table);
        area_ = std::make_unique<FastArea>();
        view_.setCameraMode(0);
        setUsecodeWorld(&GameUsecodeWorld::instance());
        previousMode_ = std::exchange(::gameMode, 1);
    }
    ~GameRig()
    {
        ::gameMode = previousMode_;
        setUsecodeWorld(nullptr);
        killAllProcesses();
        area_.reset();
        tearDownWorld();
    }
    UsecodeWorld& world() { return GameUsecodeWorld::instance(); }
    Item* add(int type, WorldPoint at, std::uint16_t tag = 0)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(static_cast<std::uint16_t>(type), 7, at.x, at.y, at.z, 0)
                         ? store.placeItem(at.x, at.y, at.z, nullptr)
                         : nullptr;
        if (item)
            item->setTag(tag);
        view_.setCameraTarget(static_cast<float>(Centre.x), static_cast<float>(Centre.y), 0.0f);
        area_->update(&view_, maps[FirstMap].get(), true, true);
        return item;
    }
    // The NPCs that can fight get their combatants.
    void fighters(std::initializer_list<int> npcs)
    {
        for (int npc : npcs)
            combat_.addCombatant(npc);
    }
    int foeOf(int npc) const
    {
        const Combatant* combatant = combat_.getCombatant(npc);
        return combatant ? combatant->target : -1;
    }

private:
    CombatSystem combat_;
    WorldView view_;
    std::unique_ptr<FastArea> area_;
    int previousMode_ = 0;
};

template <typename Rig> class UsecodeWorldContract : public ::testing::Test {
protected:
    // An item the test expects shown in the fast area, or not.
    Item* add(int type, WorldPoint at, std::uint16_t tag = 0)
    {
        Item* item = rig.add(type, at, tag);
        EXPECT_NE(item, nullptr);
        return item;
    }
    Rig rig;
};

using Rigs = ::testing::Types<FakeRig, GameRig>;
class RigNames {
public:
    template <typename T> static std::string GetName(int)
    {
        return std::is_same_v<T, GameRig> ? "Game" : "StandIn";
    }
};
TYPED_TEST_SUITE(UsecodeWorldContract, Rigs, RigNames);

// The nearest creature within 1000 units: by tag, or by the base type of its type; mode 64 (action
// 85's 65) looks among NPCs only, mode 2 (action 86's) among every item; the item searched from is
// left out, however well it matches.
TYPED_TEST(UsecodeWorldContract, TheNearestCreatureIsFoundByTagOrByType)
{
    UsecodeWorld& world = this->rig.world();
    Item* around = this->add(Around, Centre, 44);
    Item* taggedNpc = this->add(OtherCreature, {5400, 5000, 0}, 44);
    Item* taggedThing = this->add(Plain, {5150, 5000, 0}, 44);
    this->add(OtherCreature, {6100, 5000, 0}, 44); // beyond 1000
    Item* creature = this->add(Creature, {4700, 5000, 0});
    this->add(Creature, {5000, 5600, 0});
    Item* kind = this->add(KindOfCreature, {5200, 5000, 0});
    for (Item* item : {around, taggedNpc, creature, kind})
        ASSERT_TRUE(world.isShown(item));
    const struct {
        int key;
        bool byTag;
        int mode;
        Item* found;
    } cases[] = {
        {44, true, 65, taggedNpc},  {44, true, 2, taggedThing}, {Creature, false, 65, creature},
        {Creature, false, 2, kind}, {OtherCreature, false, 2, taggedNpc}, {45, true, 2, nullptr},
        {KindOfCreature, false, 2, nullptr}, // its base type is not itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(world.findNearestCreature(around, c.key, c.byTag, c.mode), c.found)
            << "key " << c.key << (c.byTag ? " as tag" : " as type") << " mode " << c.mode;
}

// Trigger action 85 run on an NPC by a script sets it against the creature carrying the operand as
// tag, or, with bit 15, against the nearest creature of the operand's type; no creature carries a
// type's number as tag.
TYPED_TEST(UsecodeWorldContract, ActionEightyFiveSetsTheNpcAgainstTheCreatureOfItsKey)
{
    this->add(Around, Centre);
    this->add(OtherCreature, {5400, 5000, 0}, 44);
    this->add(Creature, {4700, 5000, 0});
    this->rig.fighters({Around, OtherCreature, Creature});
    constexpr int ScriptProperty = 62;
    testsupport::TempDir folder;
    const struct {
        int operand, foe;
    } cases[] = {{Creature, -1}, {44, OtherCreature}, {0x8000 | Creature, Creature}};
    for (const auto& c : cases) {
        TriggerCommand command;
        command.opcode = 85;
        command.tagClass = 0; // targets by type
        command.targetType = Around;
        command.operand = static_cast<std::uint16_t>(c.operand);
        const std::string path = folder.file("triggers.flx");
        ASSERT_TRUE(TriggerArchiveWriter::write(path, {{1, {command}}}, 4));
        std::unique_ptr<TriggerSystem> system(TriggerSystem::create(path, false));
        ASSERT_NE(system, nullptr);
        Item* post = this->add(Plain, {5100, 5100, 0}, 7);
        this->rig.world().setProperty(post, ScriptProperty, 1);
        system->triggerItem(post, 0, 0);
        EXPECT_EQ(this->rig.foeOf(Around), c.foe) << "operand " << c.operand;
    }
}

// A persistent scale keeps each factor x 100 to the nearest whole number, as trigger action 66 makes
// its factors (operand x 0.01), in the fast area or out of it; an item out of it answers the kept
// factors.
TYPED_TEST(UsecodeWorldContract, TheStoredScaleIsRoundedAndReadBack)
{
    UsecodeWorld& world = this->rig.world();
    Item* shown = this->add(Plain, {5300, 5300, 0});
    Item* away = this->add(Plain, FarAway);
    ASSERT_TRUE(world.isShown(shown));
    ASSERT_FALSE(world.isShown(away));
    for (const int operand : {5, 10, 15, 20, 23, 27, 30, 46, 57, 150, 4095}) {
        const float v = static_cast<float>(operand) * 0.01f;
        for (Item* item : {shown, away}) {
            world.setScale(item, Vector3(v, 1.0f, v), true);
            EXPECT_EQ(world.getProperty(item, 73), operand) << operand;
            EXPECT_EQ(world.getProperty(item, 74), 100) << operand;
            EXPECT_EQ(world.getProperty(item, 75), operand) << operand;
        }
        EXPECT_NEAR(world.scale(away).x, v, 0.005f) << operand;
    }
    world.setScale(away, Vector3(2.0f, 2.0f, 2.0f), false);
    EXPECT_EQ(world.getProperty(away, 73), 4095) << "a scale not kept leaves the stored one";
}

// Placing without the fit test puts the item at the point with the orientation; properties read
// back what was written.
TYPED_TEST(UsecodeWorldContract, PlacedItemsStandWhereTheyWerePutWithTheirProperties)
{
    UsecodeWorld& world = this->rig.world();
    Item* crate = this->add(Plain, {5100, 5100, 0});
    const Quaternion turned = Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_TRUE(world.place(crate, {5600, 4800, 12}, turned, false));
    EXPECT_EQ(world.position(crate), WorldPoint(5600, 4800, 12));
    EXPECT_NEAR(world.orientation(crate).z, turned.z, 1e-3f);
    EXPECT_NEAR(world.orientation(crate).w, turned.w, 1e-3f);
    for (const int id : {32, 60, 61, 83}) {
        world.setProperty(crate, id, id * 3);
        EXPECT_EQ(world.getProperty(crate, id), id * 3) << id;
    }
}

// A marker is found by its type and tag within the radius of the point, not beyond it.
TYPED_TEST(UsecodeWorldContract, AMarkerIsFoundByTagWithinItsRadius)
{
    UsecodeWorld& world = this->rig.world();
    Item* marker = this->add(Marker, {5000, 6000, 0}, 9);
    this->add(Marker, {5000, 5500, 0}, 8);
    const int map = world.currentMap();
    EXPECT_EQ(world.findItemOfTypeWithTag(map, 9, Marker, Centre, 1280), marker);
    EXPECT_EQ(world.findItemOfTypeWithTag(map, 9, Marker, {5000, 3000, 0}, 1280), nullptr);
    EXPECT_EQ(world.findItemOfTypeWithTag(map, 9, Plain, Centre, 1280), nullptr);
}

// The player sees only a model the view drew: an item out of the fast area, or one in it that
// has no model drawn yet, is not seen (a drawn model, for the game, is shown by the whole-game hint
// test, since only the view's draw pass draws one).
TYPED_TEST(UsecodeWorldContract, AnItemNotDrawnIsNotSeen)
{
    UsecodeWorld& world = this->rig.world();
    Item* shown = this->add(Plain, {5200, 5200, 0});
    Item* away = this->add(Plain, FarAway);
    ASSERT_TRUE(world.isShown(shown));
    EXPECT_FALSE(world.isModelShown(shown));
    EXPECT_FALSE(world.isModelShown(away));
}

} // namespace usecodeworldcontract
