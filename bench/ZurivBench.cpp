// Zuriv's talk opening on her ship with every destination open: the opening choice tests her
// place against the area table (twelve entries, none holding her) and goes on to the menu, which
// asks one line and offers never mind and nine destinations, all looked up in the text archives.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTalkCast.h"
#include "bench/BenchTexts.h"
#include "core/ProcessTable.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkWorld.h"
#include "talk/dialogues/CorvinaConversationProcess.h"
#include "tests/support/MapHandleStore.h"
#include "world/Area.h"
#include "world/AreaTable.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

namespace {

constexpr int Map = 14;
constexpr int Zuriv = CorvinaConversationProcess::Npc;
// Never mind plus the nine destinations makes 1 + 9 = 10. textKeys() holds eleven strings: these
// ten choices and the question asked before them.
constexpr int Offered = 10;

const std::vector<std::string>& textKeys()
{
    static const std::vector<std::string> keys = {
        "Zuriv : Where wouldst thou like to go?", "Avatar : Never mind.",     "Avatar : Isle of Vigil",
        "Avatar : Vorlasse",                      "Avatar : Ravuvor",         "Avatar : Darevuz",
        "Avatar : Gorvath",                       "Avatar : Rerov",           "Avatar : Vezereve",
        "Avatar : Rozezidad'o Rid",               "Avatar : Verevir",
    };
    return keys;
}

// The avatar and Zuriv on map 14, the area entries her opening tests away from them, the texts.
class VoyageCast {
public:
    VoyageCast() : texts(textKeys())
    {
        resetBenchWorld(Type::npcTypeCount, store);
        // Both speakers stand at y 1000 on the same map, 40 units apart and well clear of the area
        // boxes, which start at x 3000 and y 3000.
        placeBenchSpeaker(npcs, bodies[0], 0, "Avatar", Map, 1000, 1000);
        placeBenchSpeaker(npcs, bodies[1], Zuriv, "Zuriv", Map, 1040, 1000);
        std::vector<Area> list;
        int spot = 0;
        // Each area gets one box 300 units square, with a gap of 100 before the next: the first
        // spans x 3000 to 3300, the second 3400 to 3700 and the twelfth, where spot is 11, 7400 to
        // 7700.
        for (int number : {27, 23, 30, 37, 38, 29, 24, 28, 31, 32, 33, 52}) {
            Area area;
            area.number = number;
            area.mapNumber = Map;
            const auto x = static_cast<std::int16_t>(3000 + 400 * spot++);
            area.addBox({{x, 3000, 0}, {static_cast<std::int16_t>(x + 300), 3300, 0}});
            list.push_back(area);
        }
        // AreaTable opens this path next, so the archive has to be written first, and a failed
        // write ends the program.
        const std::string path = texts.folder + "/areas.flx";
        if (!AreaTable::createAreaArchive(path, list))
            std::abort();
        areas = std::make_unique<AreaTable>(path);
        TalkWorld& w = TalkWorld::get();
        // Fixed answers replace the running game: 16 ms frames, map 14, and every item counted as
        // inside the fast area.
        w.frameMs = [] { return std::uint32_t{16}; };
        w.currentMap = [] { return Map; };
        w.inFastArea = [](Item*) { return true; };
    }
    Item* body(int n) const { return npcs.liveItem(n); }

private:
    // Built in this order and destroyed in reverse: texts exists before the constructor body
    // writes the archive into its folder, and areas goes before it.
    BenchTexts texts;
    MapHandleStore store{Map};
    NPCDataManager npcs;
    std::array<std::array<std::uint8_t, 64>, 2> bodies{};
    std::unique_ptr<AreaTable> areas;
};

VoyageCast& cast()
{
    static VoyageCast instance;
    return instance;
}

using BenchZuriv = BenchTalk<CorvinaConversationProcess>;

void openingToFullMenu(benchmark::State& state)
{
    // Builds the cast ahead of the loop, so that its one-time setup stays out of the first timed
    // pass.
    cast();
    GlobalFlags::clear();
    for (int flag : {303, 304, 305, 306, 308, 309, 310, 321})
        GlobalFlags::set(flag, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // The state is 1 only while the talk is constructed and is back at 0 before the clock
        // restarts. The two runEntry calls then drive the talk directly, the opening first and the
        // menu after it.
        conversationEntryState = 1;
        auto* talk = new BenchZuriv(cast().body(Zuriv));
        conversationEntryState = 0;
        state.ResumeTiming();
        talk->runEntry(1);
        talk->runEntry(CorvinaConversationProcess::MenuState);
        benchmark::DoNotOptimize(talk->firstLineRequest());
        state.PauseTiming();
        // Checked before the processes are killed, since talk must not be used after that. The
        // clock is stopped here and during the cleanup, which leaves a fresh process table for the
        // next pass.
        if (talk->getChoices().getCount() != Offered)
            state.SkipWithError("the menu did not offer never mind and nine destinations");
        killAllProcesses();
        initProcessTable();
        state.ResumeTiming();
    }
}
BENCHMARK(openingToFullMenu)->Name("zuriv_opening_to_full_menu");

} // namespace

BENCHMARK_MAIN();
