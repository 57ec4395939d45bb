// The gazer over the monster fixture with an injected tick and recorded casts: its decisions as a
// table, an eye fired only after that stalk's marker and a wait of 1000 ms after each shot, the
// ring of fire one time in fifty, and its record (the wait kept as time waited, animator pids
// that name no animator of its body left alone, old base records and short reads refused).

#include "creatures/Gazer.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/SaveStream.h"
#include "creatures/GazerMovementController.h"
#include "creatures/Movesys.h"
#include "motion/animation/AnimatedModel.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "tests/npc/MonsterWorld.h"
#include "tests/npc/RandomRolls.h"

namespace gazercombat {

using namespace monsterworld;

// Spell numbers in the order they were cast. The list is at namespace level because the cast hook
// is a lambda without captures; SetUp empties it for each test.
std::vector<int> spells;

// A model of no nodes that shows the item it is given.
struct BodyModel : AnimatedModel {
    explicit BodyModel(Item* shown) : shown(shown) {}
    // This is the answer that ties an animator to a body: a loaded gazer takes an animator back
    // only if its model shows the gazer's own item.
    Item* item() const override { return shown; }
    int nodeCount() const override { return 0; }
    int parent(int) const override { return -1; }
    std::int32_t bone(int) const override { return 0; }
    std::int32_t instance(int) const override { return 0; }
    std::uint32_t nodeFlags(int) const override { return 0; }
    Quaternion bindOrientation(int) const override { return Quaternion::identity; }
    Vector3 bindPosition(int) const override { return Vector3(); }
    Quaternion orientation(int) const override { return Quaternion::identity; }
    Vector3 position(int) const override { return Vector3(); }
    void setOrientation(int, const Quaternion&) override {}
    void setPosition(int, const Vector3&) override {}
    int findNode(std::int32_t) const override { return -1; }
    void updateMatrix() override {}
    void updateNodeTransform(int) override {}
    Matrix34 worldToNode(int) const override { return Matrix34(); }
    void poseChanged() override {}
    QOAnimCon* animController() const override { return nullptr; }
    void setAnimController(QOAnimCon*) override {}
    // Borrowed, not owned: the item has to outlive the model.
    Item* shown;
};

// Puts a recorder in place of the spell cast and turns saves into plain bytes. With record and
// loadInto a test can change or shorten a record between writing and reading it.
class GazerCombatantTest : public MonsterTestWorld<GazerCombatant, GazerMovementController> {
protected:
    void SetUp() override
    {
        // The base builds the monster, so it has to run before the combat state is reset.
        MonsterTestWorld::SetUp();
        monster->resetCombatState();
        spells.clear();
        CreatureSpellCaster::cast = [](Item*, int spell, Item*, std::uint32_t, int, int) {
            spells.push_back(spell);
            return CreatureCast{};
        };
    }
    void TearDown() override
    {
        // The hook is taken out before the world goes down, so no later test casts into this
        // recorder.
        CreatureSpellCaster::cast = nullptr;
        MonsterTestWorld::TearDown();
    }
    // The record written now, as bytes.
    std::vector<char> record(GazerCombatant& gazer)
    {
        std::FILE* file = std::tmpfile();
        {
            SaveStreamScope scope(file);
            EXPECT_TRUE(gazer.save(file));
        }
        // The file was written from its start, so the position after the save is the record's
        // length. It must be read before the rewind.
        std::vector<char> bytes(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return bytes;
    }
    bool loadInto(GazerCombatant& gazer, const std::vector<char>& bytes)
    {
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        SaveStreamScope scope(file);
        // The result is kept until the file is closed, so a refused record also leaves no file
        // open.
        const bool loaded = gazer.load(file);
        std::fclose(file);
        return loaded;
    }
};

TEST_F(GazerCombatantTest, DecisionsByActionDistanceSightAndEye)
{
    // Far 600, middle 420, close 64, firing band 147..420.
    ASSERT_EQ(monster->midRange, 420u);
    ASSERT_EQ(monster->fireBandInner, 147u);
    // One call of decide: the action it starts from, whether the foe is seen, the distance,
    // whether an eye is ready, and the action that must come out.
    struct Row {
        std::int32_t action;
        bool sees;
        float d;
        bool eyeReady;
        std::int32_t expected;
    };
    using G = GazerCombatant;
    // A gazing gazer at 300 with an eye ready fires, as 300 lies within 147..420. At 100 without
    // one it advances, being too near for the band and too far to bite. A ready eye goes before a
    // bite, as the row from Bite at 50 shows, and a dead gazer stays dead.
    for (const Row& row : {Row{G::Idle, true, 700, false, G::Idle}, Row{G::Idle, true, 500, false, G::Gaze},
                           Row{G::Advance, true, 300, false, G::Advance}, Row{G::Idle, true, 50, false, G::Bite},
                           Row{G::Idle, false, 50, false, G::Advance}, Row{G::Gaze, true, 50, false, G::Bite},
                           Row{G::Gaze, true, 300, true, G::Fire}, Row{G::Gaze, true, 100, false, G::Advance},
                           Row{G::Gaze, true, 700, false, G::Retreat}, Row{G::Bite, true, 50, true, G::Fire},
                           Row{G::Bite, true, 100, false, G::Gaze}, Row{G::Aim, true, 300, true, G::Fire},
                           Row{G::Aim, false, 300, true, G::Aim}, Row{G::Fire, true, 300, false, G::Gaze},
                           Row{G::Dead, true, 50, true, G::Dead}}) {
        monster->action = row.action;
        monster->eyeReady = row.eyeReady;
        // Retreat is expected in one row only, the gaze at 700, so a decision that kept this value
        // by mistake would show in the others.
        monster->nextAction = G::Retreat; // what a decision beyond the far range keeps
        EXPECT_EQ(monster->decide(row.sees, row.d), row.expected)
            << "action " << row.action << " at " << row.d << (row.sees ? " seen" : " unseen");
    }
}

TEST_F(GazerCombatantTest, AnEyeFiresOnlyAfterItsStalkMarkerAndTheGazerThenWaitsASecond)
{
    monster->chosen = Close;
    monster->action = GazerCombatant::Aim;
    // The draw from 1..5 picks the eye, and the forced 3 settles which marker counts below.
    nextRollIs(1, 5, 3);
    monster->actAim();
    ASSERT_EQ(monster->chosenEye, 3);
    // Every stalk marker but 3 is sent, and 666 as well, and none of them may ready the eye.
    for (int marker : {1, 2, 4, 5, 666})
        monster->onAnimContact(GazerCombatant::StalkAnimation, marker);
    EXPECT_EQ(monster->eyeReady, 0) << "another eye's marker";
    // With no eye ready a step must leave the gazer aiming.
    step();
    EXPECT_EQ(monster->action, GazerCombatant::Aim);
    monster->onAnimContact(GazerCombatant::StalkAnimation, 3);
    EXPECT_EQ(monster->eyeReady, 1);
    step();
    ASSERT_EQ(monster->action, GazerCombatant::Fire);
    EXPECT_EQ(monster->waitLength, GazerCombatant::FireWaitMs);
    const std::uint32_t fired = tick;
    // The second condition ends the loop after 3000 ms, so a gazer stuck in Fire fails the checks
    // below and does not hang the test.
    while (monster->action == GazerCombatant::Fire && tick - fired < 3000)
        step(50);
    EXPECT_EQ(monster->action, GazerCombatant::Gaze);
    // With steps of 50 ms the wait is not yet over at 1000. The 100 ms allowed on top leave room
    // for two steps, one to see the wait end and one to decide.
    EXPECT_GT(tick - fired, GazerCombatant::FireWaitMs);
    EXPECT_LE(tick - fired, GazerCombatant::FireWaitMs + 100);
}

TEST_F(GazerCombatantTest, TheFirstEyeCastsAFireballAndOneTimeInFiftyARingOfFire)
{
    monster->chosen = Close;
    // The draw is one of fifty values. Only 0 gives spell 27; 1 and 49, the nearest other value
    // and the last one, both give 15.
    for (int roll : {0, 1, 49}) {
        monster->chosenEye = 1;
        nextRollIs(0, 49, roll);
        monster->actFire();
    }
    EXPECT_EQ(spells, (std::vector<int>{27, 15, 15}));
    // Her mana stands at 1000 after three shots, so casting does not wear it down.
    EXPECT_EQ(npcTable[Monster].mana, 1000);
}

TEST_F(GazerCombatantTest, TheRecordKeepsTheWaitLeftAndIgnoresPidsOfOtherProcesses)
{
    monster->action = GazerCombatant::Gaze;
    monster->chosenEye = 4;
    monster->eyeChosen = 1;
    // 400 of the 1000 ms are waited before the save. The record has to keep this span, because a
    // start tick would mean nothing in another run.
    monster->startWait(1000);
    tick += 400;
    // A live animator of some other item under the pid that will be saved as the stalks'.
    auto* stranger = new QOAnimCon;
    monster->stalkAnimator = stranger;
    const std::vector<char> bytes = record(*monster);
    // The gazer lets go of the animator, since a gazer ends the one it holds when it is destroyed.
    monster->stalkAnimator = nullptr;

    // Read back hours later in another run: 600 ms are still to wait.
    tick += 10000000;
    std::unique_ptr<Steered<GazerCombatant>> loaded(new Steered<GazerCombatant>(Monster));
    ASSERT_TRUE(loadInto(*loaded, bytes));
    EXPECT_EQ(loaded->action, GazerCombatant::Gaze);
    EXPECT_EQ(loaded->chosenEye, 4);
    EXPECT_EQ(loaded->eyeChosen, 1);
    EXPECT_EQ(loaded->waitLength, 1000u);
    // The start is worked out anew as the present tick less 400, which leaves 600 ms, however far
    // the clock has moved on.
    EXPECT_EQ(tick - loaded->waitStart, 400u);
    EXPECT_EQ(loaded->stalkAnimator, nullptr) << "the pid names no animator of this gazer's body";
    // Dropping the unknown animator must not change the layout: a second save is as long as the
    // first.
    EXPECT_EQ(record(*loaded).size(), bytes.size());

    // A base record older than version 2, and a record cut short, fail.
    std::vector<char> old = bytes;
    // The record begins with the base part's version, so changing its first byte to 1 is enough to
    // make it an old one.
    old[0] = 1;
    EXPECT_FALSE(loadInto(*loaded, old));
    EXPECT_FALSE(loadInto(*loaded, std::vector<char>(bytes.begin(), bytes.end() - 3)));
}

TEST_F(GazerCombatantTest, ALoadedGazerDrivesTheStalkAnimatorOfItsBodyAgain)
{
    // The model shows the monster's own item, which makes its animator one that the loaded gazer
    // may take back.
    BodyModel model(getNpcItem(Monster));
    auto* stalks = new QOAnimCon;
    stalks->attachModel(&model);
    monster->stalkAnimator = stalks;
    const std::vector<char> bytes = record(*monster);
    // The first gazer gives the animator up, so that the loaded one alone drives it and ends it.
    monster->stalkAnimator = nullptr;

    std::unique_ptr<Steered<GazerCombatant>> loaded(new Steered<GazerCombatant>(Monster));
    ASSERT_TRUE(loadInto(*loaded, bytes));
    ASSERT_EQ(loaded->stalkAnimator, stalks);
    loaded->eyeChosen = 1;
    loaded->chosenEye = 2;
    // The marker counts only because eye 2 was set as the chosen one just before; the eye becoming
    // ready shows that the loaded animator's contacts are followed.
    loaded->onAnimContact(GazerCombatant::StalkAnimation, 2);
    EXPECT_EQ(loaded->eyeReady, 1);
    // The gazer ends the animator it drives.
    loaded.reset();
    EXPECT_TRUE(stalks->hasFlag(Process::FlagTerminated));
    // The model is a local of this test, so the animator must not keep pointing to it.
    stalks->attachModel(nullptr);
}

TEST(GazerFactory, TypesTwelveAndThirtyBuildTheGazer)
{
    EXPECT_STREQ(combatantClassName(12), "GazerCombatant");
    EXPECT_STREQ(movesysClassName(30), "GazerMovementController");
    // Registration is off while the controller is built, because it is a local and the process
    // table would be left with a dead entry after the test. It is switched on again at once for
    // whatever comes next.
    processTable().setRegistrationEnabled(false);
    GazerMovementController controller;
    processTable().setRegistrationEnabled(true);
    controller.setDefaultTravelAnimations();
    EXPECT_EQ(controller.getProcType(), 177);
    // The travel animations exist only after setDefaultTravelAnimations has run. A pair without an
    // animation gives -1, as walking to forward does below.
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::WALK, QOMovementCon::IDLE), 1063);
    EXPECT_EQ(controller.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), -1);
}

} // namespace
