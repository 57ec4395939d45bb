#pragma once
// The fast-area tests' fixture: two flat maps of 16 x 16 fast-area cells, a fast area, a view
// without orientation and the usecode event log.

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/world/FastAreaWorld.h"
#include "tests/world/UsecodeEventLog.h"
#include "tests/support/TerrainWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace fastareatest {

using testsupport::TerrainWriter;

constexpr std::uint16_t DormantChest = 1302;
constexpr std::uint16_t DormantWithEvents = 1094;
constexpr std::uint16_t Mover = 1303;

class FastAreaTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap, SecondMap}, SizeTiles);
        ASSERT_FALSE(HasFatalFailure());
        area = std::make_unique<FastArea>();
        // A view without orientation: the square of cells around the target is in view.
        view.setCameraMode(0);
    }

    void TearDown() override
    {
        // The processes the test started end before the world they act on.
        killAllProcesses();
        events.hook = nullptr;
        area.reset();
        tearDownWorld();
    }

    int count(int type, int event, int value) const { return events.count(type, event, value); }

    // The world built again, every map's terrain flat with its water at the height and waves of
    // the amplitude.
    void rebuildWithWater(std::uint32_t height, float amplitude)
    {
        area.reset();
        tearDownWorld();
        TerrainDataWriter terrain = TerrainWriter::fromHeights(SizeTiles, SizeTiles, [](int, int) { return 0; });
        terrain.waterHeight = height;
        terrain.waveAmplitude = amplitude;
        buildWorld({FirstMap, SecondMap}, SizeTiles, &terrain);
        ASSERT_FALSE(HasFatalFailure());
        area = std::make_unique<FastArea>();
    }

    MapItemStore& store(int number) { return *maps[number]->itemStore(); }

    // The full record of that type in the sub-cell, or null.
    Item* find(int number, std::uint16_t type, int column, int row)
    {
        ItemPagePool& pool = store(number).full();
        for (Item* item = store(number).firstInSubCell(pool, column, row); item; item = pool.itemAt(item->next()))
            if (item->type() == type)
                return item;
        return nullptr;
    }

    Item* place(int number, std::uint16_t type, std::int32_t x, std::int32_t y, std::uint32_t flags = 0)
    {
        Item* item = store(number).createItem(type, 7, x, y, 0, flags);
        return item ? store(number).placeItem(x, y, 0, nullptr) : nullptr;
    }

    void lookAt(float x, float y, bool force = false)
    {
        view.setCameraTarget(x, y, 0.0f);
        area->update(&view, maps[FirstMap].get(), force, true);
    }

    // The shown item of the first map gets a model: a ball of the radius around its world position.
    void giveBall(Item* item, float radius)
    {
        FastAreaEntry* entry = store(FirstMap).getFastAreaEntry(item);
        ASSERT_NE(entry, nullptr);
        delete entry->element;
        entry->element = new Element;
        entry->element->radius = radius;
        entry->element->minimum = Vector3(-radius, -radius, -radius);
        entry->element->maximum = Vector3(radius, radius, radius);
        entry->element->setPosition(static_cast<float>(store(FirstMap).worldX(item)),
                                    static_cast<float>(store(FirstMap).worldY(item)), 0.0f);
    }

    int cellsWith(std::uint32_t flag) const
    {
        int n = 0;
        for (int row = 0; row < area->height(); ++row)
            for (int column = 0; column < area->width(); ++column)
                n += (area->cellFlags(column, row) & flag) ? 1 : 0;
        return n;
    }

    WorldView view;
    std::unique_ptr<FastArea> area;
    UsecodeEventLog events;
};

} // namespace fastareatest
