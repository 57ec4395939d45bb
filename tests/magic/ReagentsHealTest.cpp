// Create Reagents (its ground spots, reagent classes and the reagent left where the effect ended),
// Telekinesis and Light Heal from the cast to their end, and their records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "magic/Spell.h"
#include "magic/spells/SpellCreateReagents.h"
#include "magic/spells/SpellLightHeal.h"
#include "magic/spells/SpellTelekinesis.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemServices.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Gives the avatar a body with a known height and reach, because the distances expected of the
// reagent spots are worked out from them.
class ReagentsHealTest : public SpellClassWorld {
protected:
    ReagentsHealTest()
    {
        // 100 high, reach 20; the avatar faces -y.
        model.cylinderHeight = 100.0f;
        model.cylinderRadius = 20.0f;
        world.elements[avatar] = &model;
    }
    // The world keeps a pointer to model, and model is destroyed before the base class's world, so
    // the entry has to be taken out first.
    ~ReagentsHealTest() override { world.elements.erase(avatar); }

    Element model;
};

// Kept at namespace scope because recordUse receives nothing but its args and has no fixture to
// write to. Each Telekinesis case clears it.
std::vector<std::string> uses;

// Writes one line a use, such as "3100 by 0" for the lever used by the avatar, or "none" when the
// other item is not live. The used item itself is read without a check, so it must be live.
void recordUse(UsecodeArgs* args)
{
    uses.push_back(std::to_string(args->item.get()->type()) + " by " +
                   (Item::isLive(args->other.get()) ? std::to_string(args->other.get()->type()) : "none"));
}

// Indexed by event number and empty until a test fills a slot. The lever's type points straight at
// this table, so the table must outlive that link.
UsecodeHandler useHandlers[usecodeEvent::Count] = {};

} // namespace

TEST_F(ReagentsHealTest, GroundSpotsOnlyWhereTheSweepStopsNearTheTerrain)
{
    // A null terrain or floor leaves the world at its plain ground. The caster faces -y, so
    // "ahead" means falling y: the slope is 15 high at y -60, and the table's raised part begins
    // past y -30.
    const struct {
        const char* name;
        std::function<int(int, int)> terrain;
        std::function<float(float, float)> floor;
        bool found;
    } cases[] = {
        {"flat ground", nullptr, nullptr, true},
        {"a slope rising ahead", [](int, int y) { return -y / 4; }, nullptr, true},
        {"high on a ledge", nullptr, [](float, float) { return 300.0f; }, false},
        {"a floor 40 over the terrain", nullptr, [](float, float) { return 40.0f; }, false},
        {"a table ahead, ground behind", nullptr, [](float, float y) { return y < -30 ? 30.0f : 0.0f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.terrain = c.terrain;
        world.floor = c.floor;
        // On a ledge the caster stands on it.
        const int standZ = c.floor ? static_cast<int>(c.floor(0, 0)) : 0;
        world.state(avatar).position = {0, 0, static_cast<std::int16_t>(standZ)};
        // The search is repeated because the spot may differ from one call to the next, and all
        // eight answers must obey the same limits.
        for (int draw = 0; draw < 8; ++draw) {
            const Vector3 spot = SpellCreateReagents::findReagentSpot(16.0f, avatar);
            if (!c.found) {
                // The zero vector is the answer for "no spot", which is why a found spot is
                // checked against it before its distance is measured.
                EXPECT_EQ(spot, Vector3());
                continue;
            }
            ASSERT_NE(spot, Vector3());
            const int ground = world.terrainHeight(static_cast<int>(spot.x), static_cast<int>(spot.y));
            EXPECT_LE(std::fabs(spot.z - static_cast<float>(ground)), 10.0f);
            // The avatar stands at x 0, y 0 in all rows, so the spot's own x and y give its
            // distance from the caster.
            const float distance = std::hypot(spot.x, spot.y);
            EXPECT_GE(distance, 35.0f);
            // With a reach of 20 and steps of 16, four steps end at 20 + 4 * 16 = 84; the limit
            // leaves 1 for rounding.
            EXPECT_LE(distance, 85.0f) << "the reach plus at most four steps";
        }
        // The cast check has to agree with the search: a place with no spot must refuse the cast.
        EXPECT_EQ(magic.canCastOn(SpellCreateReagents::SpellNumber, avatar, avatar), c.found);
    }
}

TEST_F(ReagentsHealTest, ReagentTypesFollowTheClassOfTheTextureUnderTheCaster)
{
    // Different textures can share a class, and different classes can share a reagent list: 1 is
    // class 3 and 24 is class 8, but both give 2192. The numbers 57, 58 and -3 get class 0, the
    // same as texture 0.
    const struct {
        int texture;
        int reagentClass;
        std::vector<int> types;
    } cases[] = {
        {1, 3, {2192}},  {24, 8, {2192}}, {9, 4, {2199}},  {40, 5, {2199}},
        {26, 2, {2198, 2197, 2193, 2194, 2195}},   {19, 9, {2198, 2193, 2196}},
        {2, 1, {2193, 2194, 2195}},                 {0, 0, {2193, 2194, 2195, 2198}},
        {57, 0, {2193, 2194, 2195, 2198}},          {58, 0, {2193, 2194, 2195, 2198}},
        {-3, 0, {2193, 2194, 2195, 2198}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        EXPECT_EQ(SpellCreateReagents::classOfTexture(c.texture), c.reagentClass);
        world.texture = c.texture;
        std::set<int> drawn;
        // With five types drawn evenly, the chance that 200 draws miss a given one is 0.8 to the
        // power 200, about 4e-20, so the comparison does not depend on luck.
        for (int i = 0; i < 200; ++i)
            drawn.insert(SpellCreateReagents::chooseReagentType(avatar));
        // Comparing whole sets checks both ways: no type outside the list is drawn, and no listed
        // type fails to come up.
        EXPECT_EQ(drawn, std::set<int>(c.types.begin(), c.types.end()));
    }
}

TEST_F(ReagentsHealTest, ReagentIsLeftStillWhereTheEffectLastWasAndTheMarkerGoes)
{
    world.texture = 1; // class 3: always 2192
    Spell* spell = magic.castSpell(avatar, SpellCreateReagents::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    auto* reagents = dynamic_cast<SpellCreateReagents*>(spell);
    ASSERT_NE(reagents, nullptr);
    const int pid = spell->getPid();
    runProcesses();
    EXPECT_EQ(reagents->getReagentType(), 2192);
    // The cast was aimed at the avatar, but after the first run the target is a marker at the
    // chosen spot. The spell has to remove that marker when it ends.
    Item* marker = spell->getTarget().get();
    ASSERT_TRUE(Item::isLive(marker));
    EXPECT_EQ(marker->type(), MarkerType);
    ASSERT_EQ(effects.size(), 1u);
    // The last two numbers are the marker's type, as the target, and the chosen reagent type,
    // passed along as the effect's parameter.
    EXPECT_EQ(effects[0], "5 0 0 1782 2192");
    Item* flying = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(flying));

    // The particle moves and turns, then is gone.
    world.state(flying).position = {12, -70, 3};
    world.state(flying).orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.5f);
    // This run lets the spell note the particle's place and turn. Once the particle is destroyed
    // they can no longer be read from it.
    runProcesses();
    world.destroy(flying);
    runProcesses();
    const std::vector<Item*> made = world.ofType(2192);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(world.position(made[0]), WorldPoint(12, -70, 3));
    EXPECT_NEAR(world.orientation(made[0]).getRotationZ(), 0.5f, 1e-4f);
    EXPECT_EQ(world.state(made[0]).linear, Vector3()) << "it lies still";
    EXPECT_EQ(callbacks, std::vector<std::string>{"5 1 0"});
    // The callback comes in the run that leaves the reagent, and the process goes one run later.
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_FALSE(Item::isLive(marker));
}

TEST_F(ReagentsHealTest, ReagentsWithoutASpotAreRefusedAndEndWithoutAnEffect)
{
    world.floor = [](float, float) { return 300.0f; };
    world.state(avatar).position = {0, 0, 300};
    EXPECT_EQ(magic.castSpell(avatar, SpellCreateReagents::SpellNumber, avatar, 0, -1, 16), nullptr);
    EXPECT_EQ(failures(), 1) << "refused by its check";
    // Clears the failure process and the logs of the refused cast, so that the second half starts
    // from an empty table.
    killAllProcesses();
    initProcessTable();
    effects.clear();
    callbacks.clear();

    // Cast while there was ground, then the ground is gone by the first run.
    world.floor = nullptr;
    world.state(avatar).position = {0, 0, 0};
    Spell* spell = magic.castSpell(avatar, SpellCreateReagents::SpellNumber, avatar, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    // The ground changes between the cast, whose check still passed, and the first run, which
    // searches again and finds nothing. This reaches the failure inside the spell, not the refusal
    // before it.
    world.floor = [](float, float) { return 300.0f; };
    world.state(avatar).position = {0, 0, 300};
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_TRUE(effects.empty());
    EXPECT_TRUE(world.ofType(MarkerType).empty());
    // The middle number is the result: 0 here, against the 1 reported when a reagent was left.
    EXPECT_EQ(callbacks, std::vector<std::string>{"5 0 0"});
}

TEST_F(ReagentsHealTest, TelekinesisUsesAnItemOnTheRunAfterAndLeavesAnNpcAlone)
{
    const int lever = 3100;
    Type::get(lever)->usecodeHandlers = useHandlers;
    Type::get(lever)->usecodeEvents = 1u << usecodeEvent::Use;
    useHandlers[usecodeEvent::Use] = recordUse;
    // The item operations as the game installs them: the use event and the "Auto-use" sound.
    static std::vector<int> autoUseSounds;
    // These hooks are shared by the whole program, so the end of the test sets them back to null.
    ItemServices& services = ItemServices::get();
    services.dispatchEvent = [](Item* item, int event, Item* other, int value) {
        sendUsecodeEvent(item, event, other, value, 0);
        return 0;
    };
    // The lambda captures nothing, so it can be installed as a bare hook; that is why the list it
    // writes to is static.
    services.playAutoUseSound = [](Item* item) { autoUseSounds.push_back(item->type()); };
    // The used and sounds columns are filled for the live lever alone. An NPC target and a lever
    // that has gone both let the spell finish without a use.
    const struct {
        const char* name;
        Item* target;
        bool goneFirst;
        std::vector<std::string> used;
        std::vector<int> sounds;
    } cases[] = {
        {"a lever", world.add(lever, {200, 0, 0}), false, {"3100 by 0"}, {lever}},
        {"an NPC", creature, false, {}, {}},
        {"a lever gone before the use", world.add(lever, {300, 0, 0}), true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uses.clear();
        autoUseSounds.clear();
        effects.clear();
        callbacks.clear();
        Spell* spell = magic.castSpell(avatar, SpellTelekinesis::SpellNumber, c.target, 0, -1, 16);
        ASSERT_NE(spell, nullptr);
        const int pid = spell->getPid();
        runProcesses();
        EXPECT_EQ(spell->getStage(), 3);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0], "6 3 0 " + std::to_string(c.target->type()));
        // The effect starts in the first run and the use waits for the second, which leaves a gap
        // in which the target can disappear.
        EXPECT_TRUE(uses.empty());
        if (c.goneFirst)
            world.destroy(c.target);
        runProcesses();
        EXPECT_EQ(uses, c.used);
        EXPECT_EQ(autoUseSounds, c.sounds) << "the item is used as any use does, with its sound";
        // The same call is expected in all three rows, so the callback does not tell whether
        // anything was used.
        EXPECT_EQ(callbacks, std::vector<std::string>{"6 0 0"});
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
    }
    // The type entry outlives the test, so the lever is unhooked from this file's table and no
    // later test can reach recordUse through it.
    Type::get(lever)->usecodeHandlers = nullptr;
    Type::get(lever)->usecodeEvents = 0;
    services.dispatchEvent = nullptr;
    services.playAutoUseSound = nullptr;
}

TEST_F(ReagentsHealTest, LightHealHealsTheCasterWhateverWasAimedAt)
{
    NPCRecord* record = getNpcRecord(0);
    ASSERT_NE(record, nullptr);
    record->maxHitPoints = 100;
    const int most = record->maxHitPoints;
    // With a maximum of 100, the wounded row goes from 50 to 80, a gain of 30. The nearly full row
    // goes from 90 and stops at 100, and without an effect the 50 stays as it is.
    const struct {
        const char* name;
        std::uint32_t flags;
        int from;
        int to;
        bool starts;
    } cases[] = {
        {"wounded", 0, most - 50, most - 20, true},
        {"instant, nearly full", Spell::InstantCast, most - 10, most, true},
        {"the effect cannot start", 0, most - 50, most - 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.clear();
        callbacks.clear();
        effectsStart = c.starts;
        record->hitPoints = c.from;
        Spell* spell = magic.castSpell(avatar, SpellLightHeal::SpellNumber, creature, c.flags, -1, 16);
        ASSERT_NE(spell, nullptr);
        // The creature was aimed at, but the target is already the caster before the first run.
        EXPECT_EQ(spell->getTarget().get(), avatar);
        const int pid = spell->getPid();
        runProcesses();
        EXPECT_EQ(record->hitPoints, c.to);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0], "8 2 0 0") << "from the caster to the caster";
        // When the effect cannot start, the process ends in the same run and the callback gets
        // 9889 in place of the spell's number. There is no effect to destroy, so the rest of the
        // row is skipped.
        if (!c.starts) {
            EXPECT_EQ(getProcess(pid), nullptr);
            EXPECT_EQ(callbacks, std::vector<std::string>{"9889 0 0"}) << "ended, not done";
            continue;
        }
        runProcesses();
        EXPECT_NE(getProcess(pid), nullptr) << "while the effect lives";
        world.destroy(spell->getCreatedItem().get());
        runProcesses();
        EXPECT_EQ(callbacks, std::vector<std::string>{"8 1 0"});
        runProcesses();
        EXPECT_EQ(getProcess(pid), nullptr);
    }
}

TEST_F(ReagentsHealTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    // In these rows the process type is the spell number plus 106, as in 5 and 111.
    const struct {
        int spell;
        int procType;
        std::function<Spell*()> blank;
    } cases[] = {
        {5, 111, [] { return new SpellCreateReagents; }},
        {6, 112, [] { return new SpellTelekinesis; }},
        {8, 114, [] { return new SpellLightHeal; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spell);
        Spell* spell = magic.castSpell(avatar, c.spell, plain, 0, 987, 16);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->getProcType(), c.procType);
        spell->setStage(3);
        spell->setResult(1);
        // The figure is 50 for Create Reagents and 20 for the other two, which keep less of their
        // own.
        checkSpellRecord(*spell, c.blank, c.spell == 5 ? 4 + 12 + 16 + 2 + 16 : 4 + 16);
        spell->fail();
        runProcesses();
    }
}
