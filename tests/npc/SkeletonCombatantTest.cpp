// The skeleton warrior driven frame by frame: its random guard, the pending actions it carries
// out, waiting buried and rising through its own controller, and its record.

#include "creatures/humanoid/SkeletonCombatant.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Matrix34.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/Movesys.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "creatures/humanoid/SkeletonMoveCon.h"
#include "creatures/humanoid/SkeletonPartTable.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantCallbacks.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/RandomRolls.h"
#include "tests/npc/WalledBody.h"
#include "tests/support/SkeletonModel.h"
#include "tests/support/TestPaths.h"
#include "tools/SkeletonSource.h"
#include "tools/SampleTexts.h"
#include "world/ItemCreation.h"
#include "world/ItemSearch.h"

namespace skeletoncombat {

// Runs a skeleton warrior against a foe 46 units away, mostly by setting a pending action, a
// target or a forced random roll and then calling a single combat step. Controllers made by the
// tests stand in for the game's: some only count the calls they get, another answers ground probes
// so that a rise is refused. The death tests route node names and node poses through replaceable
// hooks, so the place of each scattered bone can be computed beforehand. Those hooks, the shape
// test and the controller lookup are shared state and have to be put back after use.
constexpr int Skeleton = 20;
constexpr int Foe = 22;

// A skeleton controller that notes the burials and climbs it is asked for, outside the process
// table.
struct SkeletonConRecorder : SkeletonMoveCon {
    // Only counts: the body is not moved, so a test sees that the burial was asked for and how
    // often.
    void bury() override { ++burials; }
    // Returning true reports the climb as begun, which lets the skeleton go on into its rising
    // state.
    bool climb() override
    {
        ++climbs;
        return true;
    }
    int burials = 0;
    int climbs = 0;
};
// A skeleton controller over ground 100 units up, with a blocker above it when asked.
struct SkeletonUnderBlocker : SkeletonMoveCon {
    // With the blocker on, a probe from z 100 or higher answers 300 and one from below answers
    // 100: there is ground at 100 and something 200 units over it. Without the blocker every probe
    // answers 100.
    void probeGround(GroundRecord& record, const Vector3& point) override
    {
        record = GroundRecord();
        record.height = blocked && point.z >= 100.0f ? 300.0f : 100.0f;
    }
    // Asks for the climb directly, with no body, callbacks or frames involved.
    bool tryRise() { return startClimb(); }
    bool blocked = false;
};
// A humanoid controller that is not a SkeletonMoveCon, for the case where a buried body has no
// controller able to bury it.
struct PlainConRecorder : HumanoidMoveCon {};
// Global because the lookup lambda captures nothing. It does not own the controller; the test that
// made it does.
QOMovementCon* boundController = nullptr;

class SkeletonCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Skeleton, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3046, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Skeleton, Foe}) {
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
            // Both get the skeleton's creature type, though the foe is driven by a plain
            // HumanoidCombatant.
            npcTable[npc].creatureType = 22;
        }
        // Tags decide who is a foe: the test that needs the skeleton to find no target gives this
        // body the skeleton's own tag.
        npcs->liveItem(Foe)->setTag(7);
        skeleton = static_cast<SkeletonCombatant*>(combat.adoptCombatant(new SkeletonCombatant(Skeleton)));
        foe = combat.adoptCombatant(new HumanoidCombatant(Foe));
        skeleton->target = Foe;
    }
    void TearDown() override
    {
        // A bound controller is a local of the test body and is gone by now, so the lookup and the
        // pointer are cleared before the rest of the teardown can use them.
        QOMovementCon::setControllerLookup(nullptr);
        boundController = nullptr;
        combat.reset();
        NpcWorld::TearDown();
    }
    // Binds a controller made by the test to the skeleton's body.
    template <typename T> std::unique_ptr<T> bindController()
    {
        // Registration is off only while the controller is built, so the process table never holds
        // it and the unique_ptr is its sole owner. The earlier setting is put back instead of
        // assuming it was on.
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        auto made = std::make_unique<T>();
        processTable().setRegistrationEnabled(registering);
        boundController = made.get();
        // A live NPC body has the NPC's number as its item type, so this answers for the
        // skeleton's body alone and gives null for the foe and for empty handles.
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == Skeleton ? boundController : nullptr;
        });
        // The caller must keep the result for as long as the skeleton may use its controller,
        // since the lookup holds a bare pointer.
        return made;
    }
    // Only marks the body. The skeleton acts on the flag at its next resetCombatState().
    void bury() { npcs->liveItem(Skeleton)->setFlags(npcs->liveItem(Skeleton)->flags() | SkeletonCombatant::BuriedFlag); }

    CombatSystem combat;
    SkeletonCombatant* skeleton = nullptr;
    Combatant* foe = nullptr;
};

TEST(SkeletonFactory, CreatureType22AndMovementType12AreTheSkeletonClasses)
{
    // The combatant is not adopted by a CombatSystem here, so the unique_ptr deletes it.
    std::unique_ptr<Combatant> built(buildCombatant(22, 9));
    EXPECT_NE(dynamic_cast<SkeletonCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(combatantClassName(22), "SkeletonCombatant");
    EXPECT_STREQ(movesysClassName(12), "SkeletonMoveCon");
    EXPECT_TRUE(isMovementControllerProcType(SkeletonMoveCon::ProcType));
}

TEST_F(SkeletonCombatantTest, AnAttackRaisesTheGuardOnlyOnRollsFrom26To50WhileEngagedAndFree)
{
    struct Case {
        int roll;
        bool engaged;
        std::int32_t pending;
    };
    // Rolls 25 and 51 lie just outside the range, 26 and 50 are its ends. The last case has a roll
    // inside the range, so only the missing engagement can stop the guard. Pending 4 is the block,
    // as the pending action test shows.
    const Case cases[] = {{25, true, 0}, {26, true, 4}, {50, true, 4}, {51, true, 0}, {30, false, 0}};
    for (const Case& c : cases) {
        // Clears a guard left pending by the previous case, which would otherwise pass for the
        // result of this roll.
        skeleton->resetCombatState();
        ASSERT_EQ(skeleton->actionStep, 0);
        if (c.engaged)
            combat.engageCombatant(Skeleton, false);
        else
            skeleton->disengage();
        ASSERT_EQ(skeleton->engaged, c.engaged ? 1 : 0);
        // Fixes the next roll over 0 to 100, the one onAttackedBy() makes to decide on the guard.
        nextRollIs(0, 100, c.roll);
        skeleton->onAttackedBy(foe);
        EXPECT_EQ(skeleton->actionStep, c.pending) << "roll " << c.roll << " engaged " << c.engaged;
    }
}

TEST_F(SkeletonCombatantTest, AGuardIsHeldForItsTimerAndLoweredWhenItRunsOut)
{
    // The guard's length is rolled between 700 and 2000; 900 is forced so the steps below can be
    // counted exactly.
    nextRollIs(700, 2000, 900);
    skeleton->block();
    EXPECT_TRUE(skeleton->isBlocking());
    EXPECT_EQ(skeleton->blockTimer, 900);
    // 900 less 800 leaves 100, so the guard is still up. The next step of 100 brings the timer to
    // exactly zero, and that already lowers it.
    skeleton->combatStep(800);
    EXPECT_TRUE(skeleton->isBlocking());
    skeleton->combatStep(100);
    EXPECT_FALSE(skeleton->isBlocking());
}

TEST_F(SkeletonCombatantTest, WithoutATargetAnUnarmedSkeletonDisengagesAndAnArmedOneFirstSheathes)
{
    // Friends: no target is found.
    npcs->liveItem(Foe)->setTag(npcs->liveItem(Skeleton)->tag());
    combat.engageCombatant(Skeleton, false);
    ASSERT_EQ(skeleton->engaged, 1);
    skeleton->combatStep(16);
    EXPECT_EQ(skeleton->target, -1);
    EXPECT_EQ(skeleton->engaged, 0);

    skeleton->equipDefaultWeapon();
    // Drawing finishes through animation events. No animation plays here, so the contact and the
    // end are reported by hand, in that order, before the skeleton counts as armed.
    skeleton->drawWeapon(1.0f);
    skeleton->onAnimContact(skeleton->currentAnimation, 255);
    skeleton->onAnimEnd(skeleton->currentAnimation);
    ASSERT_TRUE(skeleton->isArmed());
    // There is still no target, but with a weapon in hand the step starts the sheathing.
    skeleton->combatStep(16);
    EXPECT_EQ(skeleton->action, HumanoidAction::SheatheWeapon);
}

// A skeleton whose decision always keeps its present target.
struct Decided : SkeletonCombatant {
    using SkeletonCombatant::SkeletonCombatant;
    bool decideAction(bool, bool) override { return target != -1; }
};

TEST_F(SkeletonCombatantTest, PendingActionsAreCarriedOutWhenFreeAndFiveToNineStaySet)
{
    // The fixture's skeleton is destroyed first so that NPC 20 has one combatant. The old pointer
    // is dead after this, hence the new assignment and the target set again.
    combat.destroyCombatant(Skeleton);
    skeleton = static_cast<SkeletonCombatant*>(combat.adoptCombatant(new Decided(Skeleton)));
    skeleton->target = Foe;
    struct Case {
        std::int32_t pending;
        HumanoidAction action;
        std::int32_t pendingAfter;
    };
    // Attack and rising are taken off the pending slot as they start, the block stays set while
    // the guard is held, and 5 and 9, the ends of their range, start nothing and are left alone.
    const Case cases[] = {
        // A pending attack is taken when it starts: left set it swings again at a foe out of reach.
        {3, HumanoidAction::Attack, 0},
        {4, HumanoidAction::Block, 4},
        {SkeletonCombatant::Rising, static_cast<HumanoidAction>(SkeletonCombatant::Rising), 0},
        {5, HumanoidAction::None, 5},
        {9, HumanoidAction::None, 9},
    };
    for (const Case& c : cases) {
        // The action started by the previous case is dropped, because a pending action is carried
        // out only when the skeleton is free.
        skeleton->action = HumanoidAction::None;
        skeleton->actionStep = c.pending;
        skeleton->combatStep(16);
        ASSERT_EQ(skeleton->target, Foe) << c.pending;
        EXPECT_EQ(skeleton->action, c.action) << c.pending;
        EXPECT_EQ(skeleton->actionStep, c.pendingAfter) << c.pending;
    }
}

TEST_F(SkeletonCombatantTest, TheResetArmsTheSkeletonWithShieldAndSwordAndTurnsOffBlood)
{
    skeleton->resetCombatState();
    EXPECT_EQ(npcTable[Skeleton].weaponClass, 1);
    // The shield is read from the NPC record, where the reset equips it, and not from the
    // combatant.
    const Item* shield = npcTable[Skeleton].getEquipped(HumanoidCombatant::shieldSlot);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->type(), SkeletonCombatant::ShieldType);
    EXPECT_EQ(skeleton->bleeds, 0);
    EXPECT_EQ(skeleton->leavesPools, 0);
    EXPECT_EQ(skeleton->leavesStain, 0);
    EXPECT_EQ(skeleton->actionStep, 0);
}

TEST_F(SkeletonCombatantTest, ABuriedSkeletonWaitsUnderGroundAndRisesThroughItsController)
{
    auto controller = bindController<SkeletonConRecorder>();
    bury();
    // The reset finds the buried flag, has the controller bury the body once and leaves the rise
    // pending for later.
    skeleton->resetCombatState();
    EXPECT_EQ(controller->burials, 1);
    EXPECT_EQ(skeleton->actionStep, SkeletonCombatant::Rising);
    // With the throttle off, the buried skeleton takes targets without having to see them. It goes
    // back on when the rise starts.
    EXPECT_EQ(skeleton->scanThrottled, 0);

    skeleton->startRising();
    EXPECT_EQ(controller->climbs, 1);
    EXPECT_TRUE(skeleton->isRising());
    // The rise belongs to the controller until it reports back, so the skeleton is busy and takes
    // no other action meanwhile.
    EXPECT_TRUE(skeleton->controllerBusy());
    EXPECT_FALSE(skeleton->isFree());
    EXPECT_EQ(skeleton->scanThrottled, 1);
}

// A rise the game's skeleton controller refuses (no room above the ground) ends through the
// combatants' own done callback: the skeleton hears it as the controller reports it and is free.
TEST_F(SkeletonCombatantTest, ARefusedRiseReachesTheSkeletonThroughTheControllersDoneCallback)
{
    // The controller lives on the stack, so it must not be entered in the process table, which
    // could outlast it.
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    SkeletonUnderBlocker controller;
    processTable().setRegistrationEnabled(registering);
    controller.blocked = true;
    // The body is bound before the callbacks are armed, so that arming reaches this controller.
    WalledBody body(npcs->liveItem(Skeleton), controller);
    ASSERT_TRUE(body.bound());
    registerCombatantCallbacks();
    skeleton->armControllerCallbacks();
    bury();
    skeleton->resetCombatState();
    ASSERT_EQ(skeleton->actionStep, SkeletonCombatant::Rising);

    // The skeleton enters its rising state at once, even with the blocker above it. The refusal
    // comes only when the controller runs, within the ten frames below, and the done callback then
    // sets the action back to none.
    skeleton->startRising();
    ASSERT_TRUE(skeleton->isRising());
    movetest::runFrames(controller, 10);
    EXPECT_EQ(skeleton->action, HumanoidAction::None);
    EXPECT_FALSE(skeleton->controllerBusy());
}

TEST_F(SkeletonCombatantTest, ABuriedBodyUnderAnotherControllerStaysUpInsteadOfCallingBury)
{
    auto controller = bindController<PlainConRecorder>();
    bury();
    skeleton->resetCombatState();
    // Nothing is pending and the throttle stays on, just as for a skeleton that was never buried.
    // The kind of controller has to be checked before bury() is called on it.
    EXPECT_EQ(skeleton->actionStep, 0);
    EXPECT_EQ(skeleton->scanThrottled, 1);
}

TEST_F(SkeletonCombatantTest, TheRecordRoundTripsAndALaterVersionOrAShortReadIsRefused)
{
    skeleton->blockTimer = 1234;
    skeleton->actionStep = SkeletonCombatant::Rising;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(skeleton->save(file));
    const long size = std::ftell(file);
    std::rewind(file);
    // A second combatant on the same NPC, not adopted, so its values can come only from the
    // record.
    SkeletonCombatant copy(Skeleton);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.blockTimer, 1234);
    EXPECT_EQ(copy.actionStep, SkeletonCombatant::Rising);
    EXPECT_EQ(copy.scanThrottled, 0) << "still buried: it takes targets without seeing them";

    // The skeleton layer: version word then the timer, after the humanoid record.
    std::fseek(file, size - 8, SEEK_SET);
    const std::int32_t later = 2;
    // Replaces the version word alone and leaves the timer after it as saved, so the refusal is
    // due to the version.
    std::fwrite(&later, 4, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));

    std::rewind(file);
    std::FILE* shortFile = std::tmpfile();
    std::vector<char> bytes(static_cast<std::size_t>(size - 2));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), shortFile);
    std::rewind(shortFile);
    EXPECT_FALSE(copy.load(shortFile));
    std::fclose(shortFile);
    std::fclose(file);
}

// Each node of the skeleton's model lies 10 units further along x per row, 40 up, at the body.
int nodeAtRow(Item* body, int nameId, Vector3& position, Quaternion&)
{
    if (!body)
        return SkeletonBoneWorld::NoNode;
    const WorldPoint at = body->getWorldPosition();
    // The tests number the names from 100, so nameId less 100 is the row: with the body at x 2000,
    // row 3 lies at 2030. The height of 40 is fixed and does not follow the body.
    position = Vector3(static_cast<float>(at.x + 10 * (nameId - 100)), static_cast<float>(at.y), 40.0f);
    return SkeletonBoneWorld::Found;
}

// A solid bone of type 1825 (the right shin) never fits where it is made.
bool shinNeverFits(int type, int, const Vector3&, const Quaternion&)
{
    // The type is read from the table instead of being written here, so the refusal stays with row
    // 5 whatever its type.
    return type != SkeletonPartTable::row(5).itemType;
}

TEST_F(SkeletonCombatantTest, DeathDestroysTheEquipmentAndScattersElevenSolidBonesFromTheirNodes)
{
    // Gives each node name 100 plus its row, the numbering nodeAtRow() undoes. An unknown name
    // gives 0.
    SkeletonPartTable::resolveNames([](const char* node) {
        for (int row = 0; row < SkeletonPartTable::count; ++row)
            if (std::string(SkeletonPartTable::row(row).node) == node)
                return 100 + row;
        return 0;
    });
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    // world is a reference to the shared hooks, so a copy is needed to put them back at the end.
    const SkeletonBoneWorld saved = world;
    world.nodePose = nodeAtRow;
    setShapeFitTest(shinNeverFits);
    skeleton->resetCombatState();
    // A handle and not a pointer: once the shield is destroyed it reads as null, where a bare
    // pointer would dangle.
    const ItemHandle shield(npcTable[Skeleton].getEquipped(HumanoidCombatant::shieldSlot));
    ASSERT_NE(shield.get(), nullptr);
    Item* body = npcs->liveItem(Skeleton);
    body->setFlags(body->flags() | Item::flagSolid);

    skeleton->die();

    EXPECT_EQ(shield.get(), nullptr) << "equipment is destroyed, not dropped";
    for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
        EXPECT_EQ(npcTable[Skeleton].getEquipped(slot), nullptr) << slot;
    EXPECT_FALSE(npcs->liveItem(Skeleton)->flags() & Item::flagSolid);
    EXPECT_TRUE(npcTable[Skeleton].flags & NPCFlag::Dead);
    EXPECT_TRUE(npcTable[Skeleton].stateFlags & NPCStateFlag::DestroyBodyWithCombatant);
    for (int row = 0; row < SkeletonPartTable::count; ++row) {
        // Room for four, so a bone made twice is counted as two instead of being cut off at one.
        // The radius of 200 takes in the furthest bone, row 10 at x 2100.
        Item* found[4] = {};
        ASSERT_EQ(collectItemsOfType(found, 4, WorldPoint(2000, 3000, 0), 200, SkeletonPartTable::row(row).itemType,
                                     ItemSearch::exactType),
                  1)
            << SkeletonPartTable::row(row).node;
        EXPECT_TRUE(found[0]->flags() & Item::flagSolid) << SkeletonPartTable::row(row).node;
        // Row 5 was refused at its node by shinNeverFits(). It must still exist and be solid, but
        // its x is not compared.
        if (row != 5) {
            EXPECT_EQ(found[0]->getWorldPosition().x, 2000 + 10 * row) << SkeletonPartTable::row(row).node;
        }
    }
    setShapeFitTest(nullptr);
    world = saved;
    SkeletonPartTable::resolveNames(nullptr);
}

// The sample humanoid's model and name registry the next test's bodies stand on.
Element* sampleModel = nullptr;
// Points at the test's own parsed texts, so it is valid only while that test runs.
const std::vector<SampleTexts::Name>* sampleNames = nullptr;

// Looks the node up in the sample registry and gives 0 for a name it does not hold.
int sampleRegistryNumber(const char* node)
{
    for (const SampleTexts::Name& name : *sampleNames)
        if (name.name == node)
            return name.number;
    return 0;
}

// The node's place in the sample model standing where the body stands.
int sampleNodePose(Item* body, int nameId, Vector3& position, Quaternion&)
{
    if (!body || !sampleModel)
        return SkeletonBoneWorld::NoNode;
    const WorldPoint at = body->getWorldPosition();
    // The model is moved to the body and updated before the node is read, since the node's world
    // transform is worked out in that update.
    sampleModel->setPosition(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    sampleModel->update();
    const ElementInstance* node = sampleModel->findNode(nameId, nullptr, 0);
    if (!node)
        return SkeletonBoneWorld::NoNode;
    // Transforming the zero vector leaves the node's own origin in world space.
    position = node->worldTransform * Vector3();
    return SkeletonBoneWorld::Found;
}

// Every bone of the table comes from a node of the sample humanoid under its registered name: the
// waist and the neck fall from theirs, above the ground, not where the body stands.
TEST_F(SkeletonCombatantTest, OnTheSampleHumanoidEveryBoneFallsFromItsOwnNode)
{
    SkeletonSource humanoid;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(humanoid.parseFile(SAMPLE_HUMANOID_SOURCE, error)) << error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    Element model;
    std::string failed;
    ASSERT_TRUE(testsupport::addSkeletonNodes(humanoid, model, failed)) << failed;
    sampleNames = &texts.registry;
    // The names are resolved before the loop below, which checks that each row has a bone in the
    // sample and that both agree on its number. With different numbers the pose lookup would miss
    // the node.
    SkeletonPartTable::resolveNames(sampleRegistryNumber);
    for (int row = 0; row < SkeletonPartTable::count; ++row) {
        const SkeletonSource::Bone* bone = humanoid.findBone(SkeletonPartTable::row(row).node.text());
        ASSERT_NE(bone, nullptr) << SkeletonPartTable::row(row).node;
        EXPECT_EQ(SkeletonPartTable::nameId(row), bone->number) << bone->name;
    }
    sampleModel = &model;
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    const SkeletonBoneWorld saved = world;
    world.nodePose = sampleNodePose;

    skeleton->die();

    for (int row : {SkeletonPartTable::waistRow, SkeletonPartTable::neckRow}) {
        const SkeletonPart& part = SkeletonPartTable::row(row);
        Vector3 expected;
        Quaternion ignored;
        // The expected place comes from the same pose function the death used. It can be asked
        // afterwards because the body still stands where it died.
        ASSERT_EQ(sampleNodePose(npcs->liveItem(Skeleton), SkeletonPartTable::nameId(row), expected, ignored),
                  SkeletonBoneWorld::Found)
            << part.node;
        // More than 40 units up rules out a bone that simply fell at the body's feet.
        EXPECT_GT(expected.z, 40.0f) << part.node;
        Item* found[4] = {};
        ASSERT_EQ(collectItemsOfType(found, 4, WorldPoint(2000, 3000, 0), 200, part.itemType, ItemSearch::exactType), 1)
            << part.node;
        const WorldPoint at = found[0]->getWorldPosition();
        EXPECT_EQ(Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)), expected)
            << part.node;
    }
    world = saved;
    // The model and the texts are locals of this test, so the pointers to them are cleared before
    // they go.
    sampleModel = nullptr;
    sampleNames = nullptr;
    SkeletonPartTable::resolveNames(nullptr);
}

TEST(SkeletonMoveCon, ASkeletonRisesOnlyWithRoomAboveTheGroundItComesUpTo)
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    // The ground is at 100 both times and only the probe from above it differs: 300 leaves no room
    // to stand, 100 leaves the way clear.
    for (const bool blocked : {true, false}) {
        SkeletonUnderBlocker con;
        con.blocked = blocked;
        EXPECT_EQ(con.tryRise(), !blocked) << (blocked ? "blocked" : "clear");
    }
    processTable().setRegistrationEnabled(registering);
}

} // namespace
