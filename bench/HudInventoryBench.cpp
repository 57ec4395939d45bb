// Heads-up display and inventory costs: a frame of the bar's ten elements, unchanged (none renders
// again) and all flashing (each renders every frame), on the sample world's art; and in the game on
// the sample world, an item dragged across the backpack window, a bag window and the belt (one
// pointer move each) and a backpack window of 20 items populated again.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/BenchSampleWorld.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/ProcessTable.h"
#include "core/window/KRVApplication.h"
#include "platform/win/MessageQueue.h"
#include "scene/PolyListManager.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "tools/GumpArt.h"
#include "tools/HudArt.h"
#include "ui/ContainerGump.h"
#include "ui/HudElement.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemGump.h"
#include "ui/ToolbeltGump.h"
#include "world/Item.h"
#include "tests/support/NullHudHost.h"

namespace {

class BenchHost : public NullHudHost {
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
        previousHost = HudHost::install(&host);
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
        HudHost::install(previousHost);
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
    HudHost* previousHost = nullptr;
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

// The game on the sample world: the avatar holds the five interface items, 19 short swords and a
// bag in its backpack; the backpack window and a window on the bag are open beside the belt.
class InventoryGame {
public:
    bool start(std::string& error)
    {
        const std::string folder = prepareSampleRuntime("q7-hud-inventory-bench", error);
        if (folder.empty())
            return false;
        for (const auto& [number, bytes] : HudArt::bitmaps())
            if (!GumpArt::storeBitmap(folder, number, bytes, error))
                return false;
        initProcessTable();
        started_ = true;
        if (!initRuntime() || !initGame()) {
            error = "the game did not start";
            return false;
        }
        for (int i = 0; i < 600 && !ScriptTargets::playerInWorld(); ++i)
            updateGame();
        view = gameViewGump();
        if (!ScriptTargets::playerInWorld() || !view || !view->interfaceBar) {
            error = "the player character did not reach the world";
            return false;
        }
        for (int type : {5259, 945, 946, 5299, 5300})
            ScriptTargets::give(type, 1);
        for (int i = 0; i < 19; ++i)
            ScriptTargets::give(ShortSword, 1);
        if (!ScriptTargets::give(Bag, 1)) {
            error = "the backpack took no bag";
            return false;
        }
        // The pointer free, as the player frees it to reach the windows.
        setCursorMode(1);
        gameViewWorld().toggleBackpack();
        backpack = findBackpackGump(view);
        belt = view->interfaceBar->toolbelt();
        Item* avatar = gameViewWorld().avatarItem();
        for (Item* item = avatar ? avatar->getFirstContent() : nullptr; item && !bag; item = item->getNextSibling())
            if (item->type() == Bag)
                bag = new ContainerGump(view, item, 0, 380, 20);
        if (!backpack || !bag || !belt) {
            error = "the backpack window, bag window or belt is missing";
            return false;
        }
        return true;
    }
    // start, or the benchmark skipped with the reason.
    bool startFor(benchmark::State& state)
    {
        std::string error;
        if (start(error))
            return true;
        state.SkipWithError(error.c_str());
        return false;
    }
    ~InventoryGame()
    {
        if (started_)
            shutdownRuntime();
    }

    // The middle of a window's cell, on the screen.
    static std::pair<int, int> cellPoint(const ContainerGump* window, int index)
    {
        const ContainerCell& cell = window->cells().at(static_cast<std::size_t>(index));
        return {window->rect.left + cell.left + 16, window->rect.top + cell.top + 16};
    }
    // A window message as the player's mouse sends it (the left button held for moves and
    // presses), pumped and dispatched to the gumps.
    void mouse(win::UINT message, std::pair<int, int> at)
    {
        const win::WPARAM buttons = message == win::WM_LBUTTONUP ? 0 : win::MK_LBUTTON;
        win::postMessage(gameApp->getWindow(), message, buttons, win::MAKELPARAM(at.first, at.second));
        theApp.pumpMessages();
        gumpDispatcher->run();
    }
    // The window the dragged item gump follows the pointer in, or null.
    Gump* dragWindow() const
    {
        for (ContainerGump* window : {backpack, bag, static_cast<ContainerGump*>(belt)}) {
            // A window closed meanwhile is no longer the view's.
            if (!view->children.contains(window))
                continue;
            for (Gump* child = window->children.first(); child; child = GumpList::after(child))
                if (child->kind() == ItemGump::Kind && static_cast<ItemGump*>(child)->dragging)
                    return window;
        }
        return nullptr;
    }
    // The backpack window's first cell that shows a short sword, or -1.
    int swordCell() const
    {
        for (Gump* child = backpack->children.first(); child; child = GumpList::after(child))
            if (child->kind() == ItemGump::Kind) {
                const auto* shown = static_cast<ItemGump*>(child);
                if (shown->item() && shown->item()->type() == ShortSword)
                    return shown->cellIndex;
            }
        return -1;
    }
    int backpackItems() const
    {
        int count = 0;
        for (Gump* child = backpack->children.first(); child; child = GumpList::after(child))
            count += child->kind() == ItemGump::Kind ? 1 : 0;
        return count;
    }

    static constexpr int ShortSword = 1042;
    static constexpr int Bag = 2342;
    GameViewGump* view = nullptr;
    ContainerGump* backpack = nullptr;
    ContainerGump* bag = nullptr;
    ToolbeltGump* belt = nullptr;

private:
    bool started_ = false;
};

void dragMoveAcrossThreeWindows(benchmark::State& state)
{
    InventoryGame inventory;
    if (!inventory.startFor(state))
        return;
    const int sword = inventory.swordCell();
    if (sword < 0) {
        state.SkipWithError("no short sword shows in the backpack window");
        return;
    }
    ContainerGump* const windows[] = {inventory.backpack, inventory.bag, inventory.belt};
    const std::pair<int, int> points[] = {InventoryGame::cellPoint(inventory.backpack, sword == 6 ? 7 : 6),
                                          InventoryGame::cellPoint(inventory.bag, 4),
                                          InventoryGame::cellPoint(inventory.belt, 5)};
    // Picked up: pressed on its cell and moved away with the button held.
    const auto from = InventoryGame::cellPoint(inventory.backpack, sword);
    inventory.mouse(win::WM_LBUTTONDOWN, from);
    updateGame();
    inventory.mouse(win::WM_MOUSEMOVE, {from.first + 20, from.second + 20});
    updateGame();
    if (!inventory.dragWindow()) {
        state.SkipWithError("no item gump follows the pointer");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state)
        inventory.mouse(win::WM_MOUSEMOVE, points[n++ % 3]);
    if (n > 0 && inventory.dragWindow() != windows[(n - 1) % 3])
        state.SkipWithError("the dragged item gump did not follow the pointer into the windows");
    inventory.mouse(win::WM_LBUTTONUP, points[(n + 2) % 3]);
}
BENCHMARK(dragMoveAcrossThreeWindows)->Unit(benchmark::kMicrosecond);

void populateTwentyItemBackpackWindow(benchmark::State& state)
{
    InventoryGame inventory;
    if (!inventory.startFor(state))
        return;
    for (auto _ : state)
        inventory.backpack->refresh();
    state.counters["items"] = inventory.backpackItems();
}
BENCHMARK(populateTwentyItemBackpackWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
