// Gump library costs: a frame of cached gumps of which a few are dirty, paginating a long text,
// and breaking text into lines. Fonts are the sample world's, rendered from DejaVu.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchFonts.h"
#include "Gumps/FontTable.h"
#include "Gumps/FramedGump.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/LabelGump.h"
#include "Gumps/LineBreaker.h"
#include "Gumps/TextLayout.h"
#include "core/Canvas.h"
#include "scene/PolyListManager.h"
#include "tools/GumpArt.h"

namespace {

std::string prose(int sentences)
{
    std::string text;
    for (int i = 0; i < sentences; ++i) {
        text += "The ferryman waits by the grey water, counting coins, and will not cross before dawn. ";
        if (i % 7 == 6)
            text += "\n";
    }
    return text;
}

// 50 cached framed windows with a label each over a directly drawn root; 5 of them change a frame.
void frameWithFiftyCachedGumpsFiveDirty(benchmark::State& state)
{
    loadSampleFonts();
    PolyListManager lists;
    gumps::displayBits = 16;
    Canvas screen;
    screen.create(640, 480, 16, nullptr, 0);
    GumpDispatcher dispatcher;
    auto* root = new Gump(GumpId(1), nullptr, Gump::AllButIdle);
    root->rect = Rect{0, 0, 640, 480};
    root->surface.mode = 0;
    dispatcher.pushGump(root);
    std::vector<Gump*> windows;
    for (int i = 0; i < 50; ++i) {
        const int x = (i % 10) * 62, y = (i / 10) * 90;
        auto* window = new FramedGump(GumpId(static_cast<std::uint32_t>(10 + i)), root, x, y, x + 60, y + 80, 162);
        new LabelGump(GumpId(2), window, 0, "Ferryman");
        windows.push_back(window);
    }
    const Rect clip{0, 0, 639, 479};
    gumps::CanvasScope scope(&screen);
    dispatcher.drawGumps(&clip);
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k)
            windows[static_cast<std::size_t>((turn * 5 + k) % 50)]->invalidate(nullptr);
        ++turn;
        dispatcher.drawGumps(&clip);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(frameWithFiftyCachedGumpsFiveDirty)->Unit(benchmark::kMicrosecond);

// Compiling a text of 200 pages of the message box's region, then drawing its last page.
void layoutOfTwoHundredPages(benchmark::State& state)
{
    loadSampleFonts();
    const TextRegion region{28, 38, 156, 80, 0, 255, TextRegion::TextBox};
    const TextRegionList regions(&region, 1);
    std::string text = prose(88);
    const char* strings[] = {text.c_str()};
    TextLayout layout;
    layout.pen.font = 0;
    layout.setText(regions, strings, 1);
    int pages = layout.page + 1;
    for (auto _ : state) {
        layout.setText(regions, strings, 1);
        layout.gotoPage(199);
        benchmark::DoNotOptimize(layout.page);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(layoutOfTwoHundredPages)->Unit(benchmark::kMicrosecond);

// Breaking a speech text into lines of a 200-pixel column; items are lines.
void lineBreakingPerLine(benchmark::State& state)
{
    loadSampleFonts();
    const std::string text = prose(6);
    const char* strings[] = {text.c_str()};
    const Rect column{0, 0, 200, 2000};
    TextPen pen(0);
    int records = 0;
    for (auto _ : state) {
        LineBreaker::breakText(pen, strings, 1, &column, 1, nullptr, 0, true);
        records = pen.lines->recordCount();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["lines"] = records;
}
BENCHMARK(lineBreakingPerLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
