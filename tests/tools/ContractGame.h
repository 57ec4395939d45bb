#pragma once
// The game the contract cases check the game's implementations in: a copy of the staged sample
// game started, in this process, from a character file whose values the promises name
// (ContractStart); once the player character stands in the world the check runs, in one frame,
// and the game quits.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "shell/GameSettings.h"
#include "shell/ScriptTargets.h"
#include "tests/support/Contract.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

// Where and as whom the contract's game starts: on the start map by the hollow, on day 3 at 10:00,
// with its attributes, skills, hit points, mana, gold and arrows, the backpack, toolbelt and journal.
struct ContractStart {
    static constexpr int map = 14;
    static constexpr int x = 6300;
    static constexpr int y = 9715;
    static constexpr int z = 1942;
    static constexpr int day = 3;
    static constexpr int time = 1000;
    static constexpr int strength = 2;
    static constexpr int dexterity = 3;
    static constexpr int intelligence = 1;
    static constexpr int hitPoints = 70;
    static constexpr int maxHitPoints = 90;
    static constexpr int mana = 12;
    static constexpr int maxMana = 20;
    static constexpr std::array<int, 5> skills{3, 2, 1, 0, 2};
    static constexpr int gold = 120;
    static constexpr int arrows = 37;

    static std::string characterFileLines()
    {
        return "Strength=" + std::to_string(strength) + "\r\nDexterity=" + std::to_string(dexterity) +
               "\r\nIntelligence=" + std::to_string(intelligence) + "\r\nCurrentHP=" + std::to_string(hitPoints) +
               "\r\nMaxHP=" + std::to_string(maxHitPoints) + "\r\nCurrentMana=" + std::to_string(mana) +
               "\r\nMaxMana=" + std::to_string(maxMana) + "\r\nFistLevel=" + std::to_string(skills[0]) +
               "\r\nOneHandedLevel=" + std::to_string(skills[1]) + "\r\nTwoHandedLevel=" + std::to_string(skills[2]) +
               "\r\nStaffLevel=" + std::to_string(skills[3]) + "\r\nRangedLevel=" + std::to_string(skills[4]) +
               "\r\nGold=" + std::to_string(gold) + "\r\nArrows=" + std::to_string(arrows) +
               "\r\n[Interface]\r\nCompass=1\r\nBackpack=1\r\nToolbelt=1\r\nJournal=1\r\nHealthBar=1\r\nManaBar=1\r\n";
    }
};

namespace testsupport {

// Whether the contract's game has the sample sounds (the staged game's archives are empty).
enum class ContractSounds { None, Sample };

// Runs check once in the contract's game; a game whose player character never stood in the world
// fails the test.
inline void runContractGame(const std::function<void()>& check, ContractSounds sounds = ContractSounds::None)
{
    TempDir runtime, game;
    std::string error;
    ASSERT_TRUE(copyStagedGame(game.path(), error)) << error;
    if (sounds == ContractSounds::Sample)
        ASSERT_TRUE(makeSampleSounds(game.path())) << "the sample sounds were not made";
    writeStartHere(game, ContractStart::map, ContractStart::x, ContractStart::y, ContractStart::z, ContractStart::time,
                   ContractStart::characterFileLines());
    // writeStartHere's day is 1: the contract's is its own.
    std::string start = readWholeFile(game.file("start-here.ini"));
    start.replace(start.find("Day=1"), 5, "Day=" + std::to_string(ContractStart::day));
    writeWholeFile(game.file("start-here.ini"), start);

    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    const std::string folder = game.path() + "/";
    std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
    char previousStart[sizeof gameSettings.start.value];
    std::snprintf(previousStart, sizeof previousStart, "%s", gameSettings.start.value);
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(game.path());
    quitRequested = false;
    initProcessTable();

    bool checked = false;
    runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            check();
            checked = true;
            return false;
        },
        3000);
    EXPECT_TRUE(checked) << "the player character never stood in the contract's game";

    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", previousStart);
    std::filesystem::current_path(previousFolder);
    quitRequested = false;
    killAllProcesses();
    initProcessTable();
}

// The promise of a host that finds the interface sounds by name: a name the sound data lacks is -1.
template <class Host>
contract::Promise<Host> unknownSoundsAreMinusOne()
{
    return {"UnknownSoundsAreMinusOne", [](Host& host) {
                EXPECT_EQ(host.findSoundTemplate("no such template"), -1);
                EXPECT_EQ(host.findSoundCategory("no such category"), -1);
            }};
}

// Checks the case on a new StandIn, or in the contract's game on the interface's installed
// implementation, which is to be the game's own (Game).
template <class Game, class StandIn, class Interface>
void checkContract(const contract::Case<Interface>& c)
{
    contract::runCase(c, [](contract::Side side, const typename contract::Promise<Interface>::Check& check) {
        if (side == contract::Side::StandIn) {
            StandIn standIn;
            check(standIn);
            return;
        }
        runContractGame([&] {
            EXPECT_NE(dynamic_cast<Game*>(&Interface::current()), nullptr) << "the game installed another implementation";
            check(Interface::current());
        });
    });
}

} // namespace testsupport

// The suite Suite of the promises of table: Suite.Holds for each promise on the game's own Game (in
// the contract's game) and on the stand-in StandIn.
#define CONTRACT_SUITE(Suite, Interface, table, Game, StandIn)                                                \
    class Suite : public ::testing::TestWithParam<contract::Case<Interface>> {};                             \
    TEST_P(Suite, Holds)                                                                                     \
    {                                                                                                        \
        testsupport::checkContract<Game, StandIn>(GetParam());                                               \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Promises, Suite, ::testing::ValuesIn(contract::cases(table)), contract::CaseName())
