// Where an NPC lives: its body in the NPC item store (map 0), its live item on a loaded map, and
// the moves between them; its home position in item properties 70 and 71; its equipment as offsets
// in the store that holds what it carries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ArmourTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/NpcHudSignal.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int Loaded = NpcWorld::Loaded;
constexpr int Unloaded = NpcWorld::Unloaded;
constexpr int Walker = 20;
constexpr int Generic = 21;

// Whether the item the read answers is the same after the handle table was saved and loaded
// again (its rows name each item by its position in the store of their map).
template <typename Read>
bool handleTableKeeps(Read read, const Item* item)
{
    std::vector<std::uint8_t> bytes;
    ItemHandleTable::save(bytes);
    const bool loaded = ItemHandleTable::load(bytes);
    const bool kept = loaded && read() == item;
    ItemHandleTable::finishLoad();
    return kept;
}

// NPC 20 with its body in map 0, placed on map 5; NPC 21 a template.
class NpcPlacesTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        for (int npc : {Walker, Generic})
            ASSERT_TRUE(placeNpc(npc, 2000, 3000, 12));
        npcTable[Generic].flags |= NPCFlag::Template;
        npcs->onMapLoaded(*map);
    }
    // The avatar's item on the loaded map with its body shown (showAvatarBody), and back.
    void placeShownAvatar(ItemHandle& avatarItem, RegistryManager& registry, Element& body);
    void removeShownAvatar();
};

TEST_F(NpcPlacesTest, MovesKeepOneItemWhereTheRecordSaysAndTemplatesStay)
{
    ASSERT_NE(npcs->liveItem(Walker), nullptr) << "the loaded map builds the body's item";
    EXPECT_EQ(npcs->liveItem(Walker)->getWorldPosition(), WorldPoint(2000, 3000, 12));
    EXPECT_EQ(npcs->liveItem(Generic), nullptr) << "a template has no item of its own";
    MapItemStore* possessions = maps->findMap(0)->itemStore();
    const Item* body = npcs->bodyItem(Walker);

    struct Case {
        const char* what;
        int npc;
        int map;
        WorldPoint to;
        bool live;            // a live item answered and kept
        MapItemStore* holder; // where NPCRecord::getItem finds the NPC
        int recordMap;        // the record's map afterwards
    };
    const std::vector<Case> cases = {
        {"to map 0: only the body is left", Walker, 0, {10, 20, 0}, false, possessions, 0},
        {"back to the loaded map", Walker, Loaded, {2500, 2600, 5}, true, map->itemStore(), Loaded},
        {"within the loaded map", Walker, Loaded, {2700, 2600, 5}, true, map->itemStore(), Loaded},
        {"to a map with no pool file: not loaded, the body stands in", Walker, Unloaded, {900, 900, 0}, false,
         possessions, Unloaded},
        {"a template is never moved", Generic, 0, {1, 1, 0}, false, possessions, Loaded},
    };
    for (const Case& c : cases) {
        Item* answered = npcs->moveNpc(c.npc, c.map, c.to);
        EXPECT_EQ(answered != nullptr, c.live) << c.what;
        EXPECT_EQ(npcs->liveItem(c.npc), answered) << c.what;
        const Item* found = npcTable[c.npc].getItem();
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(storeHolding(found), c.holder) << c.what;
        EXPECT_EQ(found->type(), c.npc) << c.what;
        EXPECT_EQ(npcTable[c.npc].mapNumber, c.recordMap) << c.what;
        if (c.live) {
            EXPECT_EQ(answered->getWorldPosition(), c.to) << c.what;
            EXPECT_EQ(npcs->bodyItem(c.npc), body) << c.what << ": the body stays in the NPC item store";
        }
    }
    EXPECT_FALSE(maps->findMap(Unloaded) && maps->findMap(Unloaded)->loaded);
}

// An item built on a map while another store, or none, is current (a map loading, a move to a
// map that is not shown) is the NPC's live item, and its handle names its own map's store.
TEST_F(NpcPlacesTest, ItemsBuiltOffTheCurrentMapAreKeptWithTheirOwnStore)
{
    MapItemStore* possessions = maps->findMap(0)->itemStore();
    for (MapItemStore* current : {static_cast<MapItemStore*>(nullptr), possessions}) {
        ASSERT_EQ(npcs->moveNpc(Walker, 0, {10, 20, 0}), nullptr);
        currentItemStore = current;
        ItemHandleTable::setCurrentStore(current);
        Item* answered = npcs->moveNpc(Walker, Loaded, {2500, 2600, 5});
        currentItemStore = map->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(npcs->liveItem(Walker), answered);
        EXPECT_EQ(ItemHandle(answered).itemStore(), map->itemStore());
    }
    // A map that is loading builds its NPCs' items before the map table holds it.
    ASSERT_EQ(npcs->moveNpc(Walker, Unloaded, {900, 900, 0}), nullptr);
    GameMap* loading = maps->getMap(Unloaded);
    ASSERT_NE(loading, nullptr);
    Item* built = npcs->liveItem(Walker);
    ASSERT_NE(built, nullptr) << "the loaded map builds the body's item";
    EXPECT_TRUE(loading->itemStore()->ownsRecord(built));
    EXPECT_TRUE(handleTableKeeps([&] { return npcs->liveItem(Walker); }, built));
}

TEST_F(NpcPlacesTest, HomeHeightsAreStoredSignAndMagnitude)
{
    NPCRecord& record = npcTable[Walker];
    ItemHandle item(npcs->liveItem(Walker));
    ASSERT_NE(item.get(), nullptr);
    struct Case {
        std::int16_t z;
        std::uint32_t code;
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{-5, 0x8005}, Case{-300, 0x812C}, Case{0x7FFF, 0x7FFF}}) {
        record.positionX = 0x123456;
        record.positionY = 0x0ABCDE;
        record.positionZ = c.z;
        record.storeHomePosition(true);
        const auto px = static_cast<std::uint32_t>(item.getProperty(70));
        const auto py = static_cast<std::uint32_t>(item.getProperty(71));
        EXPECT_EQ(px & 0xFFFFFF, 0x123456u) << c.z;
        EXPECT_EQ(py & 0xFFFFFF, 0x0ABCDEu) << c.z;
        EXPECT_EQ((px >> 24) | (py >> 24) << 8, c.code) << c.z;
        record.positionZ = 99;
        std::int32_t home[3];
        record.getHomePosition(home);
        EXPECT_EQ(home[0], 0x123456);
        EXPECT_EQ(home[1], 0x0ABCDE);
        EXPECT_EQ(home[2], c.z);
    }
    // Without both properties the home is the record's position; off the current map only the
    // pending flag is set.
    item.setProperty(71, -1);
    std::int32_t home[3];
    record.getHomePosition(home);
    EXPECT_EQ(home[2], 99);
    record.mapNumber = Unloaded;
    record.storeHomePosition(true);
    EXPECT_TRUE(record.stateFlags & NPCStateFlag::HomePending);
    EXPECT_EQ(item.getProperty(71), -1);
}

// An item equipped by an NPC whose body lies in the NPC item store goes into that store and its
// slot holds its offset there; a template's slot is an offset in the current map's store. Either
// follows its item when the store moves the record to another cell.
TEST_F(NpcPlacesTest, EquipmentSlotsHoldStoreOffsetsThatFollowTheirItems)
{
    MapItemStore& possessions = *maps->findMap(0)->itemStore();
    MapItemStore& here = *map->itemStore();
    NPCRecord& walker = npcTable[Walker];
    walker.equipItem(1, make(here, 1042, 2010, 3000));
    ItemHandle sword(walker.getEquipped(1));
    ASSERT_NE(sword.get(), nullptr);
    EXPECT_EQ(sword.get()->type(), 1042);
    EXPECT_EQ(walker.equipmentStore(), &possessions);
    EXPECT_TRUE(possessions.ownsRecord(sword.get())) << "the item went into what the NPC carries";
    EXPECT_EQ(sword.get()->getContainer(), npcs->bodyItem(Walker));
    EXPECT_EQ(walker.equipment[1], possessions.full().offsetOf(sword.get()));

    // The template keeps a bag with a dagger inside on the current map.
    NPCRecord& generic = npcTable[Generic];
    Item* bag = make(here, 700, 1000, 1000);
    ASSERT_NE(bag, nullptr);
    const std::int32_t bagLink = here.linkOf(bag);
    ItemHandle dagger(here.addToContainer(bag, here.unlinkItem(make(here, 1043, 1010, 1000)), nullptr, false));
    ASSERT_NE(dagger.get(), nullptr);
    generic.equipment[2] = here.full().offsetOf(dagger.get());
    ASSERT_EQ(generic.getEquipped(2), dagger.get());

    struct Case {
        const char* what;
        MapItemStore& store;
        Item* container;
        NPCRecord& record;
        int slot;
        const ItemHandle& item;
    };
    const Case cases[] = {
        {"the body moves in the NPC item store", possessions, npcs->bodyItem(Walker), walker, 1, sword},
        {"the template's bag moves on the current map", here, here.recordAtLink(bagLink), generic, 2, dagger},
    };
    for (const Case& c : cases) {
        const std::uint32_t before = c.record.equipment[c.slot];
        ASSERT_NE(c.container, nullptr) << c.what;
        ASSERT_NE(c.store.moveItem(c.container, WorldPoint(9000, 5000, 0), nullptr), nullptr) << c.what;
        EXPECT_NE(c.record.equipment[c.slot], before) << c.what << ": the record moved to another cell";
        EXPECT_EQ(c.record.getEquipped(c.slot), c.item.get()) << c.what;
    }
}

// Offsets read from the archive or a save are checked against the equipment store as the NPC
// binds: one outside the pool, off a record boundary, on a freed record or on an item the NPC does
// not carry empties its slot; the NPC data block keeps good offsets as they are.
TEST_F(NpcPlacesTest, LoadedEquipmentOffsetsAreCheckedAndTheNpcBlockRoundTrips)
{
    MapItemStore& possessions = *maps->findMap(0)->itemStore();
    NPCRecord& walker = npcTable[Walker];
    walker.equipItem(1, make(*map->itemStore(), 1042, 2010, 3000));
    ItemHandle sword(walker.getEquipped(1));
    const std::uint32_t good = walker.equipment[1];
    ASSERT_NE(good, 0u);
    walker.equipmentNodes[1] = 7; // a model shown on a body that is gone after the load
    // A saved table has the player character on a map with terrain, not on the NPC item store.
    npcTable[0].mapNumber = Loaded;

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(npcs->saveBlock());
    }
    EXPECT_EQ(std::ftell(file), long(NPCDataManager::blockSize));
    Item* live = npcs->liveItem(Walker);
    walker.equipment[1] = 0;
    npcs->setLiveItem(Walker, nullptr);
    std::rewind(file);
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(npcs->loadBlock());
    }
    std::fclose(file);
    EXPECT_EQ(walker.equipment[1], good);
    EXPECT_EQ(walker.getEquipped(1), sword.get());
    EXPECT_EQ(walker.equipmentNodes[1], 0u);
    EXPECT_EQ(npcs->liveItem(Walker), live);

    Item* stray = make(possessions, 1044, 500, 500);
    ASSERT_NE(stray, nullptr);
    Item* freed = make(possessions, 1045, 600, 500);
    const std::uint32_t freedOffset = possessions.full().offsetOf(freed);
    possessions.destroyItem(freed, false);
    walker.equipment[0] = possessions.full().getCommitted() + 64;
    walker.equipment[2] = good + 4;
    walker.equipment[3] = freedOffset;
    walker.equipment[4] = possessions.full().offsetOf(stray);
    walker.checkEquipment();
    for (int slot : {0, 2, 3, 4})
        EXPECT_EQ(walker.equipment[slot], 0u) << slot;
    EXPECT_EQ(walker.equipment[1], good);
}

} // namespace

namespace {

// What the equipping effects asked for, in order.
std::vector<std::string> effectTrace;
std::uint32_t nextEffectId = 0;

std::string words(const float parameters[12])
{
    std::string text;
    for (int i = 0; i < 12 && parameters[i] != -1.0f; ++i)
        text += " " + std::to_string(static_cast<int>(parameters[i] * 10.0f));
    return text;
}

// The avatar's torch process: bound to its bearer, it notes being put out.
class TestTorch : public ItemProcess {
public:
    explicit TestTorch(Item* bearer)
    {
        procType = 212;
        addItem(bearer);
    }
    void run() override {}
};

const NPCRecord::EquipEffectPort recordingPort{
    [](int effect, Item*, const float parameters[12]) {
        effectTrace.push_back("item " + std::to_string(effect) + words(parameters));
        return ++nextEffectId;
    },
    [](int effect, const Vector3&, const float parameters[12]) {
        effectTrace.push_back("point " + std::to_string(effect) + words(parameters));
        return ++nextEffectId;
    },
    [](std::uint32_t id) { effectTrace.push_back("stop " + std::to_string(id)); },
    [](Item* bearer, Item*, int node) {
        new TestTorch(bearer);
        effectTrace.push_back("torch at " + std::to_string(node));
    },
    [](ItemProcess&) { effectTrace.push_back("torch out"); },
};

constexpr std::int32_t HandNode = 51;
constexpr std::int32_t MagicNode = 60;
Element* effectBody = nullptr;

int childCount(const ElementInstance& node)
{
    int count = 0;
    for (const ElementInstance* child = node.firstChild; child; child = child->nextSibling)
        ++count;
    return count;
}

Element* oneNodeModel(int appearance)
{
    auto* model = new Element;
    auto node = std::make_unique<ElementInstance>();
    node->nameId = 1000 + appearance;
    model->setRoot(std::move(node));
    return model;
}

// The hard points and the magic node named in the registry, and the avatar's body shown as a model
// of the hand node for its item, its equipping effects recorded.
void showAvatarBody(RegistryManager& registry, Element& body, Item* avatarItem)
{
    registry.loadText("51 HARD_1\r\n52 HARD_6\r\n60 NODE_MAGIC1\r\n");
    resolveHardPoints();
    body.item = avatarItem;
    auto root = std::make_unique<ElementInstance>();
    root->nameId = HandNode;
    body.setRoot(std::move(root));
    effectBody = &body;
    NPCRecord::setEquipmentModelSources(oneNodeModel,
                                        [](const NPCRecord& r) { return r.getIndex() == 0 ? effectBody : nullptr; });
    NPCRecord::setEquipEffectPort(recordingPort);
}

} // namespace

void NpcPlacesTest::placeShownAvatar(ItemHandle& avatarItem, RegistryManager& registry, Element& body)
{
    initProcessTable();
    avatarItem = ItemHandle(make(*map->itemStore(), 0, 2100, 3000));
    ASSERT_NE(avatarItem.get(), nullptr);
    npcs->setLiveItem(0, avatarItem.get());
    showAvatarBody(registry, body, avatarItem.get());
}

void NpcPlacesTest::removeShownAvatar()
{
    NPCRecord::setEquipEffectPort({});
    NPCRecord::setEquipmentModelSources(nullptr, nullptr);
    effectBody = nullptr;
    npcs->setLiveItem(0, nullptr);
    killAllProcesses();
    initProcessTable();
}

// The avatar's weapons start and stop their equipping effects as they enter and leave a slot: world
// effects with their numbers, models hung at the magic node, the torch process, the mana boost.
// Most show only in the weapon hand; another NPC's weapons show none.
TEST_F(NpcPlacesTest, TheAvatarsWeaponsStartAndStopTheirEquippingEffects)
{
    MapItemStore& here = *map->itemStore();
    ItemHandle avatarItem;
    RegistryManager registry;
    Element body;
    ASSERT_NO_FATAL_FAILURE(placeShownAvatar(avatarItem, registry, body));
    auto* magic = new ElementInstance;
    magic->nameId = MagicNode;
    magic->parentNameId = HandNode;
    ASSERT_TRUE(body.addNode(magic));

    struct Case {
        int npc;
        int type;
        int slot;
        std::vector<std::string> onEquip;
        std::vector<std::string> onUnequip;
        int modelsShown; // models hung at the magic node while equipped
        int manaRise;
    };
    const Case cases[] = {
        {0, 4773, 1, {"item 6 44930 200"}, {"stop 1"}, 0, 0},
        {0, 5682, 1, {"item 6 54350 300"}, {"stop 1"}, 0, 0},
        {0, 4773, 2, {}, {}, 0, 0},
        {0, 5683, 1, {"point 30 20 200 R 10 640"}, {}, 0, 0},
        {0, 5676, 1, {}, {}, 2, 0},
        {0, 5676, 2, {}, {}, 0, 0},
        {0, 5217, 1, {"item 1009 0 5 45260 600"}, {"stop 1"}, 1, 0},
        {0, 5677, 1, {"point 14 30 20 640"}, {}, 0, 0},
        {0, 5677, 3, {}, {}, 0, 0},
        {0, 5671, 1, {}, {}, 0, 0},
        {0, 5426, 6, {}, {}, 0, 5},
        {0, 4936, 1, {}, {}, 0, 0},
        {0, 576, 0, {"torch at -1"}, {"torch out"}, 0, 0},
        {0, 864, 0, {"torch at -1"}, {"torch out"}, 0, 0},
        {Walker, 4773, 1, {}, {}, 0, 0},
        {Walker, 5426, 6, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string what = "NPC " + std::to_string(c.npc) + " type " + std::to_string(c.type) + " slot " +
                                 std::to_string(c.slot);
        NPCRecord& record = npcTable[c.npc];
        record.maxMana = record.baseMaxMana = record.mana = 10;
        effectTrace.clear();
        nextEffectId = 0;
        ItemHandle weapon(make(here, c.type, 2100, 3100));
        ASSERT_NE(weapon.get(), nullptr) << what;
        record.equipItem(c.slot, weapon.get());
        ASSERT_NE(record.getEquipped(c.slot), nullptr) << what;
        std::vector<std::string> started = effectTrace;
        for (std::string& line : started)
            if (line.rfind("point 30 ", 0) == 0) {
                // The spark count is drawn from 5 to 7.
                const std::string count = line.substr(15, 3);
                EXPECT_TRUE(count == " 50" || count == " 60" || count == " 70") << what << ": " << line;
                line.replace(15, 3, " R");
            }
        EXPECT_EQ(started, c.onEquip) << what;
        EXPECT_EQ(childCount(*magic), c.modelsShown) << what;
        EXPECT_EQ(record.maxMana, 10 + c.manaRise) << what;
        EXPECT_EQ(record.baseMaxMana, 10 + c.manaRise) << what;
        if (c.type == 576 || c.type == 864) {
            ASSERT_NE(findItemProcess(avatarItem.get(), 212), nullptr) << what;
            EXPECT_TRUE(findItemProcess(weapon.get(), 212) == nullptr) << what;
        }

        effectTrace.clear();
        record.unequipSlot(c.slot);
        EXPECT_EQ(effectTrace, c.onUnequip) << what;
        EXPECT_EQ(childCount(*magic), 0) << what;
        EXPECT_EQ(record.maxMana, 10) << what;
        EXPECT_EQ(record.equipEffectPrimary, 0u) << what;
        EXPECT_EQ(record.equipEffectSecondary, 0u) << what;
        EXPECT_EQ(findItemProcess(avatarItem.get(), 212), nullptr) << what << ": the torch process ended";
    }

    // A second torch ends the first torch's process before lighting its own.
    ItemHandle first(make(here, 576, 2100, 3100));
    ItemHandle second(make(here, 576, 2100, 3200));
    npcTable[0].equipItem(0, first.get());
    ItemProcess* burning = findItemProcess(avatarItem.get(), 212);
    ASSERT_NE(burning, nullptr);
    npcTable[0].equipItem(2, second.get());
    EXPECT_TRUE(burning->hasFlag(Process::FlagTerminated));
    EXPECT_NE(findItemProcess(avatarItem.get(), 212), nullptr);
    removeShownAvatar();
}

// The mana ring raises the avatar's maxima, not its mana, each time it goes on (a map change puts
// it on again); taking it off lowers them, caps the mana and tells the heads-up bar of the loss.
TEST_F(NpcPlacesTest, TheManaRingRaisesOnlyTheMaximaAndItsRemovalSignalsALoss)
{
    constexpr int ManaRing = 5426, RingSlot = 6;
    static std::vector<NpcHudSignal> signals;
    signals.clear();
    NpcHud::signal = [](NpcHudSignal signal) { signals.push_back(signal); };
    MapItemStore& here = *map->itemStore();
    ItemHandle avatarItem;
    RegistryManager registry;
    Element body;
    ASSERT_NO_FATAL_FAILURE(placeShownAvatar(avatarItem, registry, body));
    NPCRecord& avatar = npcTable[0];
    avatar.mapNumber = Loaded;
    avatar.maxMana = avatar.baseMaxMana = 10;
    avatar.mana = 4;
    ItemHandle ring(make(here, ManaRing, 2100, 3100));
    avatar.equipItem(RingSlot, ring.get());
    EXPECT_EQ(avatar.maxMana, 15);
    EXPECT_EQ(avatar.baseMaxMana, 15);
    EXPECT_EQ(avatar.mana, 4) << "putting it on gives no mana";
    EXPECT_EQ(signals, std::vector<NpcHudSignal>{NpcHudSignal::ManaGain});

    avatar.removeEquipEffects();
    avatar.mana = 3;
    npcs->bindBody(avatarItem.get());
    EXPECT_EQ(avatar.maxMana, 15) << "on the next map";
    EXPECT_EQ(avatar.mana, 3) << "a map change refills nothing";

    avatar.mana = 15;
    signals.clear();
    avatar.unequipSlot(RingSlot);
    EXPECT_EQ(avatar.maxMana, 10);
    EXPECT_EQ(avatar.baseMaxMana, 10);
    EXPECT_EQ(avatar.mana, 10);
    EXPECT_EQ(signals, std::vector<NpcHudSignal>{NpcHudSignal::ManaLoss});
    NpcHud::signal = nullptr;
    removeShownAvatar();
}

// Binding the avatar's body shows its worn armour sets on it again; another NPC's binding asks for
// no set model.
TEST_F(NpcPlacesTest, BindingTheAvatarsBodyShowsItsWornArmourAgain)
{
    static std::vector<int> asked;
    static Element* shownAvatar = nullptr;
    asked.clear();
    ItemHandle avatarItem;
    RegistryManager registry;
    Element body;
    ASSERT_NO_FATAL_FAILURE(placeShownAvatar(avatarItem, registry, body));
    shownAvatar = &body;
    setArmourModelSources([](int appearance) -> Element* {
        asked.push_back(appearance);
        return nullptr;
    }, [] { return shownAvatar; });
    wornArmourSets = {3, 0, 0, 0, 0, 0};
    npcs->bindBody(npcs->liveItem(Walker));
    EXPECT_TRUE(asked.empty());
    npcs->bindBody(avatarItem.get());
    EXPECT_FALSE(asked.empty()) << "the worn set's model is asked for";
    wornArmourSets = {};
    setArmourModelSources(nullptr, nullptr);
    shownAvatar = nullptr;
    removeShownAvatar();
}

// A weapon hangs along its hard point's own axis, which the sample body turns half round x so that
// the blade runs down the hand; a held item that is no weapon (a cup) undoes that turn and hangs
// as the hand holds it, upright, unless an attach-adjust row (the smith's hammer) places it.
TEST_F(NpcPlacesTest, OnlyWeaponsTakeTheTurnOfTheirHardPoint)
{
    ItemHandle avatarItem;
    RegistryManager registry;
    Element body;
    ASSERT_NO_FATAL_FAILURE(placeShownAvatar(avatarItem, registry, body));
    const Quaternion halfTurn = Quaternion::fromAxisLetter('x', std::numbers::pi_v<float>);
    body.root()->setOrientation(halfTurn);

    const struct {
        int type;
        bool upright;
    } cases[] = {{1042, false}, {3692, false}, {802, true},
                 // Its attach-adjust row (no turn) places it in the hand's frame, as a weapon lies.
                 {1386, false}};
    for (const auto& c : cases) {
        ItemHandle held(make(*map->itemStore(), c.type, 2100, 3100));
        ASSERT_NE(held.get(), nullptr) << c.type;
        npcTable[0].equipItem(1, held.get());
        ASSERT_NE(npcTable[0].equipmentNodes[1], 0u) << c.type;
        const ElementInstance* hung = body.root()->firstChild;
        ASSERT_NE(hung, nullptr) << c.type;
        // The hung model's turn in the hand's frame.
        const Quaternion inHand = Quaternion::product(halfTurn, hung->getOrientation()).canonical();
        const Quaternion expected = (c.upright ? Quaternion::identity : halfTurn).canonical();
        EXPECT_NEAR(inHand.w, expected.w, 1e-5f) << c.type;
        EXPECT_NEAR(inHand.x, expected.x, 1e-5f) << c.type;
        EXPECT_NEAR(inHand.y, expected.y, 1e-5f) << c.type;
        EXPECT_NEAR(inHand.z, expected.z, 1e-5f) << c.type;
        npcTable[0].unequipSlot(1);
        EXPECT_EQ(body.root()->firstChild, nullptr) << c.type;
    }
    removeShownAvatar();
}

// Binding the avatar's body, leaving a map and restoring a game start or stop its equipping effects
// once each: a flame-aura weapon in the hand and a mana ring. The mana boost is not raised again
// by a binding while it runs, nor by a restore (the restored maxima hold it).
TEST_F(NpcPlacesTest, BindingMapChangesAndRestoresStartAndStopEquippingEffectsOnce)
{
    MapItemStore& here = *map->itemStore();
    initProcessTable();
    ItemHandle avatarItem(make(here, 0, 2100, 3000));
    ASSERT_NE(avatarItem.get(), nullptr);
    avatarItem.get()->setFlagWord(avatarItem.get()->flags() | Item::flagShown);
    npcs->setLiveItem(0, avatarItem.get());
    RegistryManager registry;
    Element body;
    showAvatarBody(registry, body, avatarItem.get());
    NPCRecord& avatar = npcTable[0];
    avatar.mapNumber = Loaded;
    avatar.maxMana = avatar.baseMaxMana = avatar.mana = 10;
    nextEffectId = 0;
    effectTrace.clear();
    ItemHandle flame(make(here, 4773, 2100, 3100));
    ItemHandle ring(make(here, 5426, 2100, 3200));
    avatar.equipItem(1, flame.get());
    avatar.equipItem(6, ring.get());
    ASSERT_EQ(effectTrace, std::vector<std::string>{"item 6 44930 200"});
    ASSERT_EQ(avatar.maxMana, 15);

    struct Step {
        const char* name;
        void (*run)(NPCDataManager& npcs, Item* avatarItem);
        std::vector<std::string> trace;
        int maxMana;
        bool running;
    };
    const Step steps[] = {
        {"binding the body while they run", [](NPCDataManager& n, Item* a) { n.bindBody(a); }, {}, 15, true},
        {"unbinding and binding again",
         [](NPCDataManager& n, Item* a) {
             n.unbindBody(a);
             n.setLiveItem(0, a);
             n.bindBody(a);
         },
         {},
         15,
         true},
        {"leaving the map", [](NPCDataManager&, Item*) { npcTable[0].removeEquipEffects(); }, {"stop 1"}, 10, false},
        {"leaving it again", [](NPCDataManager&, Item*) { npcTable[0].removeEquipEffects(); }, {}, 10, false},
        {"binding on the next map", [](NPCDataManager& n, Item* a) { n.bindBody(a); }, {"item 6 44930 200"}, 15, true},
        {"binding there again", [](NPCDataManager& n, Item* a) { n.bindBody(a); }, {}, 15, true},
        {"restoring a game saved with them running",
         [](NPCDataManager& n, Item*) {
             npcTable[0].forgetEquipEffects();
             npcTable[0].resumeEquipEffects();
             n.showAllEquipment();
         },
         {},
         15,
         true},
        {"leaving the restored map", [](NPCDataManager&, Item*) { npcTable[0].removeEquipEffects(); }, {"stop 2"}, 10,
         false},
    };
    for (const Step& step : steps) {
        effectTrace.clear();
        step.run(*npcs, avatarItem.get());
        EXPECT_EQ(effectTrace, step.trace) << step.name;
        EXPECT_EQ(avatar.maxMana, step.maxMana) << step.name;
        EXPECT_EQ(avatar.baseMaxMana, step.maxMana) << step.name;
        EXPECT_EQ(avatar.equipEffectRunning(1), step.running) << step.name;
        EXPECT_EQ(avatar.equipEffectRunning(6), step.running) << step.name;
        EXPECT_NE(avatar.equipmentNodes[1], 0u) << step.name << ": the weapon stays shown";
    }

    NPCRecord::setEquipEffectPort({});
    NPCRecord::setEquipmentModelSources(nullptr, nullptr);
    effectBody = nullptr;
    npcs->setLiveItem(0, nullptr);
    avatar.clearEquipment();
    killAllProcesses();
    initProcessTable();
}

// A new item for the avatar goes the pick-up way into its inventory, marked given but not as an
// NPC's; another NPC's is marked as both and stays out of the pick-up path.
TEST_F(NpcPlacesTest, NewItemsForTheAvatarTakeThePickUpPath)
{
    MapItemStore& here = *map->itemStore();
    ItemHandle avatarItem(make(here, 0, 2100, 3000));
    ASSERT_NE(avatarItem.get(), nullptr);
    npcs->setLiveItem(0, avatarItem.get());
    static Item* taken = nullptr;
    NPCRecord::takeIntoInventory = [](Item* item) { return taken = item; };

    Item* given = npcTable[0].giveNewItem(908);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given, taken);
    EXPECT_EQ(given->type(), 908);
    EXPECT_EQ(given->flags() & 0x82u, 0x2u);

    taken = nullptr;
    Item* theirs = npcTable[Walker].giveNewItem(908);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(taken, nullptr);
    EXPECT_EQ(theirs->flags() & 0x82u, 0x82u);

    NPCRecord::takeIntoInventory = nullptr;
    npcs->setLiveItem(0, nullptr);
}

namespace {

// The controller binding places: where and facing what it was settled.
struct SettledCon : QOMovementCon {
    bool cacheIn(const Vector3& point, float yaw, bool) override
    {
        ++cacheIns;
        at = point;
        heading = yaw;
        return true;
    }
    int cacheIns = 0;
    Vector3 at;
    float heading = 0.0f;
};

SettledCon* settledCon = nullptr;

class NpcSettlingTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        for (int npc : {3, 9, 185}) {
            ASSERT_TRUE(placeNpc(npc, 2000 + npc, 3000, 12));
            npcTable[npc].creatureType = -1;
        }
        npcs->onMapLoaded(*map);
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        con = std::make_unique<SettledCon>();
        processTable().setRegistrationEnabled(registering);
        settledCon = con.get();
        QOMovementCon::setControllerLookup([](const ItemHandle&) -> QOMovementCon* { return settledCon; });
    }
    void TearDown() override
    {
        QOMovementCon::setControllerLookup(nullptr);
        mapChangeLatch = false;
        settledCon = nullptr;
        con.reset();
        NpcWorld::TearDown();
    }
    std::unique_ptr<SettledCon> con;
};

// A bound body's controller is settled at its item facing the item's yaw plus pi; while trigger
// effect 23's map-change latch is set, the companion (9) and the mount (185) are left where the
// mount seating puts them.
TEST_F(NpcSettlingTest, ABoundBodyIsSettledAtItsItemUnlessTheLatchHoldsTheRiders)
{
    const struct {
        int npc;
        bool latch;
        bool settled;
    } cases[] = {{3, false, true}, {3, true, true}, {9, true, false}, {185, true, false}, {9, false, true}};
    for (const auto& c : cases) {
        mapChangeLatch = c.latch;
        con->cacheIns = 0;
        Item* body = npcs->liveItem(c.npc);
        ASSERT_NE(body, nullptr) << c.npc;
        npcs->bindBody(body);
        EXPECT_EQ(con->cacheIns, c.settled ? 1 : 0) << c.npc << " latch " << c.latch;
        if (c.settled) {
            EXPECT_EQ(con->at.x, static_cast<float>(2000 + c.npc)) << c.npc;
            EXPECT_EQ(con->at.z, 12.0f) << c.npc;
            EXPECT_NEAR(std::fabs(con->heading), std::numbers::pi_v<float>, 1e-4f) << "an unturned item faces pi";
        }
    }
}

} // namespace

// A template's copy gets the template's inventory, each bag with what is inside it.
TEST_F(NpcPlacesTest, ARuntimeCopyGetsTheTemplatesInventoryWithTheContentsOfItsBags)
{
    MapItemStore& possessions = *maps->findMap(0)->itemStore();
    Item* inventory = make(possessions, 1400, 300, 100);
    ASSERT_NE(inventory, nullptr);
    inventory->setTag(Generic);
    Item* bag = possessions.addToContainer(inventory, make(possessions, 2342, 300, 100), nullptr, false);
    ASSERT_NE(bag, nullptr);
    Item* pouch = possessions.addToContainer(bag, make(possessions, 2343, 300, 100), nullptr, false);
    ASSERT_NE(pouch, nullptr);
    ASSERT_NE(possessions.addToContainer(pouch, make(possessions, 1500, 300, 100), nullptr, false), nullptr);

    Item* item = make(*map->itemStore(), Generic, 2000, 3000);
    ASSERT_NE(item, nullptr);
    npcs->bindBody(item);
    ASSERT_GE(item->type(), 352) << "bound to a runtime copy";
    const Item* copiedBag = item->getFirstContent();
    ASSERT_NE(copiedBag, nullptr);
    EXPECT_EQ(copiedBag->type(), 2342);
    EXPECT_EQ(copiedBag->getNextSibling(), nullptr);
    const Item* copiedPouch = copiedBag->getFirstContent();
    ASSERT_NE(copiedPouch, nullptr) << "the bag is copied with its contents";
    EXPECT_EQ(copiedPouch->type(), 2343);
    const Item* coin = copiedPouch->getFirstContent();
    ASSERT_NE(coin, nullptr) << "and so is a bag inside it";
    EXPECT_EQ(coin->type(), 1500);
    EXPECT_EQ(map->itemStore()->ownsRecord(coin), true);
    // The template's handle, taken while the map is current, names the NPC item store: the handle
    // table's save and load keep it.
    EXPECT_TRUE(handleTableKeeps([&] { return npcs->inventoryTemplate(Generic); }, inventory));
}
