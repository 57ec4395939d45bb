// Blows as spheres: natural and weapon strikes from body nodes and hard points, the combatants a
// swing collects once, and the spheres kept for the debug display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeKind.h"
#include "npc/StrikeZoneDebug.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "tests/world/FastAreaTestFixture.h"
#include "tools/AnimationWriter.h"
#include "world/Type.h"
#include "world/fastarea/FastAreaEntry.h"

namespace striketest {

using fastareatest::FastAreaTest;

constexpr int HandNode = 9001;   // RIGHT_HAND
constexpr int HeadNode = 9002;   // HEAD
constexpr int WeaponNode = 9003; // HARD_1, the hand-weapon slot
constexpr int BowNode = 9004;    // HARD_7, the bow hand
constexpr int Attacker = 3;
constexpr int Sword = 1042;
constexpr int Bow = 4836;
constexpr int BowVariant = 4837;
std::uint32_t zoneClock = 0;

class StrikeTest : public FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        resetNpcTable();
        seedRandom(11);
        currentItemStore = &store(FirstMap);
        registry.loadText("9001 RIGHT_HAND\r\n9002 HEAD\r\n9003 HARD_1\r\n9004 HARD_7\r\n");
        resolveStrikeNodeNames();
        resolveHardPoints();
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
        lookAt(8704, 8704);
    }
    void TearDown() override
    {
        setLogSink(previousSink);
        StrikeZoneDebug::tickCount = nullptr;
        currentItemStore = nullptr;
        resetNpcTable();
        FastAreaTest::TearDown();
    }

    // A plain combatant whose body stands at (x, y, z) with a model of the given height whose root
    // node carries every node name the tests use, one above the other at the model's origin.
    Combatant& body(int npc, float x, float y, float z = 0.0f, float height = 64.0f)
    {
        npcTable[npc].creatureType = 16;
        npcTable[npc].setStrength(2);
        Item* item = place(FirstMap, static_cast<std::uint16_t>(npc), static_cast<std::int32_t>(x),
                           static_cast<std::int32_t>(y));
        EXPECT_NE(item, nullptr);
        FastAreaEntry* entry = store(FirstMap).getFastAreaEntry(item);
        EXPECT_NE(entry, nullptr);
        if (entry && !entry->element)
            entry->element = new Element;
        Element* element = entry ? entry->element : nullptr;
        if (element) {
            element->item = item;
            element->cylinderHeight = height;
            std::unique_ptr<ElementInstance> chain;
            for (int name : {BowNode, WeaponNode, HeadNode, HandNode}) {
                auto node = std::make_unique<ElementInstance>();
                node->nameId = name;
                node->nextSibling = chain.release();
                chain = std::move(node);
            }
            element->setRoot(std::move(chain));
            element->setPosition(Vector3(x, y, z));
        }
        Combatant& combatant = *combat.adoptCombatant(new Combatant(npc));
        combatant.reach_ = 20.0f;
        combatant.resistances = DamageResistances(); // every damage type in full
        // Everybody here fights the attacker.
        if (Combatant* attacker = npc != Attacker ? combat.getCombatant(Attacker) : nullptr)
            attacker->attackers.add(npc);
        return combatant;
    }
    int damageLines(int victim) const
    {
        const std::string prefix = "damage: NPC " + std::to_string(victim) + " by " + std::to_string(Attacker);
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // An arrow item shown at the point whose model is one node, with a mesh or without.
    Item* arrowAt(const Vector3& at, const Quaternion& orientation, bool withMesh)
    {
        Item* arrow = place(FirstMap, 1298, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y));
        FastAreaEntry* entry = arrow ? store(FirstMap).getFastAreaEntry(arrow) : nullptr;
        if (!entry)
            return nullptr;
        if (!entry->element)
            entry->element = new Element;
        entry->element->item = arrow;
        auto shaft = std::make_unique<ElementInstance>();
        if (withMesh)
            shaft->setMesh(std::make_unique<Mesh>());
        entry->element->setRoot(std::move(shaft));
        entry->element->setPosition(at);
        entry->element->setOrientation(orientation);
        return arrow;
    }
    Item* weapon(int type)
    {
        Item* item = place(FirstMap, static_cast<std::uint16_t>(type), 8000, 8000);
        EXPECT_NE(item, nullptr);
        return item;
    }

    RegistryManager registry;
    NPCDataManager npcs;
    CombatSystem combat;
    std::vector<std::string> log;
    LogSink previousSink;
};

// Kind 0 (the right hand, 25 units up, radius 15) reaches both bodies beside the attacker once per
// swing; a new attack swings afresh.
TEST_F(StrikeTest, ASwingStrikesEachCombatantOnce)
{
    Combatant& attacker = body(Attacker, 8650, 8650);
    body(4, 8670, 8650);
    body(5, 8650, 8675);
    body(6, 8900, 8650); // far away
    attacker.attack();
    EXPECT_TRUE(combat.strike(attacker, 0));
    EXPECT_EQ(damageLines(4), 1);
    EXPECT_EQ(damageLines(5), 1);
    EXPECT_EQ(damageLines(6), 0);
    EXPECT_FALSE(combat.strike(attacker, 0)) << "the same swing never strikes twice";
    EXPECT_EQ(damageLines(4), 1);

    attacker.attack();
    EXPECT_TRUE(combat.strikeReaches(attacker, 0));
    EXPECT_FALSE(combat.strike(attacker, 0)) << "what strikeReaches found counts as struck";
    attacker.attack();
    npcTable[4].stateFlags &= ~NPCStateFlag::Recovering; // the first blow's invulnerability is over
    EXPECT_TRUE(combat.strike(attacker, 0));
    EXPECT_EQ(damageLines(4), 2);
}

// The vertical band of a struck body is at least 50 units tall; the horizontal test adds its
// reach to the radius.
TEST_F(StrikeTest, CollectingTakesHeightBandsAndReaches)
{
    Combatant& attacker = body(Attacker, 8650, 8650);
    Combatant& low = body(4, 8700, 8650, 0.0f, 10.0f);
    const struct {
        float centreZ, radius, dx;
        bool struck;
    } cases[] = {
        {40.0f, 15.0f, 0.0f, true},   // above its 10 units but inside the 50
        {66.0f, 15.0f, 0.0f, false},  // the band ends at 50
        {64.0f, 15.0f, 0.0f, true},
        {-16.0f, 15.0f, 0.0f, false}, // below its feet
        {10.0f, 15.0f, 34.0f, true},  // 34 less a reach of 20 is within 15
        {10.0f, 15.0f, 36.0f, false},
    };
    for (const auto& c : cases) {
        attacker.struckThisSwing.clear();
        std::vector<Combatant*> struck;
        combat.collectStruck(attacker, Sphere{Vector3(8700 - c.dx, 8650, c.centreZ), c.radius}, struck);
        EXPECT_EQ(struck.size(), c.struck ? 1u : 0u) << c.centreZ << " " << c.dx;
        EXPECT_EQ(attacker.struckThisSwing.contains(low.npcIndex), c.struck);
    }
    // The dead and the script-held are never struck.
    for (std::uint32_t flag : {NPCFlag::Dead, NPCFlag::ScriptHeld}) {
        attacker.struckThisSwing.clear();
        npcTable[4].flags |= flag;
        std::vector<Combatant*> struck;
        combat.collectStruck(attacker, Sphere{Vector3(8700, 8650, 10), 15.0f}, struck);
        EXPECT_TRUE(struck.empty()) << flag;
        npcTable[4].flags &= ~flag;
    }
}

// A blow whose node the registry does not know, or that the body lacks, makes no strike.
TEST_F(StrikeTest, NoStrikeWithoutItsNode)
{
    Combatant& attacker = body(Attacker, 8650, 8650);
    body(4, 8660, 8650);
    EXPECT_EQ(getStrikeNodeId(14), 0) << "SECT_1C is not registered";
    EXPECT_FALSE(combat.strike(attacker, 14));
    EXPECT_FALSE(combat.strike(attacker, 28));
    EXPECT_FALSE(combat.strike(attacker, -1));
    registry.loadText("9001 RIGHT_HAND\r\n9002 HEAD\r\n9003 HARD_1\r\n9004 HARD_7\r\n9100 BIP01\r\n");
    resolveStrikeNodeNames();
    EXPECT_FALSE(combat.strike(attacker, 3)) << "the body has no BIP01 node";
    EXPECT_EQ(damageLines(4), 0);
    EXPECT_TRUE(combat.strike(attacker, 4)) << "HEAD, 28 up";
}

// A weapon strikes from its class's hard point with its row's reach and radius; a bow's model
// variants have no row and strike nothing.
TEST_F(StrikeTest, WeaponsStrikeFromTheirHardPoint)
{
    combat.update(0);
    ASSERT_NE(StrikeZoneDebug::instance(), nullptr);
    Combatant& attacker = body(Attacker, 8650, 8650);
    body(4, 8650, 8670);
    WeaponRecord sword;
    ASSERT_TRUE(getWeaponRecord(Sword, sword));
    npcTable[Attacker].equipItem(1, weapon(Sword));
    Item* inHand = npcTable[Attacker].getEquipped(1);
    ASSERT_NE(inHand, nullptr);
    attacker.attack();
    EXPECT_TRUE(combat.weaponStrike(attacker, inHand, 0));
    EXPECT_EQ(damageLines(4), 1);
    ASSERT_EQ(StrikeZoneDebug::instance()->zones().size(), 1u);
    const Sphere kept = StrikeZoneDebug::instance()->zones().back().sphere;
    EXPECT_FLOAT_EQ(kept.centre.z, sword.reach);
    EXPECT_FLOAT_EQ(kept.radius, sword.speed);

    const struct {
        int type;
        bool zone;
    } bows[] = {{Bow, true}, {BowVariant, false}, {getBowVariant(Bow, 4), false}};
    for (const auto& b : bows) {
        const std::size_t before = StrikeZoneDebug::instance()->zones().size();
        attacker.attack();
        combat.weaponStrike(attacker, weapon(b.type), 0);
        EXPECT_EQ(StrikeZoneDebug::instance()->zones().size() - before, b.zone ? 1u : 0u) << b.type;
    }
    EXPECT_FALSE(combat.weaponStrike(attacker, nullptr, 0));
}

// A clip that turns the root node (BIP01) about x by the quarter turns keyed at their times, with
// its markers, written to a folder of its own and played by a controller of the attacker's body,
// whose right hand hangs off the root; the controller is run by hand.
// A frozen body stops moving and animating: its animation controller is suspended with its
// movement controller, and thawing resumes it whatever the third argument.
TEST_F(StrikeTest, FreezingSuspendsTheBodysAnimationUntilItThaws)
{
    Combatant& frozen = body(4, 8650, 8595);
    Element& element = *frozen.bodyItem()->getElement();
    auto* animation = new QOAnimCon;
    element.animController = animation;
    ASSERT_EQ(frozen.bodyItem()->getAnimController(), animation);
    freezeCombatant(&frozen, true, false);
    EXPECT_EQ(frozen.frozen, 1);
    EXPECT_EQ(animation->getFlags() & Process::FlagSuspended, 0u) << "the controllers run on";
    freezeCombatant(&frozen, true, true);
    EXPECT_NE(animation->getFlags() & Process::FlagSuspended, 0u);
    freezeCombatant(&frozen, false, false);
    EXPECT_EQ(frozen.frozen, 0);
    EXPECT_EQ(animation->getFlags() & Process::FlagSuspended, 0u);
    element.animController = nullptr;
    animation->terminate();
}

class TurningStrikeTest : public StrikeTest {
protected:
    static constexpr int Root = 9100;

    // The clip's id is the request's; clips stay in the program's cache, so each test takes an id of
    // its own.
    QOAnimCon* turningAttacker(const std::vector<std::pair<std::int32_t, float>>& quarters,
                               const std::vector<AnimationMarker>& markers, const AnimRequest& request)
    {
        registry.loadText("9001 RIGHT_HAND\r\n9002 HEAD\r\n9003 HARD_1\r\n9004 HARD_7\r\n9100 BIP01\r\n");
        installElementAnimation();
        AnimationClip turn;
        turn.animationId = request.animationId;
        turn.words[2] = 30; // frames
        turn.words[3] = 30; // rate
        turn.trackIds.push_back(Root);
        AnimationTrack track;
        track.id = Root;
        track.name = "root";
        for (const auto& [time, quarter] : quarters) {
            AnimationKey key;
            key.time = time;
            key.rotation = Quaternion::fromAxisLetter('X', quarter * std::numbers::pi_v<float> / 2.0f);
            track.keys.push_back(key);
        }
        turn.tracks.push_back(track);
        turn.markers = markers;
        testsupport::ArchiveWriter archive(4);
        const std::vector<std::uint8_t> bytes = AnimationWriter::write(turn);
        archive.entry(request.animationId, std::string(bytes.begin(), bytes.end()));
        testsupport::writeWholeFile(folder.file("anim.flx"), archive.bytes());
        files = std::make_unique<AnimFileManager>(folder.file("anim.flx"), false);

        Combatant& attacker = body(Attacker, 8650, 8650);
        body(4, 8650, 8595);
        body(5, 8650, 8705);
        Element& element = *attacker.bodyItem()->getElement();
        auto root = std::make_unique<ElementInstance>();
        root->nameId = Root;
        element.setRoot(std::move(root));
        auto* hand = new ElementInstance;
        hand->nameId = HandNode;
        hand->parentNameId = Root;
        EXPECT_TRUE(element.addNode(hand));
        setProcessRegistrationEnabled(false);
        QOAnimCon* animation = createAnimController(element);
        setProcessRegistrationEnabled(true);
        EXPECT_TRUE(animation->playAnimation(request));
        return animation;
    }
    void TearDown() override
    {
        if (Combatant* attacker = combat.getCombatant(Attacker))
            deleteAnimController(*attacker->bodyItem()->getElement());
        files.reset();
        StrikeTest::TearDown();
    }

    testsupport::TempDir folder;
    std::unique_ptr<AnimFileManager> files;
};

// A body out of view is not posed each frame, yet its blow comes from where its current clip holds
// the hand: the clip turns the body's root a quarter about x, laying the hand's 25 units up along y.
TEST_F(TurningStrikeTest, AnUndrawnBodyStrikesFromItsCurrentPose)
{
    AnimRequest request;
    request.animationId = 1;
    QOAnimCon* animation = turningAttacker({{0, 0.0f}, {500, 1.0f}, {1000, 1.0f}}, {}, request);
    ASSERT_FALSE(animation->appliesTransforms()) << "out of view";
    Combatant& attacker = *combat.getCombatant(Attacker);

    attacker.attack();
    EXPECT_FALSE(combat.strike(attacker, 0)) << "upright at the clip's start, the hand reaches neither";
    animation->update(600);
    attacker.attack();
    EXPECT_TRUE(combat.strike(attacker, 0));
    EXPECT_EQ(damageLines(4) + damageLines(5), 1) << "the turned hand reaches one side only";
}

// A blow struck at a contact marker comes from the pose at the marker's time: one long frame step
// carries the swing (upright, a quarter turn at 400 ms, upright again at 800 ms) from its start to
// near its end, past the contact at 400 ms, and the blow still reaches, in view or out of it.
TEST_F(TurningStrikeTest, ABlowAtAContactMarkerComesFromTheMarkersPoseAfterALongStep)
{
    static CombatSystem* striking = nullptr;
    static int reached = 0;
    static constexpr int ContactIndex = 13;
    const FrameCallback before = FrameCallbackTable::animation(ContactIndex);
    FrameCallbackTable::setAnimation(ContactIndex, [](std::int32_t, std::int32_t, const ItemHandle&, std::int32_t,
                                                      std::int32_t) {
        reached += striking->strikeReaches(*striking->getCombatant(Attacker), 0) ? 1 : 0;
    });
    striking = &combat;
    AnimRequest request;
    request.animationId = 2;
    request.callbacks[CallbackContact] = {ContactIndex, 0, 0};
    QOAnimCon* animation = turningAttacker({{0, 0.0f}, {400, 1.0f}, {800, 0.0f}}, {{400, 2, 1}}, request);

    for (const bool inView : {false, true}) {
        SCOPED_TRACE(inView ? "in view" : "out of view");
        if (inView) {
            animation->setApplyTransforms();
            request.lockFlags = 3; // both channels start the swing afresh
            ASSERT_TRUE(animation->playAnimation(request));
        }
        reached = 0;
        combat.getCombatant(Attacker)->attack();
        animation->update(50);
        animation->update(700);
        EXPECT_EQ(reached, 1) << "the blow reaches a body";
    }
    FrameCallbackTable::setAnimation(ContactIndex, before);
}

// A plain arrow that strikes a body leaves its model on the body node of the hit's side where it
// flew, for 9000 ms of
// frame steps; the arrow's sphere is kept for the debug display.
TEST_F(StrikeTest, AStruckBodyKeepsTheArrowWhereItFlewForNineSeconds)
{
    // The torso and the two upper arms, which a side hit takes.
    registry.loadText("9005 TORSO\r\n9006 RIGHT_BICEP\r\n9007 LEFT_BICEP\r\n");
    combat.update(0);
    Combatant& shooter = body(Attacker, 8400, 8400);
    Combatant& victim = body(4, 8650, 8650);
    Element* model = victim.bodyItem()->getElement();
    ASSERT_NE(model, nullptr);
    std::vector<ElementInstance*> bodyNodes;
    for (int name : {9005, 9006, 9007}) {
        auto* node = new ElementInstance;
        node->nameId = name;
        node->parentNameId = HandNode;
        node->setPosition(Vector3(0.0f, static_cast<float>(name - 9005), 40.0f));
        ASSERT_TRUE(model->addNode(node));
        bodyNodes.push_back(node);
    }

    const Vector3 flying(8652.0f, 8650.0f, 30.0f);
    const Quaternion heading = Quaternion::fromAxisLetter('Z', 0.5f);
    Item* arrow = arrowAt(flying, heading, true);
    ASSERT_NE(arrow, nullptr);
    Element* arrowModel = arrow->getElement();
    ElementInstance* shaftNode = arrowModel->root();

    const std::size_t zones = StrikeZoneDebug::instance()->zones().size();
    ASSERT_TRUE(combat.arrowStrike(shooter, ItemHandle(arrow), Bow, 0));
    EXPECT_EQ(StrikeZoneDebug::instance()->zones().size(), zones + 1);
    ElementInstance* holder = shaftNode->parent;
    ASSERT_TRUE(std::find(bodyNodes.begin(), bodyNodes.end(), holder) != bodyNodes.end())
        << "the arrow's model hangs on the body";
    ASSERT_EQ(holder->firstChild, shaftNode);
    EXPECT_EQ(arrowModel->root(), nullptr);
    model->updateTransforms();
    EXPECT_NEAR((shaftNode->worldPosition - flying).length(), 0.0f, 1e-3f);
    const Vector3 along = shaftNode->worldTransform.getAxisY();
    const Vector3 wanted = heading.toMatrix().getAxisY();
    EXPECT_NEAR((along - wanted).length(), 0.0f, 1e-4f) << "its world orientation is kept";

    victim.tickTimers(8999);
    EXPECT_EQ(holder->firstChild, shaftNode);
    victim.tickTimers(1);
    EXPECT_EQ(holder->firstChild, nullptr) << "9000 ms later the body drops it";
}

// Only the three body nodes take a model, and only one with a mesh at its root; nothing changes
// otherwise. An offset moves the model on from where it was.
TEST_F(StrikeTest, BodyNodesTakeOnlyModelsWithAMesh)
{
    registry.loadText("9005 TORSO\r\n9006 LEFT_BICEP\r\n");
    Combatant& victim = body(4, 8650, 8650);
    Element* model = victim.bodyItem()->getElement();
    ASSERT_NE(model, nullptr);
    for (int name : {9005, 9006}) {
        auto* node = new ElementInstance;
        node->nameId = name;
        node->parentNameId = HandNode;
        ASSERT_TRUE(model->addNode(node));
    }
    const struct {
        int selector;
        bool withMesh;
        bool attached;
    } cases[] = {{1, true, true}, {3, true, true}, {2, true, false}, {0, true, false},
                 {4, true, false}, {1, false, false}};
    for (const auto& c : cases) {
        const Vector3 at(8660.0f, 8650.0f, 20.0f);
        Item* arrow = arrowAt(at, Quaternion(), c.withMesh);
        ASSERT_NE(arrow, nullptr);
        ElementInstance* shaft = arrow->getElement()->root();
        const std::uint32_t id = npcTable[4].attachToBodyNode(arrow, c.selector, Vector3(0.0f, 0.0f, 5.0f));
        EXPECT_EQ(id != 0, c.attached) << c.selector;
        EXPECT_EQ(arrow->getElement()->root() == shaft, !c.attached) << c.selector;
        if (id != 0) {
            model->updateTransforms();
            EXPECT_NEAR((shaft->worldPosition - Vector3(8660.0f, 8650.0f, 25.0f)).length(), 0.0f, 1e-3f);
            npcTable[4].detachBodyAttachment(id);
        }
    }
}

// A blood spray hangs on the torso as it was made: turned toward the hit, less three quarters of
// a turn, from the body's heading.
TEST_F(StrikeTest, ABloodSprayOnTheTorsoIsTurnedTowardTheHit)
{
    registry.loadText("9005 TORSO\r\n");
    testsupport::TempDir folder;
    testsupport::writeTypesFile(folder.file("types.dat"), testsupport::selfBasedTypes(4000));
    ASSERT_TRUE(Type::init(folder.file("types.dat")));
    NPCRecord::setEquipmentModelSources(
        [](int) {
            auto* spray = new Element;
            auto root = std::make_unique<ElementInstance>();
            root->setMesh(std::make_unique<Mesh>());
            spray->setRoot(std::move(root));
            return spray;
        },
        nullptr);
    const struct {
        int npc;
        Vector3 hit;
        float heading;
    } cases[] = {{4, Vector3(8650.0f, 8700.0f, 20.0f), 1.5707964f}, {5, Vector3(8600.0f, 9650.0f, 20.0f), -3.1415927f}};
    for (const auto& c : cases) {
        Combatant& victim = body(c.npc, 8650, c.npc == 4 ? 8650 : 9650);
        Element* model = victim.bodyItem()->getElement();
        ASSERT_NE(model, nullptr);
        auto* torso = new ElementInstance;
        torso->nameId = 9005;
        torso->parentNameId = HandNode;
        ASSERT_TRUE(model->addNode(torso));
        victim.sprayBlood(c.hit, 2.0f);
        const ElementInstance* spray = torso->firstChild;
        ASSERT_NE(spray, nullptr) << c.heading;
        const Vector3 along = Vector3(0.0f, 1.0f, 0.0f).rotated(spray->getOrientation());
        EXPECT_NEAR(along.x, -std::sin(c.heading), 1e-3f) << c.heading;
        EXPECT_NEAR(along.y, std::cos(c.heading), 1e-3f) << c.heading;
    }
    NPCRecord::setEquipmentModelSources(nullptr, nullptr);
    Type::shutdown();
}

// Every sphere is kept for the debug display: still there 10000 ms after it was made, gone at the
// first run step from 10001 ms.
TEST_F(StrikeTest, ZonesAreKeptTenSeconds)
{
    StrikeZoneDebug::tickCount = [] { return zoneClock; };
    combat.update(0);
    StrikeZoneDebug* debug = StrikeZoneDebug::instance();
    ASSERT_NE(debug, nullptr);
    combat.update(0);
    EXPECT_EQ(StrikeZoneDebug::instance(), debug) << "one process";
    Combatant& attacker = body(Attacker, 8650, 8650);
    zoneClock = 0xfffff000u; // the age is taken across the tick count's wrap
    EXPECT_FALSE(combat.strike(attacker, 0));
    ASSERT_EQ(debug->zones().size(), 1u);
    zoneClock += 10000;
    debug->run();
    EXPECT_EQ(debug->zones().size(), 1u);
    zoneClock += 1;
    debug->run();
    EXPECT_TRUE(debug->zones().empty());
}

} // namespace striketest

namespace striketest {

// Blood drops (1322, 1324, 1325) of the first map between the two corners.
int dropsBetween(MapItemStore& items, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int sx = x0 / MapItemStore::subCellSize; sx <= x1 / MapItemStore::subCellSize; ++sx)
        for (int sy = y0 / MapItemStore::subCellSize; sy <= y1 / MapItemStore::subCellSize; ++sy)
            items.forEachInSubCell(items.full(), sx, sy, [&n](Item* item) {
                const int type = item->type();
                n += type == 1322 || type == 1324 || type == 1325 ? 1 : 0;
            });
    return n;
}

// A hit leaves five drops where it landed, and five more where the blood falls only when that
// lies more than 256 units away; a body that does not bleed leaves none.
TEST_F(StrikeTest, HitEffectsDropBloodAtOneOrTwoPlaces)
{
    Combatant& victim = body(4, 8650, 8650);
    const struct {
        float distance;
        int drops;
    } cases[] = {{256.0f, 5}, {300.0f, 10}};
    int before = 0;
    for (const auto& c : cases) {
        victim.spawnHitEffects(Vector3(8600, 8600, 0), Vector3(8600 + c.distance, 8600, 0), false, false, 1.0f, 1.0f, 0);
        const int now = dropsBetween(store(FirstMap), 8400, 8400, 9100, 8800);
        EXPECT_EQ(now - before, c.drops) << c.distance;
        before = now;
    }
    victim.bleeds = 0;
    victim.spawnHitEffects(Vector3(8600, 8600, 0), Vector3(9000, 8600, 0), false, false, 1.0f, 1.0f, 0);
    EXPECT_EQ(dropsBetween(store(FirstMap), 8400, 8400, 9100, 8800), before);
}

// The impact sound follows the victim's surface material; an unknown material sounds like flesh.
TEST(StrikeSounds, SurfaceMaterialsChooseTheHitSound)
{
    const int kinds[] = {6, 7, 8, 9, 10, 11, 12};
    for (int material = 0; material <= 6; ++material)
        EXPECT_EQ(Combatant::hitSoundKind(material), kinds[material]) << material;
    for (int material : {-1, 7, 200})
        EXPECT_EQ(Combatant::hitSoundKind(material), 9) << material;
}

} // namespace striketest
