/*
 * Builds collision test models by hand and puts them in a world. Corner lists or boxes become mesh
 * buffers, build() hangs these on the nodes of an element, and add() turns the element into an
 * active, placed collision object. The scene owns the buffers, packed records and elements, and
 * callers get plain pointers that last as long as the scene.
 */
#include "tests/motion/collision/CollisionScene.h"

#include <algorithm>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "scene/ElementInstance.h"

namespace collisiontest {

CollisionScene::CollisionScene() = default;

CollisionScene::~CollisionScene()
{
    // Members are destroyed in reverse order, so world goes after the elements and meshes.
    // Emptying it here lets its objects go while those still exist.
    world.removeAll();
}

MeshBuffer* CollisionScene::mesh(const std::vector<Vector3>& corners)
{
    // One or two leftover corners are dropped: 7 corners give 2 triangles.
    const int triangles = static_cast<int>(corners.size() / 3);
    auto buffer = std::make_unique<MeshBuffer>(triangles, triangles * 3);
    for (int i = 0; i < triangles * 3; ++i)
        buffer->setPosition(i, corners[i]);
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            std::uint8_t* corner = buffer->getCorner(t, k);
            // Triangles share no vertices: corner 1 of triangle 2 uses vertex 7. The index and the
            // relative pointer must name the same position.
            MeshBuffer::setField<std::int32_t>(corner, MeshBuffer::CornerVertex, 3 * t + k);
            MeshBuffer::setRelativePointer(corner, buffer->getPositions() + (3 * t + k) * MeshBuffer::PositionSize);
        }
    }
    buffer->classifyTriangles();
    buffer->computeBounds(true);
    buffer->sortIndexLists();
    meshes_.push_back(std::move(buffer));
    return meshes_.back().get();
}

MeshBuffer* CollisionScene::box(const Vector3& lo, const Vector3& hi)
{
    meshes_.push_back(makeBoxMesh(lo, hi));
    return meshes_.back().get();
}

Element* CollisionScene::model(const std::vector<MeshBuffer*>& buffers, const Vector3& position)
{
    return build(buffers, position, false);
}

Element* CollisionScene::storedModel(const std::vector<MeshBuffer*>& buffers, const Vector3& position)
{
    return build(buffers, position, true);
}

Element* CollisionScene::build(const std::vector<MeshBuffer*>& buffers, const Vector3& position, bool stored)
{
    auto element = std::make_unique<Element>();
    // The list must not be empty, as the bounds start from its first mesh.
    Vector3 lo = buffers.front()->minimum;
    Vector3 hi = buffers.front()->maximum;
    // Node 1 is the root; every further mesh hangs under it.
    std::int32_t name = 1;
    for (MeshBuffer* buffer : buffers) {
        auto node = std::make_unique<ElementInstance>();
        auto drawn = std::make_unique<Mesh>();
        if (stored) {
            // Growing records_ moves the inner vectors but leaves their bytes in place, so earlier
            // records keep their addresses.
            records_.push_back(buffer->pack());
            drawn->initFromArchive(-1, records_.back(), 0);
        } else {
            drawn->initFromBuffer(buffer);
        }
        node->setMesh(std::move(drawn));
        node->nameId = name++;
        node->parentNameId = 1;
        // The element owns the node only if addNode accepts it; otherwise the unique_ptr deletes
        // it.
        if (element->addNode(node.get()))
            node.release();
        lo.set(std::min(lo.x, buffer->minimum.x), std::min(lo.y, buffer->minimum.y), std::min(lo.z, buffer->minimum.z));
        hi.set(std::max(hi.x, buffer->maximum.x), std::max(hi.y, buffer->maximum.y), std::max(hi.z, buffer->maximum.z));
    }
    element->minimum = lo;
    element->maximum = hi;
    element->centre = (lo + hi) * 0.5f;
    // Half the box's diagonal: a 10 by 10 by 10 box gives about 8.66.
    element->radius = (hi - lo).length() * 0.5f;
    element->setPosition(position.x, position.y, position.z);
    element->previousPosition = position;
    elements_.push_back(std::move(element));
    return elements_.back().get();
}

Element* CollisionScene::character(float radius, float height, const Vector3& base)
{
    Element* element = model({box(Vector3(-radius, -radius, 0.0f), Vector3(radius, radius, height))}, base);
    element->collisionShape = 2;
    // Replaces the half diagonal set by build(), which for radius 10 and height 60 would be about
    // 33.2.
    element->radius = radius;
    element->cylinderHeight = height;
    return element;
}

CollisionObject* CollisionScene::add(Element* element)
{
    CollisionObject* object = world.addObject(element);
    for (CollisionObject* o = object; o; o = o->nextPart)
        o->flags |= CollisionObject::FlagActive;
    object->updatePosition();
    return object;
}

int childCount(const ElementInstance& node)
{
    int count = 0;
    for (const ElementInstance* child = node.firstChild; child; child = child->nextSibling)
        ++count;
    return count;
}

} // namespace collisiontest
