// The avatar's costs: one frame of its control, combatant and movement controller (goal under
// 50 us), reading a character file with every key set (goal under 20 ms), and 10,000 points of an
// order-4 B-spline (goal under 5 ms).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/AvatarMovementCon.h"
#include "creatures/BSplineSampling.h"
#include "creatures/CreatureFactory.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "shell/CharacterFile.h"
#include "talk/GlobalFlags.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/NullAvatarControlWorld.h"

namespace {

void avatarFrame(benchmark::State& state)
{
    // Silences the log for the run, so that output doesn't add to the frame time; the old sink is
    // put back at the end.
    const LogSink previous = setLogSink([](const char*) {});
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    // Time comes from movetest::tickNow, which the loop moves by hand, so each iteration is a 16
    // ms frame however fast it runs.
    QOMovementCon::setTickSource(&movetest::injectedTick);
    resetNpcTable();
    npcTable[0].creatureType = 0;
    npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
    CombatSystem combat;
    // The makers are installed before the combatant is created, so that they are in place when the
    // avatar's is made.
    installCreatureMakers();
    combat.createCombatant(0);
    NullAvatarControlWorld controlWorld;
    setAvatarControlWorld(&controlWorld);
    AvatarControl control;
    control.init();
    movetest::TerrainBody body;
    body.blocks.push_back({-5000.0f, -5000.0f, 5000.0f, 5000.0f, 0.0f});
    AvatarMovementCon con;
    con.setItem(&body);
    // One frame runs ahead of the loop, which keeps the controller's first step out of the timing.
    movetest::runFrames(con, 1);
    for (auto _ : state) {
        // The clock moves first, so that everything in this frame sees the new time. The walk is
        // asked for again in each frame, just before the controller runs.
        movetest::tickNow += 16;
        control.update(16);
        combat.update(16);
        con.moveForward(-1, 0);
        con.run();
    }
    // Distance covered along y; a value of 0 would show that the controller was timed without
    // walking.
    state.counters["walked"] = static_cast<double>(con.getPositionRef().y - body.start.y);
    // The combat system, the world pointer and the tick source are cleared here because globals
    // outlive this function: controlWorld is a local, and the next benchmark in the process must
    // not meet a pointer to it.
    combat.reset();
    setAvatarControlWorld(nullptr);
    resetNpcTable();
    QOMovementCon::setTickSource(nullptr);
    processTable().setRegistrationEnabled(true);
    setLogSink(previous);
}
BENCHMARK(avatarFrame)->Name("avatar control, combatant and controller frame (goal < 50 us)")
    ->Unit(benchmark::kMicrosecond);

// Builds the text with CRLF line ends. Flags and slots are written in loops over CharacterFile's
// own counts, so the text grows with them, while the fixed keys are listed by hand and need a new
// entry when a key is added.
std::string fullCharacterFile()
{
    std::string text = "[Init]\r\nVersion=100\r\nMap=14\r\nX=5000\r\nY=10000\r\nZ=200\r\nYaw=90\r\nDay=2\r\n"
                       "Time=1430\r\nStrength=2\r\nDexterity=2\r\nIntelligence=2\r\nCurrentHP=80\r\nMaxHP=90\r\n"
                       "CurrentMana=20\r\nMaxMana=30\r\nFistLevel=1\r\nOneHandedLevel=2\r\nTwoHandedLevel=1\r\n"
                       "StaffLevel=1\r\nRangedLevel=2\r\nGold=500\r\nArrows=40\r\n[Flags]\r\n";
    for (int n = 0; n < CharacterFile::FlagCount; ++n)
        text += std::string(GlobalFlags::name(n)) + "=1\r\n";
    text += "[Backpack]\r\n";
    for (int n = 0; n < CharacterFile::BackpackSlots; ++n)
        text += "Slot" + std::to_string(n) + "=1042,17," + std::to_string(n + 1) + "\r\n";
    text += "[Toolbelt]\r\n";
    for (int n = 0; n < CharacterFile::ToolbeltSlots; ++n)
        text += "Slot" + std::to_string(n) + "=574,7,100\r\n";
    text += "[Armor]\r\nHelmet=7\r\nGauntlets=7\r\nGrieves=7\r\nVambraces=7\r\nChest=7\r\nBoots=7\r\n"
            "[Interface]\r\nCompass=1\r\nBackpack=1\r\nToolbelt=1\r\nJournal=1\r\nSpellbook=1\r\nHealthBar=1\r\n"
            "ManaBar=1\r\nState=0\r\n";
    return text;
}

void characterFileRead(benchmark::State& state)
{
    const std::string text = fullCharacterFile();
    for (auto _ : state) {
        // A fresh object each time, so no iteration starts from values the last one parsed; its
        // construction is part of the time.
        CharacterFile file;
        benchmark::DoNotOptimize(parseCharacterFile(text, file));
    }
    // Iterations times text length, which gives the parser's throughput beside its time.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(characterFileRead)->Name("character file read, every key set (goal < 20 ms)")
    ->Unit(benchmark::kMillisecond);

// Samples a curve over 20 control points, 100 units apart in x with y cycling through 0, 50 and
// 100, so it keeps bending. Both arrays are allocated before the loop.
void bSplinePoints(benchmark::State& state)
{
    std::vector<Vector3> control;
    for (int n = 0; n < 20; ++n)
        control.emplace_back(static_cast<float>(n * 100), static_cast<float>((n % 3) * 50), 0.0f);
    std::vector<Vector3> out(10000);
    // The sampler is given the index of the last control point, 19 for these 20, and not their
    // count. Order 4 means cubic pieces.
    const int c = static_cast<int>(control.size()) - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sampleBSpline(c, 4, control.data(), out.data(), static_cast<int>(out.size())));
}
BENCHMARK(bSplinePoints)->Name("10,000 B-spline points of order 4 (goal < 5 ms)")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
