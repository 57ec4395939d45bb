// The failed cast's process and the last spell: the flourish of the refused element, the two-run
// course of a failure, the closing movie of Armageddon with the save lock it holds, and a loaded
// Armageddon ending without it.

#include "SpellClassWorld.h"

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "magic/SpellFailure.h"
#include "magic/spells/SpellArmageddon.h"
#include "talk/GlobalFlags.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>

namespace {

// Replaces the save lock and the movie player of Armageddon with counters, so a test can follow a
// cast to its end without a real movie. The hooks write to static members, which the constructor
// resets before installing them. A failed cast is followed the same way, through the process
// count, the started effects and the callbacks. Each run of the process table moves a process one
// step on, so the checks between runs fix the order of events.
class FailureArmageddonTest : public SpellClassWorld {
protected:
    FailureArmageddonTest()
    {
        locks = 0;
        movies.clear();
        quitRequested = false;
        SpellArmageddon::Hooks hooks;
        hooks.lockSaving = [](bool lock) { locks += lock ? 1 : -1; };
        // The callback is called before playMovie returns, so whatever the spell does after the
        // movie happens within the same run.
        hooks.playMovie = [](int index, void (*callback)(int)) {
            movies.push_back(index);
            callback(1);
            return 1;
        };
        SpellArmageddon::setHooks(hooks);
    }
    ~FailureArmageddonTest() override
    {
        // The hooks and quitRequested are global, so they are put back for the tests of other
        // fixtures.
        SpellArmageddon::setHooks(SpellArmageddon::defaultHooks());
        quitRequested = false;
    }

    // Static because the hook lambdas capture nothing and could not reach a member of the fixture
    // object.
    static inline int locks = 0;
    static inline std::vector<int> movies;
};

} // namespace

TEST_F(FailureArmageddonTest, FailureKindIsTheElementOfTheRefusedSpell)
{
    // The pairs fit the remainder of a division by 4, with 0 counted as 4: 47 leaves 3, 5 leaves
    // 1, and both 8 and 0 give 4.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 4}, {4, 4}, {8, 4}, {5, 1}, {47, 3}};
    for (const auto& [refused, kind] : cases)
        EXPECT_EQ(SpellFailure::failureKindOf(refused), kind) << refused;
}

TEST_F(FailureArmageddonTest, ARefusedCastFizzlesWithItsElementsFlourishThenReportsAndEnds)
{
    GlobalFlags::set(366, 1);   // air magic negated
    EXPECT_EQ(magic.castSpell(avatar, 2, nullptr, 0, -1, 16), nullptr);
    ASSERT_EQ(failures(), 1);
    runProcesses();
    ASSERT_EQ(effects, std::vector<std::string>{"46 2 0 none 2"});
    // The pointer is taken while the flourish exists. After the second run it is just passed to
    // isLive, not dereferenced.
    const std::vector<Item*> flourish = world.ofType(EffectType);
    ASSERT_EQ(flourish.size(), 1u);
    EXPECT_TRUE(callbacks.empty());
    runProcesses();
    EXPECT_EQ(callbacks, std::vector<std::string>{"46 0 0"});
    EXPECT_EQ(failures(), 0);
    EXPECT_FALSE(Item::isLive(flourish[0]));
}

TEST_F(FailureArmageddonTest, AFailureOfACasterThatIsNoNpcEndsAtOnceAndAMissingEffectEndsIt)
{
    // The constructor itself reports and terminates for a caster that is no NPC, so both are
    // checked before the first run.
    auto* byItem = new SpellFailure(plain, nullptr, 0, -1, 16, 3);
    EXPECT_TRUE(byItem->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(callbacks, std::vector<std::string>{"9889 0 3000"});
    runProcesses();
    EXPECT_TRUE(effects.empty());

    callbacks.clear();
    effectsStart = false;
    new SpellFailure(avatar, nullptr, 0, -1, 16, 3);
    runProcesses();
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(callbacks, std::vector<std::string>{"9889 0 0"});
}

TEST_F(FailureArmageddonTest, ArmageddonPlaysTheClosingMovieOnceItsEffectIsGoneAndQuits)
{
    for (const auto& [flag, movie] : {std::pair{0, 6}, std::pair{1, 7}}) {
        SCOPED_TRACE(movie);
        GlobalFlags::set(SpellArmageddon::EndingFlag, flag);
        movies.clear();
        quitRequested = false;
        Spell* spell = magic.castSpell(avatar, 45, nullptr, 0, -1, 0);
        ASSERT_NE(spell, nullptr);
        // The spell is gone after its last run, so its end is looked up by pid, not through the
        // pointer.
        const int pid = spell->getPid();
        // The lock is taken by the cast itself, before any run.
        EXPECT_EQ(locks, 1);
        runProcesses();
        ASSERT_EQ(effects.back(), "45 2 0 none");
        Item* effect = spell->getCreatedItem().get();
        runProcesses();
        EXPECT_TRUE(movies.empty());   // waits while the effect lasts
        world.destroy(effect);
        runProcesses();
        EXPECT_EQ(movies, std::vector<int>{movie});
        EXPECT_TRUE(quitRequested);
        EXPECT_EQ(getProcess(pid), nullptr);
        EXPECT_EQ(locks, 0);
    }
}

TEST_F(FailureArmageddonTest, ArmageddonWritesAnEmptyRecordAndALoadedOneEndsWithoutTheMovie)
{
    Spell* spell = magic.castSpell(avatar, 45, nullptr, 0, -1, 0);
    ASSERT_NE(spell, nullptr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    EXPECT_EQ(spell->save(file.get()), 1);
    EXPECT_EQ(std::ftell(file.get()), 0);
    // Releases the lock of the cast spell, so the count stands at 0 before the loaded one runs.
    spell->fail();
    EXPECT_EQ(locks, 0);

    auto* loaded = new SpellArmageddon;
    EXPECT_EQ(loaded->load(file.get()), 1);
    EXPECT_EQ(loaded->getProcType(), 151);
    const int pid = loaded->getPid();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_TRUE(movies.empty());
    EXPECT_FALSE(quitRequested);
    // A loaded Armageddon took no lock. If it released one at its end, the count would be -1.
    EXPECT_EQ(locks, 0);
}
