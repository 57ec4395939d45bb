#pragma once
// A started game object for the contracts' game side: initialised and its world started in the
// middle of a start-sized map 0 (16 x 16 fast-area cells) over a type table of self-based types,
// with a key map, a fast area bound to that map (so that its items can be made and reached) and
// the game view's interface. The game's usecode world is installed while it lives. No avatar, no
// sample data.

#include <memory>

#include "core/GameState.h"
#include "scene/CameraController.h"
#include "scene/CameraWorld.h"
#include "shell/GameApp.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/KeymapManager.h"
#include "tests/shell/GameObjectRig.h"
#include "tests/support/TypeFileWriter.h"
#include "usecode/UsecodeWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace contract {

class StartedGame {
public:
    static constexpr float Middle = 8192.0f;
    static constexpr int Cells = 16;
    static constexpr int TypeCount = 8192;

    // started() tells whether the game object came up.
    StartedGame()
    {
        if (!types_.loaded)
            return;
        // A process starts with no quit asked for (an earlier in-process run may have left one).
        quitRequested = false;
        // The game's set-up installs the usecode world before the game object exists.
        previousUsecode_ = usecodeWorld();
        setUsecodeWorld(&GameUsecodeWorld::instance());
        const Vector3 start(Middle, Middle, 0.0f);
        if (rig.app->init(0, &start, 0.0f)) {
            app = rig.app;
            app->startWorld();
        }
    }
    ~StartedGame()
    {
        fastArea->update(nullptr, nullptr, false, true);
        area_.reset();
        fastArea = nullptr;
        setUsecodeWorld(previousUsecode_);
    }
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;

    bool started() const { return app != nullptr; }

    // A new item of the type on the ground of map 0 at (x, y), or null.
    Item* place(std::uint16_t type, std::int32_t x, std::int32_t y) const
    {
        MapItemStore* store = app->currentMap->itemStore();
        return store->createItem(type, 0, x, y, 0, 0) ? store->placeItem(x, y, 0, nullptr) : nullptr;
    }

private:
    // A type for every number the game's effects and the cases make items of; it outlives the game
    // object.
    struct TypeTable {
        TypeTable()
        {
            testsupport::writeTypesFile(folder.file("types.dat"), testsupport::selfBasedTypes(TypeCount));
            loaded = Type::init(folder.file("types.dat"));
        }
        ~TypeTable() { Type::shutdown(); }
        testsupport::TempDir folder;
        bool loaded = false;
    } types_;
    // The game's key map, made by its set-up before the game object.
    KeymapManager keys_;

public:
    testsupport::GameObjectRig rig{testsupport::GameObjectRig::LargeFirstMap};
    GameApp* app = nullptr;

private:
    std::unique_ptr<FastArea> area_ = std::make_unique<FastArea>();
    UsecodeWorld* previousUsecode_ = nullptr;
};

} // namespace contract
