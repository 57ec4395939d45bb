// Spell and ritual costs: a spellbook spread of spells built (its section's 36 entries) and drawn
// into its two page bitmaps (fonts and page art are the sample world's); the bind ritual's set-up
// search among 200 items round its circle and a run step of the shrine cleansing, both on the
// usecode test world.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

#include "FakeUsecodeWorld.h"

#include "bench/BenchFonts.h"
#include "core/ProcessTable.h"
#include "effects/WeatherSystem.h"
#include "magic/BindRitual.h"
#include "magic/SpellTable.h"
#include "usecode/ShrineCleansing.h"
#include "world/ItemServices.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "npc/NPCRecord.h"
#include "scene/BitmapManager.h"
#include "tests/support/NullConversationProcess.h"
#include "tools/BookArt.h"
#include "ui/BookHost.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"
#include "tests/support/NullBookHost.h"

namespace {

// The spellbook open under a dispatcher of its own, with an in-memory bitmap manager.
struct Spellbook {
    Spellbook()
    {
        static const std::map<int, std::vector<std::uint8_t>> art = BookArt::bitmaps();
        gumps::setBitmapSource([](int number) {
            const auto found = art.find(number);
            return found == art.end() ? std::vector<std::uint8_t>{} : found->second;
        });
        loadSampleFonts();
        gumps::displayBits = 16;
        previousHost = BookHost::install(&host);
        previousManager = currentBitmapManager;
        currentBitmapManager = &manager;
        bookPlaces.reset();
        auto* root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        book = openJournal(JournalBook::Spellbook);
    }
    ~Spellbook()
    {
        closeJournal();
        dispatcher.removeAllRoots();
        currentBitmapManager = previousManager;
        BookHost::install(previousHost);
    }
    NullBookHost host;
    BitmapManager manager{"/nonexistent/bitmaps.flx", "/nonexistent/infos.flx"};
    BitmapManager* previousManager = nullptr;
    BookHost* previousHost = nullptr;
    GumpDispatcher dispatcher;
    JournalBook* book = nullptr;
};

// The third circle's spread built from the contents and drawn, the avatar knowing every spell.
void spellSpreadBuiltAndRendered(benchmark::State& state)
{
    for (int n = 0; n < NPCRecord::spellCount; ++n)
        npcTable[0].learnSpell(n);
    Spellbook desk;
    for (auto _ : state) {
        desk.book->openSection(0, 0);
        desk.book->openSection(1, 6);
        desk.book->pagesRendered = 0;
        desk.book->renderPages();
        desk.manager.flushReleasedIds();
    }
    state.counters["elements"] = double(desk.book->elements().size());
    state.counters["textures"] = desk.book->texturesHeld();
}
BENCHMARK(spellSpreadBuiltAndRendered)->Unit(benchmark::kMillisecond);

// Types to 5999 based on themselves, the reagents on their base and the spell scrolls on 5522.
std::vector<int> ritualTypes()
{
    std::vector<int> bases(6000);
    for (std::size_t n = 0; n < bases.size(); ++n)
        bases[n] = static_cast<int>(n);
    for (int type : BindRitual::ReagentTypes)
        bases[static_cast<std::size_t>(type)] = BindRitual::ReagentBase;
    for (int spell = 1; spell < SpellTable::Count; ++spell)
        bases[SpellTable::itemTypeFromSpellId(spell)] = SpellTable::SpellItemBaseType;
    return bases;
}

struct RitualWorld {
    RitualWorld() : world(ritualTypes())
    {
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        world.avatarItem = world.add(0, {20000, 19900, 0});
    }
    ~RitualWorld()
    {
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
    }
    FakeUsecodeWorld world;
};

// The circle of spell 7 laid out in full (five lit candles, the scroll, its reagents) among 200
// items within the ritual's reach; each ritual is set up and ended.
void bindRitualSetupSearch(benchmark::State& state)
{
    RitualWorld w;
    NPCRecord::storyFlag = [](int n) { return n == 2 ? 1 : 0; };   // the first circle is open
    const WorldPoint at{20000, 20000, 0};
    Item* circle = w.world.add(5318, at);
    int placed = 0;
    auto near = [&] {
        const int i = placed++;
        return WorldPoint{at.x - 60 + (i * 7) % 120, at.y - 60 + (i * 13) % 120, 0};
    };
    for (int i = 0; i < BindRitual::Candles; ++i)
        w.world.add(BindRitual::CandleType, near(), 0x10 | BindRitual::LitFlag);
    w.world.add(SpellTable::itemTypeFromSpellId(7), near());
    for (int type : BindRitual::ReagentTypes)
        w.world.add(type, near());
    while (placed < 199)
        w.world.add(1000 + placed, near());
    int set = 0;
    for (auto _ : state) {
        auto* ritual = new BindRitual(circle);
        set += ritual->candleCount() == BindRitual::Candles && ritual->spell() == 7;
        state.PauseTiming();
        killAllProcesses();
        initProcessTable();
        state.ResumeTiming();
    }
    NPCRecord::storyFlag = nullptr;
    state.counters["items"] = placed + 1;
    state.counters["complete"] = benchmark::Counter(set, benchmark::Counter::kAvgIterations);
}
BENCHMARK(bindRitualSetupSearch)->Unit(benchmark::kMicrosecond);

// A shrine talk that stays open.
class OpenTalk : public NullConversationProcess {
public:
    explicit OpenTalk(Item* shrine) : NullConversationProcess(shrine, nullptr, 0, 0) {}
    void run() override {}
};

// A run of the cleansing sequence at the sample shrine (tag 65530, its pieces and marker about it)
// while it waits: stage 6 for the answer of the open talk among 100 other processes, or stage 8
// for the next answer while the storm calms.
void shrineCleansingRunStep(benchmark::State& state)
{
    RitualWorld w;
    const ItemServices saved = ItemServices::get();
    ItemServices::get().dispatchEvent = [](Item* item, int event, Item*, int) {
        if (event == 3)
            new OpenTalk(item);
        return 0;
    };
    w.world.step = 16;
    Item* shrine = w.world.add(300, {20000, 20400, 0}, 0x12, 65530);
    w.world.add(4890, {20100, 20400, 0}, 0x12);
    w.world.add(5288, {19900, 20400, 0}, 0x12);
    w.world.add(4382, {20000, 20420, 0}, 0x10, 1330);
    w.world.add(3239, {20000, 20440, 0}, 0x110, 1330);
    w.world.add(5288, {20000, 20460, 0}, 0x40010, 1330);
    for (int i = 0; i < 300; ++i)
        w.world.add(1000 + i, {19000 + (i * 37) % 2000, 19500 + (i * 53) % 2000, 0});
    for (int i = 0; i < 100; ++i)
        new OpenTalk(w.world.add(2000 + i, {30000, 30000, 0}));
    auto* sequence = new ShrineCleansing(shrine);
    const int pid = sequence->getPid();
    for (int i = 0; i < 8 && sequence->stage() != 4; ++i)
        sequence->run();
    ShrineCleansing::animationEvent(465, ShrineCleansing::AnimationEnded, pid, 5);
    sequence->run();
    if (state.range(0) == 8) {
        shrine->setFlagWord(shrine->flags() | ShrineCleansing::MantraAccepted);
        sequence->run();
        w.world.step = 0;   // the fade stays under way
    }
    if (sequence->stage() != state.range(0)) {
        state.SkipWithError("the sequence did not reach its waiting stage");
        ItemServices::get() = saved;
        return;
    }
    for (auto _ : state)
        sequence->run();
    weatherSystem.stormRadiusScale = 1.0f;
    ItemServices::get() = saved;
}
BENCHMARK(shrineCleansingRunStep)->Arg(6)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
