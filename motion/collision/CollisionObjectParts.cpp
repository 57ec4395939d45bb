// Linked parts of collision objects: the parts of a mesh model with several mesh nodes, the
// temporary parts a character's meshes are tested by, and rebinding an object to another model.
#include "motion/collision/CollisionObject.h"

#include <cstring>
#include <limits>

#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"

namespace {

constexpr int TypeWithoutMeshParts = 185;

} // namespace

CollisionObject* CollisionObject::makePart(ElementInstance* partNode)
{
    auto* part = new CollisionObject;
    part->item = item;
    part->model = model;
    part->flags = flags;
    part->root = this;
    part->watchedType = watchedType;
    for (CollisionEndpoint& end : part->ends)
        end.owner = part;
    part->bindNode(partNode);
    return part;
}

void CollisionObject::freeParts(bool inWorld)
{
    while (CollisionObject* part = nextPart) {
        nextPart = part->nextPart;
        part->nextPart = nullptr;
        if (inWorld && world)
            world->removeObject(part, false);
        else
            delete part;
    }
}

void CollisionObject::setPartsEnabled(bool on)
{
    if (root != this)
        return;
    freeParts(true);
    if (!on || !model || !node || (flags & (ShapeMask | FlagOverlapBox)) || node == collisionBoxNode(*model))
        return;
    model->updateTransforms();
    CollisionObject* last = this;
    for (ElementInstance* meshNode : collisionMeshNodes(*model)) {
        if (meshNode == node)
            continue;
        meshNode->flags |= ElementInstance::TransformLevelZero;
        meshNode->markStale();
        CollisionObject* part = makePart(meshNode);
        part->flags |= FlagFirstPlacement;
        last->nextPart = part;
        last = part;
        if (world) {
            world->splice(part);
            part->placeAt(part->nodePosition());
        }
    }
}

void CollisionObject::setMeshParts(bool on)
{
    if (root != this || !(flags & FlagCylinder))
        return;
    freeParts(false);
    if (!on || !model || (item && item->type() == TypeWithoutMeshParts))
        return;
    // Every mesh node, the root's own included: the parts read their nodes as the model has them
    // now, each through a run-time buffer (a checked copy of a stored record).
    CollisionObject* last = this;
    for (ElementInstance* meshNode : collisionMeshNodes(*model)) {
        CollisionObject* part = makePart(meshNode);
        part->flags &= ~ShapeMask;
        last->nextPart = part;
        last = part;
    }
}

void CollisionObject::setModel(Element* newModel)
{
    if (!newModel || root != this || (flags & FlagOverlapBox))
        return;
    for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
        const std::uint32_t excluded = p->contact.flags & PairContact::FlagExcluded;
        p->contact.reset();
        p->contact.flags |= excluded;
    }
    freeParts(true);
    // The body belongs to the model it follows.
    if (model && model != newModel && model->collisionBody == this) {
        model->collisionBody = nullptr;
        newModel->collisionBody = this;
    }
    model = newModel;
    hitModel = nullptr;
    hitNode = nullptr;
    hitTriangle = -1;
    hitMesh = nullptr;
    model->updateTransforms();
    ElementInstance* box = collisionBoxNode(*model);
    const std::vector<ElementInstance*> nodes = collisionMeshNodes(*model);
    bindNode(box ? box : nodes.empty() ? nullptr : nodes.front());
    if (node && !(flags & FlagCylinder)) {
        node->flags |= ElementInstance::TransformLevelZero;
        node->markStale();
    }
    if (!box)
        setPartsEnabled(true);
    // At the origin first, then at the item's position: the re-sort between them walks the ends
    // past every object the new box overlaps.
    for (CollisionObject* o = this; o; o = o->nextPart) {
        std::memset(o->rotationCache, 0xFF, sizeof o->rotationCache);
        std::memset(o->localBox, 0, sizeof o->localBox);
        o->position = Vector3();
        o->writeKeys(o->position);
        o->flags &= ~FlagFirstPlacement;
    }
    if (world) {
        world->rebuildPending = 1;
        insertChainEndpoints();
    }
    model->updateTransforms();
    for (CollisionObject* o = this; o; o = o->nextPart)
        o->placeAt(o->nodePosition());
}
