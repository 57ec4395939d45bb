#pragma once
// An NPC's body for a controller of the game's: a flat floor at (2000, 3000) with a wall behind it
// (-y). While it lives the NPC's item finds that controller and the controllers run on the tick the
// test moves on (movetest::runFrames).

#include "motion/movement/QOMovementCon.h"
#include "tests/motion/movement/MovementFixture.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

class WalledBody : public movetest::TerrainBody {
public:
    // Binds the controller to the body of the item; bound() says whether it took it.
    WalledBody(Item* body, QOMovementCon& controller) : item_(body)
    {
        start = Vector3(2000.0f, 3000.0f, 0.0f);
        blocks.push_back({1800.0f, 2900.0f, 2200.0f, 2999.0f, 300.0f});
        bound_ = body && controller.setItem(this);
        boundController = &controller;
        boundType = body ? body->type() : -1;
        QOMovementCon::setTickSource(&movetest::injectedTick);
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == boundType ? boundController : nullptr;
        });
    }
    ~WalledBody() override
    {
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        boundController = nullptr;
    }
    WalledBody(const WalledBody&) = delete;
    WalledBody& operator=(const WalledBody&) = delete;

    ItemHandle handle() const override { return ItemHandle(item_); }
    bool bound() const { return bound_; }

private:
    static inline QOMovementCon* boundController = nullptr;
    static inline int boundType = -1;
    Item* item_;
    bool bound_ = false;
};
