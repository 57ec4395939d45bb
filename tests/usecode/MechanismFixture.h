#pragma once
// A fake world whose type table reaches the mechanisms' types (each type its own base), the usecode
// tables built over it, the process table cleared, the story flags reset, and every trigger the
// mechanisms fire recorded instead of run.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "tests/support/ProcessBytes.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// New items are shown in the fast area, as the game's creation files them.
class MechanismWorld : public FakeUsecodeWorld {
public:
    using FakeUsecodeWorld::FakeUsecodeWorld;
    Item* createItem(int type, const WorldPoint& point, const Quaternion& orientation, std::uint32_t flags) override;
};

class MechanismFixture : public ::testing::Test {
protected:
    MechanismFixture();
    ~MechanismFixture() override;

    struct Fired {
        const Item* item;
        int which;
        int label;
    };

    // As the save-game factory does; null when the record is refused.
    template <typename P> static P* restored(const std::vector<std::uint8_t>& bytes)
    {
        return testsupport::restoredProcess<P>(bytes);
    }

    // Sends the event through the built tables.
    void send(Item* item, int event, Item* other = nullptr, int arg = 0, int value = 0);
    void frames(int n);
    // The triggers fired on the item, in order.
    std::vector<int> firedOn(const Item* item) const;
    Item* avatar(WorldPoint at = {0, 0, 0});

    MechanismWorld world;
    // The handler arrays the types point into.
    std::vector<UsecodeHandler> handlers;
    std::vector<Fired> fired;
};
