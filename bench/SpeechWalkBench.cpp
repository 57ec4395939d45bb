// Costs of speech over characters and of their walks: a frame of placing 30 speech bubbles over
// their speakers (each moved out of the others' way), breaking and laying out one speech page,
// and 100 NPC straight walks stepped in one frame. One benchmark per case; add further cases beside them.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/PolyListManager.h"
#include "scene/WorldView.h"
#include "tests/Gumps/TestFonts.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/SpeechTextGump.h"
#include "usecode/NpcWalks.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t OnScreen = Item::flagShown | Item::flagInDrawList;

// Speakers in front of a view looking north (+y) from the origin over a 640 x 480 screen, a root
// gump and the poly lists the bubbles are shown by.
struct SpeechScene {
    SpeechScene()
    {
        initProcessTable();
        gumps::displayBits = 16;
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        view.setScreenSize(640, 480, 16);
        ItemAnchoredGump::setWorldView(&view);
    }
    ~SpeechScene()
    {
        ItemAnchoredGump::setWorldView(nullptr);
        dispatcher.removeAllRoots();
        killAllProcesses();
    }
    Item* speakerAt(int x, int y)
    {
        Item* item = world.add(600, WorldPoint(x, y, 0), OnScreen);
        models.push_back(std::make_unique<Element>());
        models.back()->setPosition(Vector3(float(x), float(y), 0.0f));
        models.back()->radius = 10.0f;
        world.elements[item] = models.back().get();
        return item;
    }

    testfonts::Installed fonts;
    FakeUsecodeWorld world;
    PolyListManager lists;
    GumpDispatcher dispatcher;
    WorldView view;
    Gump* root = nullptr;
    std::vector<std::unique_ptr<Element>> models;
};

// 30 bubbles over speakers standing in three close rows, so most of them have to search for room.
void followThirtySpeechBubbles(benchmark::State& state)
{
    SpeechScene scene;
    for (int i = 0; i < 30; ++i) {
        Item* speaker = scene.speakerAt(-300 + (i % 10) * 60, 600 + (i / 10) * 40);
        new SpeechTextGump(speaker, "Well met, traveller. The ferry leaves at dawn.", 0, false, ItemAnchoredGump::OverItem);
    }
    const Rect clip{0, 0, 639, 479};
    scene.dispatcher.drawGumps(&clip);
    for (auto _ : state)
        followItemGumps(scene.root);
    state.SetLabel("goal 50 us a frame");
}
BENCHMARK(followThirtySpeechBubbles)->Unit(benchmark::kMicrosecond);

// One bubble's line broken into pages and its first page laid out and placed.
void layOutOneSpeechPage(benchmark::State& state)
{
    SpeechScene scene;
    Item* speaker = scene.speakerAt(0, 600);
    std::string line;
    for (int i = 0; i < 6; ++i)
        line += "The ferryman waits by the grey water, counting coins, and will not cross before dawn. ";
    for (auto _ : state) {
        auto* bubble = new SpeechTextGump(speaker, line.c_str(), 0, false, ItemAnchoredGump::OverItem);
        benchmark::DoNotOptimize(bubble->rect);
        state.PauseTiming();
        bubble->close();
        scene.dispatcher.run();
        state.ResumeTiming();
    }
    state.SetLabel("goal 0.2 ms");
}
BENCHMARK(layOutOneSpeechPage)->Unit(benchmark::kMicrosecond);

// 100 NPCs walking straight to far goals over flat ground, one frame of their processes a round.
std::map<const Item*, QOMovementCon*> controllers;

void straightWalks(benchmark::State& state)
{
    constexpr int walkers = 100;
    initProcessTable();
    resetNpcTable();
    FakeUsecodeWorld world{std::vector<int>(600, 0)};
    NPCDataManager npcs;
    QOMovementCon::setTickSource(&movetest::injectedTick);
    std::vector<std::unique_ptr<movetest::TerrainBody>> bodies;
    std::vector<std::unique_ptr<QOMovementCon>> cons;
    for (int n = 1; n <= walkers; ++n) {
        Item* item = world.add(300, {n * 100, 0, 0});
        npcs.setLiveItem(n, item);
        getNpcRecord(n)->hitPoints = 10;
        bodies.push_back(std::make_unique<movetest::TerrainBody>());
        bodies.back()->start = Vector3(static_cast<float>(n * 100), 0.0f, 0.0f);
        setProcessRegistrationEnabled(false);
        cons.push_back(std::make_unique<QOMovementCon>());
        setProcessRegistrationEnabled(true);
        cons.back()->setDefaultTravelAnimations();
        cons.back()->setItem(bodies.back().get());
        cons.back()->run();
        controllers[item] = cons.back().get();
    }
    QOMovementCon::setControllerLookup([](const ItemHandle& h) -> QOMovementCon* {
        const auto it = controllers.find(h.get());
        return it == controllers.end() ? nullptr : it->second;
    });
    for (int n = 1; n <= walkers; ++n)
        startBeeLine(n, n * 100 + 700000, 700000, 0, nullptr, nullptr, 0, 0, 0.0f);
    world.step = 16;
    for (auto _ : state) {
        runProcesses();
        state.PauseTiming();
        for (auto& con : cons)
            con->resetCommands(false);
        state.ResumeTiming();
    }
    killAllProcesses();
    initProcessTable();
    QOMovementCon::setControllerLookup(nullptr);
    QOMovementCon::setTickSource(nullptr);
    controllers.clear();
}
BENCHMARK(straightWalks)->Name("100 straight walks in one frame (goal 0.5 ms)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
