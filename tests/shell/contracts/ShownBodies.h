#pragma once
// The game's side of the creatures' worlds, without a window: a flat map of 16 x 16 fast-area
// cells with a fast area around (8704, 8704), where items can be shown as blocks (a box model
// around the item) with collision bodies in a collision world of their own, and an NPC
// data manager and a combat system whose characters bind to their bodies as the bodies are
// placed there. Types 0 to 1399.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ProcessTable.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/MeshBuffer.h"
#include "scene/WorldView.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace contract {

class ShownBodies : public FastAreaWorld {
public:
    static constexpr std::int32_t Middle = 8704;

    ShownBodies()
    {
        buildWorld({FirstMap}, SizeTiles);
        area_ = std::make_unique<FastArea>();
        view_.setCameraMode(0);
        view_.setCameraTarget(static_cast<float>(Middle), static_cast<float>(Middle), 0.0f);
        area_->update(&view_, maps[FirstMap].get(), false, true);
        currentItemStore = &store();
        ItemHandleTable::setCurrentStore(currentItemStore);
        resetNpcTable();
        npcs = std::make_unique<NPCDataManager>();
        combat = std::make_unique<CombatSystem>();
    }
    ~ShownBodies()
    {
        combat.reset();
        collisions_.removeAll();
        killAllProcesses();
        npcs.reset();
        resetNpcTable();
        area_.reset();
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        tearDownWorld();
    }
    ShownBodies(const ShownBodies&) = delete;
    ShownBodies& operator=(const ShownBodies&) = delete;

    MapItemStore& store() { return *maps[FirstMap]->itemStore(); }
    int mapNumber() const { return FirstMap; }

    // A new item of the type on the ground at (x, y) (an NPC's number places its body), or null.
    Item* place(std::uint16_t type, std::int32_t x, std::int32_t y, std::uint32_t flags = 0)
    {
        return store().createItem(type, 7, x, y, 0, flags) ? store().placeItem(x, y, 0, nullptr) : nullptr;
    }

    // A shown solid item with a model of a box of the half-width around the item (from the ground
    // to twice the half-width up), a node of the name 10 units above the item, and a collision
    // body; null when it is not shown.
    Item* block(std::uint16_t type, std::int32_t x, std::int32_t y, float halfWidth, int nodeName = 0)
    {
        Item* item = place(type, x, y, Item::flagSolid);
        FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
        if (!entry || !(item->flags() & Item::flagShown))
            return nullptr;
        meshes_.push_back(makeBoxMesh(Vector3(-halfWidth, -halfWidth, 0.0f), Vector3(halfWidth, halfWidth, 2.0f * halfWidth)));
        delete entry->element;
        auto* model = new Element;
        entry->element = model;
        model->item = item;
        auto* root = new ElementInstance;
        auto drawn = std::make_unique<Mesh>();
        drawn->initFromBuffer(meshes_.back().get());
        root->setMesh(std::move(drawn));
        root->nameId = 1;
        root->parentNameId = 1;
        model->addNode(root);
        if (nodeName != 0) {
            auto* node = new ElementInstance;
            node->nameId = nodeName;
            node->parentNameId = 1;
            node->setPosition(Vector3(0.0f, 0.0f, 10.0f));
            model->addNode(node);
        }
        model->rebuildFlatOrder();
        model->minimum = meshes_.back()->minimum;
        model->maximum = meshes_.back()->maximum;
        model->centre = (model->minimum + model->maximum) * 0.5f;
        model->radius = (model->maximum - model->minimum).length() * 0.5f;
        const Vector3 at(static_cast<float>(x), static_cast<float>(y), 0.0f);
        model->setPosition(at.x, at.y, at.z);
        model->previousPosition = at;
        CollisionObject* body = collisions_.addObject(model);
        if (!body)
            return nullptr;
        for (CollisionObject* part = body; part; part = part->nextPart)
            part->flags |= CollisionObject::FlagActive;
        model->collisionBody = body;
        body->updatePosition();
        return item;
    }

    std::unique_ptr<NPCDataManager> npcs;
    std::unique_ptr<CombatSystem> combat;

private:
    std::vector<std::unique_ptr<MeshBuffer>> meshes_;
    std::unique_ptr<FastArea> area_;
    WorldView view_;
    CollisionWorld collisions_;
};

} // namespace contract

namespace contract {

// Puts a hook (or any value the game's installer sets) back as it was when this goes.
template <class T>
class Kept {
public:
    explicit Kept(T& kept) : kept_(kept), value_(kept) {}
    ~Kept() { kept_ = value_; }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

private:
    T& kept_;
    T value_;
};

} // namespace contract
