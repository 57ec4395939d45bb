// The liche driven frame by frame with an injected tick and recorded casts: fading out and in,
// the bones shown by their alpha table while it casts faded, at most three servants and then only
// bolts, relocation around the target, its reactions to hits and the factory rows.

#include "creatures/humanoid/LicheCombatant.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/Movesys.h"
#include "creatures/humanoid/LicheMoveCon.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "tests/npc/NpcWorld.h"
#include "world/ItemCreation.h"
#include "world/ItemSearch.h"

namespace lichecombat {

// Both numbers serve twice: as the item type that stands in the world and as the index of the
// NPC's record in npcTable. The fixture puts the foe at y 3200 and the liche at y 3000, so the
// liche starts 200 units south of its target.
constexpr int Liche = 30;
constexpr int Foe = 31;
constexpr int RootNode = 1;
constexpr int FirstBoneId = 200;
constexpr int ServantType = 206;

// The clock the liche reads through its tickCount hook. It moves only when a test adds to it, so a
// test can take several steps at one instant, and being 32 bits wide it wraps to 0 after
// 0xFFFFFFFF.
std::uint32_t tick = 0;

// One call to the cast hook. The target is noted by its type, with -1 for none, and not by
// pointer, so the entry can still be checked once the target item has been destroyed.
struct Cast {
    int spell;
    int targetType;
    std::uint32_t parameter;
    int animation;
    int callback;
};
std::vector<Cast> casts;
// Each cast answers this process (never registered), and for a raising the next servant.
struct DummySpell : Process {
    void run() override {}
};
// Borrowed from the fixture's spell member, which owns the object. It is a global because the cast
// hook is a lambda without captures and can reach only globals.
DummySpell* dummySpell = nullptr;
bool refuse = false;

// Builds a root with one child node for each row of the bone table. Row r gets the id 200 + r, the
// same id the name lookup in SetUp answers, so the liche's bone table and this model agree. The
// caller owns the result.
Element* buildModel()
{
    auto* element = new Element;
    auto* root = new ElementInstance;
    root->nameId = RootNode;
    element->addNode(root);
    for (int row = 0; row < LicheBoneTable::count; ++row) {
        auto* node = new ElementInstance;
        node->nameId = FirstBoneId + row;
        node->parentNameId = RootNode;
        element->addNode(node);
    }
    element->rebuildFlatOrder();
    return element;
}

// A liche whose decision keeps its target, with a model of the test's and walks noted.
struct TestLiche : LicheCombatant {
    using LicheCombatant::LicheCombatant;
    // Leaves the choice of target to the test: the liche acts on whatever target was set by hand,
    // and -1 means there is nothing to do.
    bool decideAction(bool, bool) override { return target != -1; }
    Element* model() const override { return body.get(); }
    // Notes the destination and then runs the real movement, so a test can check the chosen point
    // and the mode that follows from the walk.
    bool moveToPoint(const Vector3& point, float step, std::int32_t value, bool strike, bool extra) override
    {
        walks.push_back(point);
        return LicheCombatant::moveToPoint(point, step, value, strike, extra);
    }
    std::unique_ptr<Element> body{buildModel()};
    std::vector<Vector3> walks;
};

int nodeAlpha(const TestLiche& liche, int row)
{
    return liche.body->findNode(FirstBoneId + row, nullptr, 0)->alpha;
}

class LicheCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Liche, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3200, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Liche, Foe}) {
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
            npcTable[npc].creatureType = 46;
        }
        npcTable[Liche].sightRange = 800;
        npcs->liveItem(Foe)->setTag(7);
        // The global combat system is swapped for the fixture's own and put back in TearDown.
        previousCombat = combatSystem;
        combatSystem = &combat;
        // Stands in for the lookup of node names: a name found in row r gives 200 + r, and an
        // unknown name gives 0, which no node of the model uses.
        LicheBoneTable::resolveNames([](const char* node) {
            for (int row = 0; row < LicheBoneTable::count; ++row)
                if (std::string(LicheBoneTable::row(row).node) == node)
                    return FirstBoneId + row;
            return 0;
        });
        // Registration is off only while the dummy spell is constructed, which keeps it out of the
        // process table; the fixture alone decides when it is deleted.
        processTable().setRegistrationEnabled(false);
        spell = std::make_unique<DummySpell>();
        processTable().setRegistrationEnabled(true);
        dummySpell = spell.get();
        tick = 10000;
        LicheCombatant::tickCount = [] { return tick; };
        casts.clear();
        refuse = false;
        // The call is recorded before a refusal is considered, so a test can inspect a cast that
        // failed. A refusal answers with an empty CreatureCast; otherwise the dummy spell is
        // returned, and for a raising also a real servant item in the world.
        CreatureSpellCaster::cast = [](Item*, int spell, Item* target, std::uint32_t parameter, int animation,
                                       int callback) {
            casts.push_back({spell, target ? target->type() : -1, parameter, animation, callback});
            CreatureCast made;
            if (refuse)
                return made;
            made.spell = dummySpell;
            if (spell == LicheCombatant::SummonUndead)
                made.created = createItemOfType(ServantType, WorldPoint(2100, 3100, 0), 0);
            return made;
        };
        liche = static_cast<TestLiche*>(combat.adoptCombatant(new TestLiche(Liche)));
        combat.adoptCombatant(new Combatant(Foe));
        liche->target = Foe;
        // A fixed seed makes the random delays and distances repeat from run to run; the tests
        // still check them as ranges.
        seedRandom15(3);
    }
    // The hooks are static and outlive the fixture, so they are cleared here. The combat system is
    // reset while the global still points at it, and before the world beneath it is torn down.
    void TearDown() override
    {
        CreatureSpellCaster::cast = nullptr;
        dummySpell = nullptr;
        spell.reset();
        LicheCombatant::tickCount = nullptr;
        LicheBoneTable::resolveNames(nullptr);
        combat.reset();
        combatSystem = previousCombat;
        NpcWorld::TearDown();
    }
    // Steps until the liche is idle again (at most 100 frames of 100 ms of tick and world time).
    void stepUntilIdle()
    {
        for (int n = 0; n < 100; ++n) {
            tick += 100;
            liche->combatStep(100);
            if (liche->mode == LicheCombatant::Idle && liche->pending == LicheCombatant::None)
                return;
        }
        FAIL() << "still mode " << liche->mode;
    }

    // The sight check of a cast runs every few steps only.
    void castWhenItSees()
    {
        // Ten steps are only an upper limit. If the cast never comes about, the loop ends quietly,
        // and the caller has to notice from the mode or the recorded casts.
        for (int n = 0; n < 10 && liche->pending == LicheCombatant::Cast; ++n)
            liche->combatStep(16);
    }

    std::unique_ptr<DummySpell> spell;
    CombatSystem combat;
    CombatSystem* previousCombat = nullptr;
    TestLiche* liche = nullptr;
};

TEST_F(LicheCombatantTest, AVisibleLicheFadesOutAndCastsFadedWithItsBonesShownByTheirWeights)
{
    EXPECT_EQ(npcTable[Liche].maxMana, 1000);
    ASSERT_EQ(liche->castDelay, 0) << "a new liche may cast at once";
    // An action takes two steps: the first only sets pending, the next one starts it. The tests
    // therefore often call combatStep twice in a row.
    liche->combatStep(16);
    ASSERT_EQ(liche->pending, LicheCombatant::FadeOut) << "visible time 0: it fades out first";
    liche->combatStep(16);
    ASSERT_EQ(liche->mode, LicheCombatant::FadingOut);
    std::vector<int> alphas;
    // The fade lasts 2000 ms, so each 500 ms takes off a quarter: 255, 191.25, 127.5, 63.75 and 0,
    // cut to whole numbers. The fifth step leaves FadingOut and ends the loop; the limit of six
    // only guards against a fade that never ends.
    for (int n = 0; n < 6 && liche->mode == LicheCombatant::FadingOut; ++n) {
        tick += 500;
        liche->combatStep(16);
        alphas.push_back(liche->body->getAlpha());
    }
    // Each step shows the share reached by the step before.
    EXPECT_EQ(alphas, (std::vector<int>{255, 191, 127, 63, 0}));
    EXPECT_EQ(liche->fadedOut, 1);
    EXPECT_EQ(liche->mode, LicheCombatant::Idle);

    // Faded, it casts a bolt (never a servant) as its bones fade in.
    liche->combatStep(16);
    ASSERT_EQ(liche->pending, LicheCombatant::Cast);
    liche->combatStep(16);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].spell, LicheCombatant::LightningBolt);
    // The bone id travels in the upper 16 bits of the parameter. Row 0 of the table has the id
    // 200, so 200 << 16 is expected.
    EXPECT_EQ(casts[0].parameter, static_cast<std::uint32_t>(FirstBoneId) << 16) << "bolts start at the SPHERE";
    EXPECT_EQ(casts[0].animation, 857);
    EXPECT_EQ(casts[0].callback, 16);
    EXPECT_EQ(liche->mode, LicheCombatant::Casting);
    EXPECT_EQ(npcTable[Liche].mana, 1000);
    // The alpha shown lags one step behind the clock: the first step reaches the new share, and
    // the second, a millisecond later, puts it on the model.
    tick += 1000;
    liche->combatStep(16);
    tick += 1;
    liche->combatStep(16);
    // Half way from 255 to 255 would leave nothing to see: the fade started at the bone alpha, 255.
    EXPECT_EQ(liche->boneAlpha, 255);

    // The dummy spell never runs, so the test reports the end of the cast itself. That starts the
    // hiding of the bones and draws the wait before the next cast.
    liche->onCastDone(0, 0);
    EXPECT_EQ(liche->mode, LicheCombatant::HidingBones);
    EXPECT_GE(liche->castDelay, 1000);
    EXPECT_LE(liche->castDelay, 5000);
    // Half of the 2000 ms have passed, so the shared bone alpha is 255 / 2, cut to 127.
    tick += 1000;
    liche->combatStep(16);
    tick += 1;
    liche->combatStep(16);
    EXPECT_EQ(liche->boneAlpha, 127);
    struct Row {
        int row;
        int alpha;
    };
    // Each node shows the shared 127 scaled by its own row: row 9 shows all of it, row 2 about
    // half (63), row 14 about four tenths (50), and rows 0 and 1 stay invisible.
    for (const Row& r : {Row{0, 0}, Row{1, 0}, Row{2, 63}, Row{8, 114}, Row{9, 127}, Row{14, 50}})
        EXPECT_EQ(nodeAlpha(*liche, r.row), r.alpha) << LicheBoneTable::row(r.row).node;
    tick += 1000;
    liche->combatStep(16);
    liche->combatStep(16);
    EXPECT_EQ(liche->mode, LicheCombatant::Idle);
}

TEST_F(LicheCombatantTest, AFadeRunsItsWholeLengthWhereverTheTickCountStandsAndAcrossItsWrap)
{
    // The second start wraps in mid-fade: 999 below the maximum, two steps of 500 bring the count
    // to exactly 0. The third wraps on the first step, to 499. Elapsed time must therefore come
    // from a difference modulo 2^32, not from comparing tick values.
    for (std::uint32_t start : {10000u, 0xFFFFFFFFu - 999u, 0xFFFFFFFFu}) {
        tick = start;
        // A new liche for each start, so that the faded state of the last round is not carried
        // over. The target belongs to the object and has to be set again.
        liche = static_cast<TestLiche*>(combat.adoptCombatant(new TestLiche(Liche)));
        liche->target = Foe;
        liche->combatStep(16);
        liche->combatStep(16);
        ASSERT_EQ(liche->mode, LicheCombatant::FadingOut) << start;
        std::vector<int> alphas;
        for (int n = 0; n < 6 && liche->mode == LicheCombatant::FadingOut; ++n) {
            tick += 500;
            liche->combatStep(16);
            alphas.push_back(liche->body->getAlpha());
        }
        EXPECT_EQ(alphas, (std::vector<int>{255, 191, 127, 63, 0})) << "fade from tick " << start;
        EXPECT_EQ(liche->fadedOut, 1) << start;
    }
}

TEST_F(LicheCombatantTest, AVisibleLicheRaisesAtMostThreeServantsThenOnlyCastsBolts)
{
    // A long visible time keeps the liche from fading out first, since a faded one casts bolts
    // instead of raising servants.
    liche->visibleTime = 1000000;
    std::vector<int> spells;
    for (int n = 0; n < 5; ++n) {
        // Delay, mode and pending are set by hand to go straight to the next cast without waiting
        // or planning.
        liche->castDelay = 0;
        liche->mode = LicheCombatant::Idle;
        liche->pending = LicheCombatant::Cast;
        castWhenItSees();
        ASSERT_EQ(liche->mode, LicheCombatant::Casting) << n;
        spells.push_back(casts.back().spell);
        if (casts.back().spell == LicheCombatant::SummonUndead) {
            EXPECT_EQ(casts.back().parameter, 206u << 16);
            EXPECT_EQ(casts.back().targetType, LicheCombatant::MarkerType) << "a servant rises where the target stood";
        }
        liche->onCastDone(0, 0);
    }
    // Each raising fills one of three slots; with none free, the fourth and fifth casts fall back
    // to the bolt.
    EXPECT_EQ(spells, (std::vector<int>{21, 21, 21, 10, 10}));
    // One servant gone: the next cast while visible raises another.
    liche->summons[1].destroy();
    liche->castDelay = 0;
    liche->pending = LicheCombatant::Cast;
    castWhenItSees();
    EXPECT_EQ(casts.back().spell, LicheCombatant::SummonUndead);
    liche->onCastDone(0, 0);
    ASSERT_EQ(liche->freeSummonSlot(), -1);
    // A servant that fell counts as gone while its body still lies there.
    npcTable[ServantType].flags |= NPCFlag::Dead;
    // The servants are all of one type and share one record, so marking it dead frees every slot,
    // and the first, 0, is returned.
    EXPECT_EQ(liche->freeSummonSlot(), 0);
    npcTable[ServantType].flags &= ~NPCFlag::Dead;
}

TEST_F(LicheCombatantTest, ARefusedCastLeavesNoMarkerAndKeepsTheCastPending)
{
    refuse = true;
    liche->visibleTime = 1000000;
    liche->pending = LicheCombatant::Cast;
    liche->combatStep(16);
    ASSERT_EQ(casts.size(), 1u);
    // The marker existed during the call, as the recorded type shows; the search around the foe
    // below must find it gone again.
    EXPECT_EQ(casts[0].targetType, LicheCombatant::MarkerType);
    EXPECT_EQ(liche->pending, LicheCombatant::Cast);
    EXPECT_EQ(liche->mode, LicheCombatant::Idle);
    Item* markers[4] = {};
    EXPECT_EQ(collectItemsOfType(markers, 4, WorldPoint(2000, 3200, 0), 64, LicheCombatant::MarkerType, 4), 0);
}

TEST_F(LicheCombatantTest, AFadedLicheRelocatesHalfToThreeQuartersOfItsSightFromTheTarget)
{
    liche->fadedOut = 1;
    // A long cast delay keeps casting out of the way, so that relocating is the action chosen.
    liche->castDelay = 50000;
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
        liche->mode = LicheCombatant::Idle;
        liche->moveDelay = 0;
        liche->mirrorNextMove = static_cast<std::uint8_t>(mirrored);
        liche->combatStep(16);
        ASSERT_EQ(liche->pending, LicheCombatant::Relocate);
        liche->combatStep(16);
        ASSERT_EQ(liche->walks.size(), static_cast<std::size_t>(mirrored + 1));
        const Vector3 away = liche->walks.back() - Vector3(2000.0f, 3200.0f, 0.0f);
        // With a sight range of 800, half is 400 and three quarters is 600; one unit either way
        // allows for rounding.
        EXPECT_GE(away.length(), 400.0f - 1.0f);
        EXPECT_LE(away.length(), 600.0f + 1.0f);
        // The liche stands south of its target: it goes south again, or north when mirrored.
        EXPECT_EQ(away.y < 0.0f, mirrored == 0) << away.y;
        EXPECT_EQ(liche->mode, LicheCombatant::Travelling);
        // Mirroring holds for a single move: relocating clears the flag, so the next move goes
        // straight out again unless it is set anew.
        EXPECT_EQ(liche->mirrorNextMove, 0);
    }
}

TEST_F(LicheCombatantTest, ALicheAboveItsTargetRelocatesAlongTheWholeDifferenceHeightIncluded)
{
    // 200 units south and 200 up: the way out rises at 45 degrees.
    npcs->liveItem(Liche)->setZ(200);
    ASSERT_FLOAT_EQ(liche->position().z, 200.0f);
    liche->mirrorNextMove = 0;
    liche->relocate();
    ASSERT_EQ(liche->walks.size(), 1u);
    const Vector3 away = liche->walks.back() - Vector3(2000.0f, 3200.0f, 0.0f);
    EXPECT_GE(away.length(), 400.0f - 1.0f);
    EXPECT_LE(away.length(), 600.0f + 1.0f);
    const float flat = std::sqrt(away.x * away.x + away.y * away.y);
    // The direction keeps its height part, so equal offsets of 200 stay equal at any distance: 400
    // units out means about 283 along the ground and 283 up.
    EXPECT_NEAR(away.z, flat, 1.0f);
}

TEST_F(LicheCombatantTest, HitsMakeAVisibleLicheFlinchOnlyFromTheFrontAndAFadedOneFadeIn)
{
    // Direction 0 is a hit from the front. Only there does a visible liche flinch and plan to fade
    // in; a faded one plans the fade without flinching.
    struct Case {
        bool faded;
        int direction;
        std::int32_t mode;
        std::int32_t pending;
    };
    const Case cases[] = {
        {false, 0, LicheCombatant::Flinching, LicheCombatant::FadeIn},
        {false, 2, LicheCombatant::Idle, LicheCombatant::None},
        {false, 1, LicheCombatant::Idle, LicheCombatant::None},
        {true, 0, LicheCombatant::Idle, LicheCombatant::FadeIn},
    };
    for (const Case& c : cases) {
        liche->fadedOut = c.faded;
        liche->mode = LicheCombatant::Idle;
        liche->pending = LicheCombatant::None;
        liche->onDamaged(combat.getCombatant(Foe), c.direction, 1, 0, 0, 0);
        EXPECT_EQ(liche->mode, c.mode) << c.faded << " " << c.direction;
        EXPECT_EQ(liche->pending, c.pending) << c.faded << " " << c.direction;
    }
    // The flinch ends with its animation; the fade-in to full alpha restarts the visible time.
    liche->fadedOut = 0;
    liche->onDamaged(combat.getCombatant(Foe), 0, 1, 0, 0, 0);
    liche->onAnimEnd(LicheCombatant::FlinchAnimation);
    EXPECT_EQ(liche->mode, LicheCombatant::Idle);
    liche->combatStep(16);
    EXPECT_EQ(liche->mode, LicheCombatant::FadingIn);
    // The tick stands still between these two steps, so the fade-in has to end without any time
    // passing; this liche was visible all along.
    liche->combatStep(16);
    EXPECT_EQ(liche->mode, LicheCombatant::Idle);
    // The margin of 16 allows for one step's time already being taken off the restarted visible
    // time.
    EXPECT_GE(liche->visibleTime, 8000 - 16);
}

TEST_F(LicheCombatantTest, PendingTwoFourAndFiveBlockTheLicheAndAFadeWithoutLengthEnds)
{
    for (std::int32_t blocked : {2, 4, 5}) {
        liche->pending = blocked;
        liche->combatStep(16);
        liche->combatStep(16);
        EXPECT_EQ(liche->pending, blocked);
        EXPECT_EQ(liche->mode, LicheCombatant::Idle);
    }
    // A fade from 255 to 0 whose times are all equal has no length to divide by. It must report
    // its end at once and leave the final alpha, 0.
    liche->bodyFade = {255, 0, 500, 500, 500};
    EXPECT_TRUE(liche->stepFade());
    EXPECT_EQ(liche->body->getAlpha(), 0);
}

TEST(LicheFactory, CreatureType46AndMovementType14AreTheLicheClasses)
{
    std::unique_ptr<Combatant> built(buildCombatant(46, 9));
    EXPECT_NE(dynamic_cast<LicheCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(movesysClassName(14), "LicheMoveCon");
    EXPECT_TRUE(isMovementControllerProcType(LicheMoveCon::ProcType));
}

TEST(LicheMoveConTest, ItsClipsAndTheDirectionOfAPointFromItsFacing)
{
    // There is no fixture here, so the earlier registration setting is saved and put back rather
    // than simply switched on.
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    LicheMoveCon controller;
    processTable().setRegistrationEnabled(registering);
    controller.setDefaultTravelAnimations();
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), 861);
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::RUN, QOMovementCon::FORWARD), 860);
    // Unturned, the body faces -y.
    struct Case {
        Vector3 point;
        int direction;
    };
    // The larger part of the offset decides. Facing -y, +x lies to the left: (10, -1) is Left,
    // while (10, -10.5) is just past the diagonal and counts as Forward.
    for (const Case& c : {Case{{0.0f, -10.0f, 0.0f}, LicheMoveCon::Forward}, Case{{0.0f, 10.0f, 0.0f}, LicheMoveCon::Backward},
                          Case{{10.0f, -1.0f, 0.0f}, LicheMoveCon::Left}, Case{{-10.0f, -1.0f, 0.0f}, LicheMoveCon::Right},
                          Case{{10.0f, -10.5f, 0.0f}, LicheMoveCon::Forward}})
        EXPECT_EQ(controller.classifyMoveDirection(c.point), c.direction) << c.point.x << " " << c.point.y;
}

} // namespace
