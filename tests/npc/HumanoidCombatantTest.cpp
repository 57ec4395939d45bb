// Humanoid fights driven by the animation markers a clip would send: drawing and putting away,
// a swing's strike, blocking with the shield roll, staggers, knock-downs and getting up, and bows
// that nock from the quiver or the pack and launch their arrows.

#include "npc/HumanoidCombatant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/HumanoidMoveCon.h"
#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "tests/npc/NpcWorld.h"
#include "world/ItemHandle.h"
#include "world/WorldSoundSink.h"

namespace {

constexpr int Fighter = 20;
constexpr int Foe = 22;
constexpr int Sword = 1042;    // class 1: draw 227, put away 232, hand slot 1, stow slot 2
constexpr int Halberd = 2640;  // class 2
constexpr int Shield = 755;    // class 5, defence (30 + 60) / 2
constexpr int Bow = 4836;      // class 4: draw 225, attacks 201 and 202
constexpr int MagicBow = 5689;
constexpr int Arrow = 1298;
constexpr int TenArrows = 5651;

std::vector<ArrowLaunch> launches;

class HumanoidCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        // The foe stands where the fighter's sword reaches: its body radius and the sword's reach
        // in front (+y).
        ASSERT_TRUE(placeNpc(Fighter, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3046, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Fighter, Foe}) {
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
            npcTable[npc].creatureType = 38;
        }
        // Different tags: not friends.
        npcs->liveItem(Foe)->setTag(7);
        fighter = static_cast<HumanoidCombatant*>(combat.adoptCombatant(new HumanoidCombatant(Fighter)));
        foe = static_cast<HumanoidCombatant*>(combat.adoptCombatant(new HumanoidCombatant(Foe)));
        fighter->target = Foe;
        seedRandom(11);
        launches.clear();
        HumanoidCombatant::setArrowLauncher([](const ArrowLaunch& launch) { launches.push_back(launch); });
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }
    void TearDown() override
    {
        setLogSink(previousSink);
        HumanoidCombatant::setArrowLauncher(nullptr);
        HumanoidCombatant::setSpellPayment(nullptr);
        HumanoidCombatant::setStrikes(nullptr, nullptr);
        combat.reset();
        NpcWorld::TearDown();
    }

    // A new item of the type on the loaded map, near the fighter.
    Item* item(int type, std::int32_t quantity = 0)
    {
        Item* made = make(*map->itemStore(), type, 2010, 3000);
        if (made && quantity > 0)
            made->setProperty(17, quantity);
        return made;
    }
    // Wields the weapon and runs its draw to the end, markers included.
    void drawn(HumanoidCombatant& c, int type)
    {
        ItemHandle weapon(item(type)), second, third;
        ASSERT_TRUE(c.wieldWeapon(weapon, second, third));
        c.drawWeapon(1.0f);
        ASSERT_EQ(c.action, HumanoidAction::DrawWeapon);
        const int animation = c.currentAnimation;
        c.onAnimContact(animation, 255);
        c.onAnimEnd(animation);
        ASSERT_EQ(c.action, HumanoidAction::None);
    }
    // Brings an attack index in from the combatant's own record, patched at the index (the
    // record's eighth word): a plain humanoid never picks one itself.
    static void loadAttackIndex(HumanoidCombatant& c, std::int32_t index)
    {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(c.save(file));
            std::fseek(file, 28, SEEK_SET);
            std::fwrite(&index, 4, 1, file);
            std::rewind(file);
            ASSERT_TRUE(c.load(file));
        }
        std::fclose(file);
        ASSERT_EQ(c.attackIndex, index);
    }
    int equippedType(int npc, int slot) const
    {
        const Item* held = npcTable[npc].getEquipped(slot);
        return held ? held->type() : -1;
    }
    int damageLines() const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind("damage: NPC 22 by 20 ", 0) == 0;
        return n;
    }

    CombatSystem combat;
    HumanoidCombatant* fighter = nullptr;
    HumanoidCombatant* foe = nullptr;
    std::vector<std::string> log;
    LogSink previousSink;
};

TEST(HumanoidFactory, TheHumanoidTypesGetTheHumanoidBase)
{
    for (int type : {9, 14, 15, 22, 34, 36, 38, 39, 40, 41, 42, 49, 56, 57, 61, 62, 63}) {
        std::unique_ptr<Combatant> built(buildCombatant(type, 9));
        EXPECT_NE(dynamic_cast<HumanoidCombatant*>(built.get()), nullptr) << type;
    }
    for (int type : {1, 25, 64}) {
        std::unique_ptr<Combatant> built(buildCombatant(type, 9));
        EXPECT_EQ(dynamic_cast<HumanoidCombatant*>(built.get()), nullptr) << type;
    }
}

TEST_F(HumanoidCombatantTest, DrawingMovesTheWeaponToTheHandAndPuttingAwayBackWithTheReach)
{
    ItemHandle sword(item(Sword)), second, third;
    ASSERT_TRUE(fighter->wieldWeapon(sword, second, third));
    EXPECT_EQ(npcTable[Fighter].weaponClass, 1);
    EXPECT_EQ(equippedType(Fighter, 2), Sword);
    fighter->drawWeapon(1.0f);
    EXPECT_EQ(fighter->action, HumanoidAction::DrawWeapon);
    EXPECT_EQ(fighter->currentAnimation, 227);
    fighter->onAnimContact(227, 255);
    EXPECT_EQ(equippedType(Fighter, 1), Sword);
    EXPECT_EQ(equippedType(Fighter, 2), -1);
    // Cylinder radius (none bound: 0) + reach 30 - speed 20.
    EXPECT_FLOAT_EQ(fighter->weaponReach, 10.0f);
    EXPECT_TRUE(fighter->isBusy());
    fighter->onAnimEnd(227);
    EXPECT_EQ(fighter->action, HumanoidAction::None);
    EXPECT_TRUE(fighter->isArmed());
    EXPECT_EQ(fighter->currentAnimation, -1);

    fighter->sheatheWeapon(1.0f);
    EXPECT_EQ(fighter->action, HumanoidAction::SheatheWeapon);
    EXPECT_EQ(fighter->currentAnimation, 232);
    fighter->onAnimContact(232, 255);
    fighter->onAnimEnd(232);
    EXPECT_EQ(equippedType(Fighter, 2), Sword);
    EXPECT_FALSE(fighter->isArmed());
    EXPECT_FLOAT_EQ(fighter->weaponReach, HumanoidCombatant::defaultWeaponReach);
}

// A two-footed controller that notes the stance and footprint switches it is given.
struct StanceRecorder : HumanoidMoveCon {
    void setWeaponStance(int weaponClass) override { stances.push_back(weaponClass); }
    void setLeavesFootprints(bool on) override { footprints.push_back(on); }
    std::vector<int> stances;
    std::vector<bool> footprints;
};
StanceRecorder* recorder = nullptr;

bool holdRegistration()
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    return registering;
}

// A controller made by the test, outside the process table, that the fighter's lookups find.
struct FightersRecorder {
    bool registering = holdRegistration();
    StanceRecorder controller;
    FightersRecorder()
    {
        processTable().setRegistrationEnabled(registering);
        recorder = &controller;
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == Fighter ? recorder : nullptr;
        });
    }
    ~FightersRecorder()
    {
        QOMovementCon::setControllerLookup(nullptr);
        recorder = nullptr;
    }
};

TEST_F(HumanoidCombatantTest, ADrawnWeaponTurnsForEveryHeadingAndTakesItsStance)
{
    FightersRecorder recorded;
    StanceRecorder& controller = recorded.controller;
    controller.setWalkingTurnTolerance(0.3f);
    ItemHandle sword(item(Sword)), second, third;
    ASSERT_TRUE(fighter->wieldWeapon(sword, second, third));
    fighter->drawWeapon(1.0f);
    EXPECT_FLOAT_EQ(controller.walkingTurnTolerance(), 0.0f);
    EXPECT_FLOAT_EQ(fighter->savedYawDeadZone, 0.3f);
    fighter->onAnimContact(227, 255);
    fighter->onAnimEnd(227);
    fighter->sheatheWeapon(1.0f);
    EXPECT_FLOAT_EQ(controller.walkingTurnTolerance(), 0.3f);
    EXPECT_EQ(controller.stances, (std::vector<int>{1, -1}));
    EXPECT_EQ(controller.footprints, (std::vector<bool>{true, false}));
}

// The controller reports a finished step while its busy bit is still set: the step is over unless
// the controller still moves or has a further command waiting, else a body ending its last walk
// would stay stepping and never fight again.
TEST_F(HumanoidCombatantTest, AFinishedStepFreesTheBodyUnlessTheControllerMovesOnOrHasACommandWaiting)
{
    FightersRecorder recorded;
    StanceRecorder& controller = recorded.controller;
    const struct {
        const char* what;
        std::uint32_t state;
        bool queued;
        HumanoidAction after;
    } cases[] = {
        {"idle", 0, false, HumanoidAction::None},
        {"still busy", QOMovementCon::Executing, false, HumanoidAction::None},
        {"moving on", QOMovementCon::Executing | QOMovementCon::Moving, false, HumanoidAction::Step},
        {"a command waiting", QOMovementCon::Executing, true, HumanoidAction::Step},
    };
    // Its steps go through nothing (no collision world here).
    controller.setAbilities(controller.abilities() | QOMovementCon::NoCollis);
    for (const auto& c : cases) {
        // The fighter steps aside; the controller then stands in the case's state.
        fighter->walkTo(Vector3(10.0f, 0.0f, 0.0f), 0);
        ASSERT_EQ(fighter->action, HumanoidAction::Step) << c.what;
        controller.resetCommands(true);
        controller.setStateBits(~0u, false);
        controller.setStateBits(c.state, true);
        if (c.queued) {
            ASSERT_TRUE(controller.queueCommand(MovementCommand{})) << c.what;
        }
        // A step is a walk to a point: the controller reports it as a walk forward that ended.
        fighter->onMoveDone(QOMovementCon::WALK, QOMovementCon::FORWARD, 0);
        EXPECT_EQ(fighter->action, c.after) << c.what;
    }
    // Another action is left alone.
    controller.resetCommands(true);
    controller.setStateBits(~0u, false);
    fighter->attack();
    ASSERT_EQ(fighter->action, HumanoidAction::Attack);
    fighter->onMoveDone(QOMovementCon::WALK, QOMovementCon::FORWARD, 0);
    EXPECT_EQ(fighter->action, HumanoidAction::Attack);
}

TEST_F(HumanoidCombatantTest, DrawingWithAnEmptyStowSlotStartsNothingAndBareHandsRaiseTheFists)
{
    npcTable[Fighter].weaponClass = 1;
    fighter->drawWeapon(1.0f);
    EXPECT_EQ(fighter->action, HumanoidAction::None);
    EXPECT_EQ(fighter->currentAnimation, -1);

    npcTable[Fighter].weaponClass = 0;
    fighter->drawWeapon(1.0f);
    EXPECT_EQ(fighter->currentAnimation, 226);
    EXPECT_FALSE(fighter->isArmed());
    fighter->onAnimEnd(226);
    EXPECT_EQ(fighter->fistsUp, 1);
    EXPECT_TRUE(fighter->isArmed());
}

TEST_F(HumanoidCombatantTest, WieldingATwoHandedWeaponHandsBackTheShieldAndTheBow)
{
    npcTable[Fighter].equipItem(6, item(Shield));
    npcTable[Fighter].equipItem(0, item(Bow));
    ItemHandle halberd(item(Halberd)), second, third;
    ASSERT_TRUE(fighter->wieldWeapon(halberd, second, third));
    EXPECT_EQ(npcTable[Fighter].weaponClass, 2);
    EXPECT_EQ(equippedType(Fighter, 3), Halberd);
    ASSERT_NE(second.get(), nullptr);
    ASSERT_NE(third.get(), nullptr);
    EXPECT_EQ(second.get()->type(), Shield);
    EXPECT_EQ(third.get()->type(), Bow);
    EXPECT_EQ(equippedType(Fighter, 6), -1);
    EXPECT_EQ(equippedType(Fighter, 0), -1);
    // The trail settings are the halberd's row.
    WeaponTrailRow row;
    getWeaponTrail(Halberd, row);
    EXPECT_EQ(fighter->trailSettings, row);
    // An item without a weapon row changes nothing.
    ItemHandle stone(item(700));
    EXPECT_FALSE(fighter->wieldWeapon(stone, second, third));
    EXPECT_EQ(npcTable[Fighter].weaponClass, 2);
}

TEST_F(HumanoidCombatantTest, ASwingStrikesEachFoeOnceAndBareHandsWithTheLastAttackOnlyLog)
{
    // The blow's sphere sits on the foe: this world's bodies have no model nodes to strike from.
    HumanoidCombatant::setStrikes(nullptr, [](Combatant& attacker, Item* weapon, int attack) {
        bool struck = false;
        const Sphere sphere{combatSystem->getCombatant(Foe)->position(), 30.0f};
        for (Combatant* victim : combatSystem->collectStruck(sphere, &attacker)) {
            if (attacker.struckThisSwing.contains(victim->npcIndex))
                continue;
            attacker.struckThisSwing.add(victim->npcIndex);
            struck |= combatSystem->resolveWeaponHit(sphere, attacker, *victim, weapon, attack);
        }
        return struck;
    });
    drawn(*fighter, Sword);
    ASSERT_EQ(fighter->attackIndex, 0);
    fighter->attack();
    EXPECT_EQ(fighter->action, HumanoidAction::Attack);
    EXPECT_EQ(fighter->currentAnimation, getAttackAnimation(1, 0));
    const int hitPoints = npcTable[Foe].hitPoints;
    fighter->onAnimContact(fighter->currentAnimation, 1);
    fighter->onAnimContact(fighter->currentAnimation, 2);
    EXPECT_LT(npcTable[Foe].hitPoints, hitPoints);
    EXPECT_EQ(damageLines(), 1) << "a second contact of the same swing strikes nobody";
    // Past the foe's recovery from the first blow.
    foe->tickRecovery(100000);
    fighter->attack();
    fighter->onAnimContact(fighter->currentAnimation, 1);
    EXPECT_EQ(damageLines(), 2) << "the next swing strikes again";

    // Bare-handed, attack 3 has no blow.
    HumanoidCombatant& bare = *foe;
    bare.target = Fighter;
    loadAttackIndex(bare, 3);
    bare.attack();
    bare.onAnimContact(bare.currentAnimation, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Weapon attack with no weapon!"), 1);
}

TEST_F(HumanoidCombatantTest, ABloodiedBladeIsSwappedInHandAndPutAwayClean)
{
    drawn(*fighter, Sword);
    fighter->onHitDealt(Sphere{foe->position(), 20.0f}, foe, 12, 0x2, 1, 1);
    EXPECT_EQ(equippedType(Fighter, 1), 3780) << "the sword's bloody type";
    fighter->sheatheWeapon(1.0f);
    fighter->onAnimContact(232, 255);
    EXPECT_EQ(equippedType(Fighter, 2), Sword);
    EXPECT_EQ(equippedType(Fighter, 1), -1);
}

// A landed blow sounds once: the weapon's hit sound, not the struck body's material besides.
TEST_F(HumanoidCombatantTest, ALandedBlowSoundsOnceThroughTheWeapon)
{
    static std::vector<std::string> sounds;
    sounds.clear();
    drawn(*fighter, Sword);
    WorldSoundSink::Hooks hooks;
    hooks.playItemSound = [](Item*, const char* category, const char*, bool) {
        sounds.emplace_back(category);
        return true;
    };
    hooks.playItemSoundForType = [](Item*, const char* category, int, bool) {
        sounds.emplace_back(category);
        return true;
    };
    WorldSoundSink::install(hooks);
    fighter->onHitDealt(Sphere{foe->position(), 20.0f}, foe, 12, 0x2, 0, 1);
    WorldSoundSink::uninstall();
    EXPECT_EQ(sounds, std::vector<std::string>{"Weapon - Hit Flesh"});
}

// A death fades the corpse out after its delay and leaves the splats, pools and stain around it.
TEST_F(HumanoidCombatantTest, DyingPlaysADeathAnimationAndMarksTheNpcDead)
{
    static std::vector<std::vector<std::int64_t>> fades;
    static std::vector<int> treasures;
    fades.clear();
    treasures.clear();
    const CombatantItemFades previous = Combatant::itemFades;
    Combatant::itemFades.fadeOut = [](std::int32_t flags, std::uint32_t delay, Item* item, std::uint32_t step,
                                      std::uint32_t sinkDelay, std::uint32_t sinkStep) {
        fades.push_back({flags, delay, item ? item->type() : -1, step, sinkDelay, sinkStep});
    };
    Combatant::itemFades.dropTreasure = [](Item* body, const Vector3&) { treasures.push_back(body->type()); };
    foe->die();
    Combatant::itemFades = previous;
    EXPECT_EQ(treasures, std::vector<int>{Foe}) << "the body leaves its treasure once";
    EXPECT_NE(npcTable[Foe].flags & NPCFlag::Dead, 0u);
    const std::vector<int> deaths = {599, 600, 601, 603, 604};
    EXPECT_NE(std::find(deaths.begin(), deaths.end(), foe->currentAnimation), deaths.end()) << foe->currentAnimation;
    EXPECT_EQ(foe->trailSettings, decltype(foe->trailSettings){});
    EXPECT_FALSE(npcs->liveItem(Foe)->flags() & Item::flagSolid);
    ASSERT_FALSE(fades.empty());
    EXPECT_EQ(fades.front(), (std::vector<std::int64_t>{-1, 10000, Foe, 12, 0, 0}));

    int splats = 0, pools = 0, stains = 0;
    MapItemStore& items = *map->itemStore();
    const int cell = MapItemStore::subCellSize;
    for (int sx = 1900 / cell; sx <= 2100 / cell; ++sx)
        for (int sy = 2950 / cell; sy <= 3150 / cell; ++sy)
            items.forEachInSubCell(items.full(), sx, sy, [&](Item* near) {
                const int type = near->type();
                splats += type == 1322 || type == 1324 || type == 1325;
                pools += type == 3759;
                stains += type == 2653;
            });
    EXPECT_EQ(splats, 5);
    EXPECT_EQ(pools, 2);
    EXPECT_EQ(stains, 1);
}

TEST_F(HumanoidCombatantTest, ABlockHoldsOnlyWithAShieldAndThenByItsRoll)
{
    foe->block();
    EXPECT_TRUE(foe->isBlocking());
    EXPECT_EQ(foe->currentAnimation, HumanoidCombatant::blockAnimation);
    int held = 0;
    for (int i = 0; i < 200; ++i)
        held += foe->canBlockAttack(1, 0, 0);
    EXPECT_EQ(held, 0) << "no shield";
    npcTable[Foe].equipItem(6, item(Shield));
    for (int i = 0; i < 400; ++i)
        held += foe->canBlockAttack(1, 0, 0);
    // A draw of 0..100 below 45 holds: about 45 in a hundred.
    EXPECT_GT(held, 140);
    EXPECT_LT(held, 220);
    EXPECT_FALSE(foe->canBlock(0, 1)) << "never from behind";
    foe->endBlock();
    EXPECT_FALSE(foe->isBlocking());
    EXPECT_FALSE(foe->canBlock(0, 0));
    EXPECT_EQ(foe->currentAnimation, -1);
}

TEST_F(HumanoidCombatantTest, HitsStaggerByClassAndDirectionAndAKnockDownStaysDownUntilGettingUp)
{
    drawn(*foe, Sword);
    foe->onDamaged(fighter, 2, 5, 1, 0, 1);
    EXPECT_EQ(foe->action, HumanoidAction::Stagger);
    EXPECT_EQ(foe->currentAnimation, HumanoidCombatant::staggerAnimation(1, 2));
    EXPECT_EQ(foe->currentAnimation, 680);
    foe->onAnimEnd(680);
    EXPECT_EQ(foe->action, HumanoidAction::None);

    // Hit by the avatar without force: about half the blows stagger.
    Combatant avatar(0);
    foe->noteAttacker(&avatar);
    int staggered = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(foe->attackedByAvatar, 1);
        foe->onDamaged(fighter, 0, 5, 0, 0, 1);
        foe->noteAttacker(&avatar);
        staggered += foe->action == HumanoidAction::Stagger;
        foe->onAnimEnd(foe->currentAnimation);
    }
    EXPECT_GT(staggered, 70);
    EXPECT_LT(staggered, 130);

    foe->onDamaged(fighter, 0, 5, 1, 5, 1);
    EXPECT_EQ(foe->action, HumanoidAction::KnockedDown);
    EXPECT_EQ(foe->currentAnimation, HumanoidCombatant::knockDownAnimation);
    EXPECT_EQ(foe->stunTime, 1000);
    EXPECT_TRUE(foe->isStunned());
    foe->onAnimLoop(961, 0);
    EXPECT_EQ(foe->action, HumanoidAction::KnockedDown) << "still stunned";
    foe->tickStun(1000);
    foe->onAnimLoop(961, 0);
    EXPECT_EQ(foe->action, HumanoidAction::None);
    EXPECT_EQ(foe->actionStep, HumanoidCombatant::groundedStep);
    EXPECT_TRUE(foe->isStunned()) << "down until it gets up";
    EXPECT_TRUE(foe->isFree()) << "free to take its pending get-up";
    foe->getUp();
    EXPECT_EQ(foe->action, HumanoidAction::GetUp);
    EXPECT_EQ(foe->currentAnimation, HumanoidCombatant::getUpAnimation);
    foe->onAnimEnd(HumanoidCombatant::getUpAnimation);
    EXPECT_FALSE(foe->isStunned());
    EXPECT_TRUE(foe->isFree());
}

TEST_F(HumanoidCombatantTest, ABowNocksFromThePackShootsAtItsTargetAndPutsBackTheNockedArrow)
{
    NPCRecord& npc = npcTable[Fighter];
    npc.strength = 3;
    ASSERT_NE(npcs->liveItem(Fighter)->addContent(item(TenArrows, 10)), nullptr);
    drawn(*fighter, Bow);
    EXPECT_EQ(equippedType(Fighter, 0), Bow);
    ASSERT_EQ(fighter->attackIndex, 0);
    fighter->attack();
    EXPECT_TRUE(fighter->isBusy()) << "a bow's attack keeps the body busy";
    fighter->onAnimContact(fighter->currentAnimation, 254);
    EXPECT_EQ(equippedType(Fighter, 1), Arrow) << "the quiver is empty: one arrow from the pile";
    const Item* pile = npcs->liveItem(Fighter)->getFirstContent();
    bool shrunk = false;
    for (; pile; pile = pile->getNextSibling())
        shrunk = shrunk || (pile->type() == TenArrows && pile->getProperty(17) == 9);
    EXPECT_TRUE(shrunk);
    fighter->onAnimContact(fighter->currentAnimation, 253);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].shooterIndex, Fighter);
    EXPECT_EQ(launches[0].bowType, Bow);
    EXPECT_EQ(launches[0].arrowKind, 0);
    ASSERT_NE(launches[0].arrowItem.get(), nullptr);
    EXPECT_EQ(launches[0].arrowItem.get()->type(), Arrow);
    EXPECT_EQ(equippedType(Fighter, 1), -1);
    // Toward the foe (+y), as far as the smaller of (strength + 1) x 1000 and the bow's range, from
    // the release point (a body without a model releases at three quarters of its height).
    WeaponRecord row;
    ASSERT_TRUE(getWeaponRecord(Bow, row));
    const Vector3 flight = launches[0].targetPoint - (fighter->position() + Vector3(0, 0, 48));
    EXPECT_NEAR(std::sqrt(flight.x * flight.x + flight.y * flight.y + flight.z * flight.z),
                std::min(4000.0f, row.reach), 1.0f);
    EXPECT_GT(flight.y, 0.0f);

    // Nocked again, then put away: the arrow goes to the quiver.
    fighter->onAnimContact(fighter->currentAnimation, 254);
    fighter->sheatheWeapon(1.0f);
    EXPECT_EQ(equippedType(Fighter, 1), -1);
    EXPECT_EQ(equippedType(Fighter, 5), Arrow);
}

TEST_F(HumanoidCombatantTest, ATripleShotLaunchesWhatIsLeftUpToThree)
{
    drawn(*fighter, Bow);
    const struct {
        int quiver;      // arrows before the nock
        std::size_t launched;
    } cases[] = {{1, 1}, {2, 2}, {5, 3}};
    for (const auto& c : cases) {
        launches.clear();
        npcTable[Fighter].equipItem(5, item(Arrow, c.quiver));
        loadAttackIndex(*fighter, 1);
        fighter->attack();
        fighter->onAnimContact(fighter->currentAnimation, 254);
        EXPECT_EQ(equippedType(Fighter, 1), Arrow) << c.quiver;
        fighter->onAnimContact(fighter->currentAnimation, 253);
        EXPECT_EQ(launches.size(), c.launched) << c.quiver;
        const Item* quiver = npcTable[Fighter].getEquipped(5);
        EXPECT_EQ(quiver ? quiver->getProperty(17) : 0, c.quiver - static_cast<int>(c.launched)) << c.quiver;
        // The spread is 40 to 100 units aside in x for each of several arrows.
        for (const ArrowLaunch& launch : launches) {
            if (c.launched > 1) {
                EXPECT_GE(std::fabs(launch.targetPoint.x - 2000.0f), 40.0f) << c.quiver;
            }
        }
        npcTable[Fighter].unequipSlot(5);
    }
}

TEST_F(HumanoidCombatantTest, AMagicArrowIsPaidForOrFizzlesIntoAPlainOne)
{
    npcTable[Fighter].equipItem(5, item(Arrow, 5));
    drawn(*fighter, MagicBow);
    std::vector<int> asked;
    static std::vector<int>* spells = nullptr;
    spells = &asked;
    for (const bool pays : {false, true}) {
        HumanoidCombatant::setSpellPayment(pays ? +[](Item*, int spell) {
            spells->push_back(spell);
            return true;
        }
                                                : +[](Item*, int spell) {
                                                      spells->push_back(spell);
                                                      return false;
                                                  });
        loadAttackIndex(*fighter, 3);
        fighter->attack();
        fighter->onAnimContact(fighter->currentAnimation, 254);
        const int requestsBefore = worldEffectRequests();
        fighter->onAnimContact(fighter->currentAnimation, 253);
        ASSERT_EQ(launches.size(), pays ? 2u : 1u);
        if (!pays) {
            EXPECT_EQ(worldEffectRequests(), requestsBefore) << "a fizzle starts no effect";
            continue;
        }
        // The paid arrow carries its glow (type 4562) besides the sparks of effect 1008.
        EXPECT_EQ(worldEffectRequests(), requestsBefore + 2);
        const WorldEffectRequest& glow = lastWorldEffectRequest();
        EXPECT_EQ(glow.kind, WorldEffectRequest::CarriedParticle);
        EXPECT_EQ(glow.effect, 4562);
        EXPECT_EQ(glow.from, launches[1].arrowItem.get());
    }
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(asked, (std::vector<int>{10, 10})) << "the magic bow asks for spell 10";
    EXPECT_EQ(launches[0].arrowKind, 0);
    EXPECT_EQ(launches[0].arrowItem.get()->type(), Arrow);
    EXPECT_EQ(launches[1].arrowKind, 2);
    EXPECT_EQ(launches[1].arrowItem.get()->type(), 5686);
}

// A fire arrow (attack 2) burns a reagent from the pack, and the open container windows show it
// gone; without one the shot is plain and no window changes.
TEST_F(HumanoidCombatantTest, AFireArrowTakesAReagentFromThePackAndRefreshesItsWindows)
{
    static int refreshes = 0;
    refreshes = 0;
    HumanoidCombatant::refreshContainers = [] { ++refreshes; };
    npcTable[Fighter].equipItem(5, item(Arrow, 5));
    drawn(*fighter, Bow);
    Item* reagent = item(968);
    ASSERT_NE(npcs->liveItem(Fighter)->addContent(reagent), nullptr);
    const struct {
        int kind;
        int refreshes;
    } shots[] = {{1, 1}, {0, 1}};
    for (const auto& shot : shots) {
        launches.clear();
        loadAttackIndex(*fighter, 2);
        fighter->attack();
        fighter->onAnimContact(fighter->currentAnimation, 254);
        fighter->onAnimContact(fighter->currentAnimation, 253);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].arrowKind, shot.kind);
        EXPECT_EQ(refreshes, shot.refreshes) << shot.kind;
    }
    for (const Item* left = npcs->liveItem(Fighter)->getFirstContent(); left; left = left->getNextSibling())
        EXPECT_NE(left->type(), 968) << "the reagent was used up";
    HumanoidCombatant::refreshContainers = nullptr;
}

TEST_F(HumanoidCombatantTest, TheRecordRoundTripsAndALaterVersionIsRefused)
{
    // A fighter that drew its sword with a dead zone of 0.5, then was knocked down (by no one:
    // the record has no attackers). Its attack
    // delay (the fighter classes set one) is patched into the record: the humanoid layer's sixth
    // word.
    FightersRecorder recorded;
    recorded.controller.setWalkingTurnTolerance(0.5f);
    drawn(*fighter, Sword);
    fighter->onDamaged(nullptr, 0, 5, 1, 5, 1);
    ASSERT_EQ(fighter->action, HumanoidAction::KnockedDown);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(fighter->save(file));
    const long size = std::ftell(file);
    std::fseek(file, static_cast<long>(Combatant::recordSize) + 5 * 4, SEEK_SET);
    const std::int32_t delay = 1234;
    std::fwrite(&delay, 4, 1, file);
    std::rewind(file);
    HumanoidCombatant copy(Fighter);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.action, HumanoidAction::KnockedDown);
    EXPECT_EQ(copy.actionStep, 10);
    EXPECT_FLOAT_EQ(copy.savedYawDeadZone, 0.5f);
    EXPECT_EQ(copy.attackDelay, 1234);
    EXPECT_EQ(copy.currentAnimation, 961);
    EXPECT_EQ(copy.stunEffectId, -1);
    EXPECT_EQ(size, static_cast<long>(Combatant::recordSize) + 7 * 4);

    // The humanoid layer's version word follows the base record.
    std::fseek(file, static_cast<long>(Combatant::recordSize), SEEK_SET);
    const std::int32_t later = 4;
    std::fwrite(&later, 4, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));
    std::fclose(file);
}

} // namespace
