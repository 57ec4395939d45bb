#pragma once
// A flat map with the fast area and the physics system running, and box items with models and
// collision objects: the world moving supports are tested in.

#include "motion/physics/GlobalPhysics.h"
#include "scene/MeshBuffer.h"
#include "scene/WorldView.h"
#include "tests/world/FastAreaWorld.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class Item;
class MapItemStore;

class SupportWorld : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    MapItemStore& store();
    // A solid item of type shown in the fast area whose box model spans lo..hi around its position.
    Item* box(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, const Vector3& lo, const Vector3& hi);
    // The same standing in the collision world as a character does: a cylinder of the radius and
    // height, moved by its collision position.
    Item* character(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, float radius, float height);

    // A waypoint marker carrying tag.
    void marker(std::int32_t x, std::int32_t y, std::int16_t z, int tag);

    std::vector<std::unique_ptr<MeshBuffer>> meshes;

private:
    // A box model, with the collision shape (0 its mesh, 2 a cylinder) and cylinder given.
    Item* shownItem(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, const Vector3& lo,
                    const Vector3& hi, std::uint16_t shape, float radius, float height);

protected:
    WorldView view;
    std::unique_ptr<GlobalPhysics> physics;
    std::unique_ptr<FastArea> area;
};
