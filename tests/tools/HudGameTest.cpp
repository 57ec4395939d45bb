// The heads-up display in the game on the sample world: the five interface items given to the
// avatar make their elements available and drawn in the bottom rows, a click on the backpack icon
// opens the backpack window at its default place, a short sword dragged from the window's first
// cell onto the belt's first cell shows there, F1 draws it, which brings the weapon bar, and using
// the bag that lies on the map opens its window.

#include "Gumps/GumpDispatcher.h"
#include "core/Canvas.h"
#include "npc/NPCRecord.h"
#include "platform/win/MessageQueue.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/GumpArt.h"
#include "tools/HudArt.h"
#include "npc/ArmourTable.h"
#include "ui/ArmourBarGump.h"
#include "ui/BackpackIconGump.h"
#include "ui/ContainerGump.h"
#include "ui/ItemGump.h"
#include "ui/ToolbeltGump.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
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
    enum { Start, Given, Clicked, Dragged, Drawn, BagUsed, Done } phase = Start;
    constexpr int Bag = 2342;
    ItemHandle bag;
    std::string bagWindow = "none";
    constexpr int ShortSword = 1042;
    std::string windowPlace;
    int offScreen = -1;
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
            EXPECT_TRUE(ScriptTargets::give(ShortSword, 1));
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
        case Clicked: {
            const ContainerGump* window = findBackpackGump(view);
            if (!window || !window->surface.canvas())
                return frame < phaseFrame + 120;
            windowPlace = std::to_string(window->rect.left) + ", " + std::to_string(window->rect.top);
            offScreen = 0;
            for (int y = 0; y < window->rect.bottom - window->rect.top; ++y)
                for (int x = 0; x < window->rect.right - window->rect.left; ++x)
                    if ((window->rect.left + x < 0 || window->rect.top + y < 0) && opaqueAt(window, x, y) == 1)
                        ++offScreen;
            // From the window's first cell to the belt's first cell, the left button held between.
            const ContainerCell& from = window->cells().at(0);
            const ContainerCell& to = bar->toolbelt()->cells().at(0);
            const int fx = window->rect.left + from.left + 16, fy = window->rect.top + from.top + 16;
            const int tx = bar->toolbelt()->rect.left + to.left + 16, ty = bar->toolbelt()->rect.top + to.top + 16;
            post(win::WM_LBUTTONDOWN, win::MK_LBUTTON, fx, fy);
            post(win::WM_MOUSEMOVE, win::MK_LBUTTON, fx + 20, fy + 20);
            post(win::WM_MOUSEMOVE, win::MK_LBUTTON, tx, ty);
            post(win::WM_LBUTTONUP, 0, tx, ty);
            phase = Dragged;
            phaseFrame = frame;
            return true;
        }
        case Dragged: {
            const Item* held = bar->toolbelt()->itemAt(0);
            if (!held || held->type() != ShortSword)
                return frame < phaseFrame + 120;
            win::postMessage(gameApp->getWindow(), win::WM_KEYDOWN, 0x70, 0x003B0001);
            win::postMessage(gameApp->getWindow(), win::WM_KEYUP, 0x70, 0xC03B0001);
            phase = Drawn;
            phaseFrame = frame;
            return true;
        }
        case Drawn: {
            if (!bar->isAvailable(InterfaceBar::Weapon) || !bar->isShown(InterfaceBar::Weapon))
                return frame < phaseFrame + 120;
            // The avatar walks up to the bag and uses it, as a click on it in the world does.
            Item* lying = ScriptTargets::nearestShown(Bag);
            if (!lying)
                return frame < phaseFrame + 600;
            bag = lying;
            gameViewWorld().useItem(lying);
            phase = BagUsed;
            phaseFrame = frame;
            return true;
        }
        case BagUsed:
            for (Gump* child = view->children.first(); child; child = GumpList::after(child))
                if (child->kind() == ContainerGump::Kind && static_cast<ContainerGump*>(child)->container() == bag.get()) {
                    const auto* window = static_cast<ContainerGump*>(child);
                    int items = 0;
                    for (Gump* cell = window->children.first(); cell; cell = GumpList::after(cell))
                        items += cell->kind() == ItemGump::Kind ? 1 : 0;
                    bagWindow = std::to_string(window->cells().size()) + " cells, " + std::to_string(items) + " items";
                    phase = Done;
                    return false;
                }
            return frame < phaseFrame + 1200;
        default:
            return false;
        }
    }, 3000);
    EXPECT_EQ(missing, "") << "elements not available and shown";
    EXPECT_TRUE(drawn) << "the backpack icon's canvas at (24, 24) and (2, 2): " << backpackPixel << " " << cornerPixel;
    EXPECT_NE(phase, Clicked) << "the click on the backpack icon opened no backpack window; avatar alive " << alive;
    EXPECT_EQ(windowPlace, "-25, 5") << "the backpack window's place";
    EXPECT_EQ(offScreen, 0) << "pixels of the backpack window drawn off the screen";
    EXPECT_NE(phase, Dragged) << "the sword dragged onto the belt's first cell does not show there";
    EXPECT_NE(phase, Drawn) << "F1 did not draw the sword from the belt";
    EXPECT_NE(phase, BagUsed) << "using the bag opened no window on it";
    EXPECT_EQ(bagWindow, "9 cells, 2 items") << "the bag's window";
    EXPECT_EQ(phase, Done);
}

// The armour bar's full length stands for the best total the armour table allows plus 10, not for
// 10 alone (which any armour fills).
TEST_F(HudGame, TheArmourBarsMaximumFollowsTheArmourTable)
{
    int maximum = -1;
    testsupport::runGameFrames([&](int) {
        GameViewGump* view = gameViewGump();
        InterfaceBar* bar = view ? view->interfaceBar : nullptr;
        const auto* armour = bar ? dynamic_cast<const ArmourBarGump*>(bar->getElement(InterfaceBar::Armour)) : nullptr;
        if (!armour)
            return true;
        maximum = armour->maximum();
        return false;
    }, 600);
    ASSERT_GT(getBestArmourTotal(), 0);
    EXPECT_EQ(maximum, getBestArmourTotal() + 10);
}

} // namespace
