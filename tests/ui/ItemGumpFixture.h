#pragma once
// The world around gumps over items: test fonts, a dispatcher with a root that records the mouse
// events handed to it, a view looking north (+y) from the origin over a 640 x 480 screen, poly
// lists to watch, the usecode test world for items and their models, and the process table.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/PolyListManager.h"
#include "scene/WorldView.h"
#include "tests/Gumps/TestFonts.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "ui/ItemAnchoredGump.h"
#include "world/Item.h"

namespace itemgumps {

class RecordingRoot : public Gump {
public:
    int onMouse(GumpEvent* event) override
    {
        mouse.push_back(event->type);
        return 0;
    }
    std::vector<std::uint32_t> mouse;
};

struct Fixture : ::testing::Test {
    static constexpr std::uint32_t OnScreen = Item::flagShown | Item::flagInDrawList;

    Fixture()
    {
        initProcessTable();
        gumps::displayBits = 8;
        root = new RecordingRoot;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        view.setScreenSize(640, 480, 16);
        ItemAnchoredGump::setWorldView(&view);
    }
    ~Fixture() override
    {
        ItemAnchoredGump::setWorldView(nullptr);
        dispatcher.removeAllRoots();
        killAllProcesses();
        initProcessTable();
    }

    // An item of the type at (x, y, z) on screen, with a model of radius 10 there.
    Item* itemAt(int type, int x, int y, int z = 0)
    {
        Item* item = world.add(type, WorldPoint(x, y, z), OnScreen);
        models.push_back(std::make_unique<Element>());
        models.back()->setPosition(Vector3(float(x), float(y), float(z)));
        models.back()->radius = 10.0f;
        world.elements[item] = models.back().get();
        return item;
    }
    void moveItem(Item* item, int x, int y, int z = 0)
    {
        world.state(item).position = WorldPoint(x, y, z);
        world.elements[item]->setPosition(Vector3(float(x), float(y), float(z)));
    }
    // One game frame: the processes with a step of ms, the events, the follow and the drawing.
    void frame(std::uint32_t ms = 100)
    {
        world.step = ms;
        runProcesses();
        dispatcher.run();
        followItemGumps(root);
        const Rect clip{0, 0, 639, 479};
        dispatcher.drawGumps(&clip);
    }
    bool isOpen(const Gump* gump) const { return root->children.contains(gump); }
    const PolyListManager::CanvasList* shown(const Gump* gump) const
    {
        return gump->surface.canvas() ? lists.findPolyList(gump->surface.canvas()) : nullptr;
    }

    testfonts::Installed fonts;
    FakeUsecodeWorld world;
    PolyListManager lists;
    GumpDispatcher dispatcher;
    WorldView view;
    RecordingRoot* root = nullptr;
    std::vector<std::unique_ptr<Element>> models;
};

} // namespace itemgumps
