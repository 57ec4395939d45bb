#pragma once
// Lights in the game's light manager over a handle table whose only store holds one shown item at
// position 1 of map 3, so a saved table finds it again; the game's light hooks are installed.

#include <cstdint>

#include <gtest/gtest.h>

#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "shell/GameLightHooks.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

class OneItemStore : public MapHandleStore {
public:
    explicit OneItemStore(Item* item) : MapHandleStore(3), item(item) {}
    std::int32_t getItemPosition(const Item* record) const override { return record == item ? 1 : 0; }
    Item* getItemAtPosition(std::int32_t position) const override { return position == 1 ? item : nullptr; }

    Item* item;
};

class OneItemLightFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        item()->setFlags(Item::flagShown);
        ItemHandleTable::destroy();
        ItemHandleTable::setCurrentStore(&store);
        ItemHandleTable::setStoreLookup([this](int map, bool) -> ItemHandleStore* { return map == 3 ? &store : nullptr; });
        ItemHandleTable::init();
        installGameLightHooks(manager);
    }
    void TearDown() override
    {
        manager.removeAll();
        LightSource::setRowCounting({});
        ItemHandleTable::destroy();
        ItemHandleTable::setStoreLookup(nullptr);
        ItemHandleTable::setCurrentStore(nullptr);
    }

    Item* item() { return Item::at(bytes); }

    alignas(8) std::uint8_t bytes[64] = {};
    OneItemStore store{item()};
    LightManager manager;
};
