// The input handling of one frame of the game on the sample world with 100 window messages queued
// for the game window: the message pump (window procedure, dispatcher translation), the gump
// dispatcher's run over the posted events and the game view's keyboard and mouse step.

#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSampleWorld.h"

#include "Gumps/GumpDispatcher.h"
#include "core/window/KRVApplication.h"
#include "platform/win/MessageQueue.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"

namespace {

constexpr int MessagesPerFrame = 100;
constexpr win::WPARAM UnboundKey = 0x87;   // F24: no key map binds it

// 80 pointer moves over the view with 10 presses and releases of a key among them.
void queueFrameInput(win::HWND window, int frame)
{
    for (int i = 0; i < MessagesPerFrame; ++i) {
        if (i % 10 == 4) {
            win::postMessage(window, win::WM_KEYDOWN, UnboundKey, 1);
        } else if (i % 10 == 7) {
            win::postMessage(window, win::WM_KEYUP, UnboundKey, static_cast<win::LPARAM>(0xC0000001u));
        } else {
            const int x = 200 + (i * 3 + frame) % 240, y = 150 + (i * 7) % 180;
            win::postMessage(window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y));
        }
    }
}

void inputFrameWithHundredMessages(benchmark::State& state)
{
    SampleGame game;
    std::string error;
    if (!startSampleGame("q7-input-bench", game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    theApp.pumpMessages();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queueFrameInput(game.app->getWindow(), frame++);
        state.ResumeTiming();
        theApp.pumpMessages();
        if (gumpDispatcher)
            gumpDispatcher->run();
        if (GameViewGump* view = gameViewGump())
            view->stepKeyboardMouse();
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(MessagesPerFrame), benchmark::Counter::kIsIterationInvariantRate);
    stopSampleGame(game);
}

} // namespace

BENCHMARK(inputFrameWithHundredMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
