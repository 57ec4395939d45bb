// The heads-up display in the game on the sample world: the five interface items given to the
// avatar make their elements available and drawn in the bottom rows, and a click on the backpack
// icon opens the backpack window.

#include "Gumps/GumpDispatcher.h"
#include "core/Canvas.h"
#include "npc/NPCRecord.h"
#include "platform/win/MessageQueue.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/GumpArt.h"
#include "tools/HudArt.h"
#include "ui/BackpackIconGump.h"
#include "ui/ContainerGump.h"
#include "ui/HudElement.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using HudGame = SampleGame;

// Whether the element's cached canvas shows a pixel at (x, y): not the transparent index of 8-bit
// canvases nor 0 of 16-bit ones. -1 without a canvas.
int opaqueAt(const Gump* element, int x, int y)
{
    const Canvas* canvas = element ? element->surface.canvas() : nullptr;
    if (!canvas || x >= canvas->width || y >= canvas->height)
        return -1;
    const std::size_t at = static_cast<std::size_t>(y) * canvas->pitch + x;
    if (canvas->bitsPerPixel == 16)
        return reinterpret_cast<const std::uint16_t*>(canvas->pixels)[at] != 0;
    return canvas->pixels[at] != 254;
}

TEST_F(HudGame, InterfaceItemsShowTheirElementsAndTheBackpackIconOpensTheWindow)
{
    std::string error;
    for (const auto& [number, bytes] : HudArt::bitmaps())
        ASSERT_TRUE(GumpArt::storeBitmap(game_.path(), number, bytes, error)) << error;
    const int parts[] = {5259, 945, 946, 5299, 5300};
    enum { Start, Given, Clicked, Done } phase = Start;
    int phaseFrame = 0;
    bool drawn = false;
    std::string missing = "no bar";
    bool alive = false;
    int backpackPixel = -1;
    int cornerPixel = -1;
    const auto post = [](win::UINT message, win::WPARAM buttons, int x, int y) {
        win::postMessage(gameApp->getWindow(), message, buttons, win::MAKELPARAM(x, y));
    };
    testsupport::runGameFrames([&](int frame) {
        if (!ScriptTargets::playerInWorld())
            return true;
        GameViewGump* view = gameViewGump();
        InterfaceBar* bar = view ? view->interfaceBar : nullptr;
        if (!bar)
            return true;
        switch (phase) {
        case Start:
            for (int type : parts)
                EXPECT_TRUE(ScriptTargets::give(type, 1)) << type;
            phase = Given;
            phaseFrame = frame;
            return true;
        case Given: {
            missing.clear();
            for (int n : {0, 1, 5, 6, 7, 8, 9})
                if (!bar->isAvailable(n) || !bar->isShown(n))
                    missing += " " + std::to_string(n);
            // Drawn once the flashes have ended on their resting frames.
            const HudElement* backpack = bar->getElement(InterfaceBar::Backpack);
            backpackPixel = opaqueAt(backpack, 24, 24);
            cornerPixel = opaqueAt(backpack, 2, 2);
            drawn = backpack && !backpack->isFlashing() && backpackPixel == 1 && cornerPixel == 0;
            if (!drawn)
                return frame < phaseFrame + 600;
            alive = HudHost::current().avatarAlive();
            // The pointer free, as the player frees it to reach the icons.
            setCursorMode(1);
            post(win::WM_MOUSEMOVE, 0, 27 + 24, 376 + 24);
            post(win::WM_LBUTTONDOWN, win::MK_LBUTTON, 27 + 24, 376 + 24);
            post(win::WM_LBUTTONUP, 0, 27 + 24, 376 + 24);
            phase = Clicked;
            phaseFrame = frame;
            return true;
        }
        case Clicked:
            if (!findBackpackGump(view))
                return frame < phaseFrame + 120;
            phase = Done;
            return false;
        default:
            return false;
        }
    }, 3000);
    EXPECT_EQ(missing, "") << "elements not available and shown";
    EXPECT_TRUE(drawn) << "the backpack icon's canvas at (24, 24) and (2, 2): " << backpackPixel << " " << cornerPixel;
    EXPECT_EQ(phase, Done) << "the click on the backpack icon opened no backpack window; avatar alive " << alive;
}

} // namespace
