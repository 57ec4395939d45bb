// Spell and ritual costs: a spellbook spread of spells built (its section's 36 entries) and drawn
// into its two page bitmaps. Fonts and page art are the sample world's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

#include "bench/BenchFonts.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "npc/NPCRecord.h"
#include "scene/BitmapManager.h"
#include "tools/BookArt.h"
#include "ui/BookHost.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"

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
    BookHost host;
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

} // namespace

BENCHMARK_MAIN();
