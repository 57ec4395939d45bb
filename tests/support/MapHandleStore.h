#pragma once
// An item store for the handle table in tests: one map number, property 4 kept per item.

#include "world/ItemHandleStore.h"

#include <cstdint>
#include <map>

class MapHandleStore : public ItemHandleStore {
public:
    explicit MapHandleStore(int map) : mapNumber(map) {}
    int getMapNumber() const override { return mapNumber; }
    std::uint32_t getHandleRow(const Item* item) const override
    {
        auto it = rows.find(item);
        return it == rows.end() ? 0 : it->second;
    }
    void setHandleRow(Item* item, std::uint32_t r) override { rows[item] = r; }
    std::int32_t getItemPosition(const Item*) const override { return 0; }
    Item* getItemAtPosition(std::int32_t) const override { return nullptr; }

    int mapNumber;
    std::map<const Item*, std::uint32_t> rows;
};
