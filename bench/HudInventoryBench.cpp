// Heads-up display costs: a frame of the bar's ten elements, unchanged (none renders again) and
// all flashing (each renders every frame), on the sample world's art.

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "scene/PolyListManager.h"
#include "tools/HudArt.h"
#include "ui/HudElement.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"

namespace {

class BenchHost : public HudHost {
public:
    std::uint32_t now() const override { return clock; }
    HudVitals vitals() const override { return {150, 200, 10, false, 40, 100, 50, 100}; }
    int avatarGold() const override { return 1005; }
    std::uint32_t clock = 0;
};

struct HudFrame {
    HudFrame()
    {
        gumps::setBitmapSource([this](int n) {
            const auto found = art.find(n);
            return found == art.end() ? std::vector<std::uint8_t>() : found->second;
        });
        HudHost::install(&host);
        gumps::displayBits = 16;
        screen.create(640, 480, 16, nullptr, 0);
        root = new Gump(GumpId(1), nullptr, Gump::AllButIdle);
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        bar.buildElements(root);
        for (int n = 0; n < InterfaceBar::Map; ++n)
            bar.setAvailable(n, true);
        bar.setShown(InterfaceBar::Breath, true);
    }
    ~HudFrame()
    {
        bar.closeElements();
        dispatcher.removeAllRoots();
        HudHost::install(nullptr);
        gumps::setBitmapSource(nullptr);
    }
    void draw()
    {
        const Rect clip{0, 0, 639, 479};
        gumps::CanvasScope scope(&screen);
        dispatcher.drawGumps(&clip);
    }

    std::map<int, std::vector<std::uint8_t>> art = HudArt::bitmaps();
    BenchHost host;
    PolyListManager lists;
    Canvas screen;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
    InterfaceBar bar;
};

void frameOfUnchangedElements(benchmark::State& state)
{
    HudFrame hud;
    hud.host.clock = 100000;
    hud.draw();
    hud.draw();
    for (auto _ : state)
        hud.draw();
}
BENCHMARK(frameOfUnchangedElements)->Unit(benchmark::kMicrosecond);

void frameOfFlashingElements(benchmark::State& state)
{
    HudFrame hud;
    for (auto _ : state) {
        // Each element starts its flash again once the last one ended.
        hud.host.clock += 10;
        for (int n = 0; n < InterfaceBar::Map; ++n)
            if (HudElement* element = hud.bar.getElement(n); element && !element->isFlashing())
                element->flash(15, 1);
        hud.draw();
    }
}
BENCHMARK(frameOfFlashingElements)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
