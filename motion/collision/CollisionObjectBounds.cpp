/*
 * Turns where a collision object stands into the integer interval keys that the collision world's
 * lists sort by, and answers where it is and how it moves. A placement runs from a point to a
 * whole-unit position, then to localBox, a box relative to that position, and then to the keys in
 * ends, zMin and zMax. Writing keys does not sort them: a caller must follow with refreshContacts,
 * or with insertChainEndpoints once the keys of all linked parts are written. While
 * FlagFixedBounds is set the keys no longer follow the model. Motion queries read the rigid body
 * when there is one and otherwise fall back.
 */
#include <cmath>
#include <cstring>

#include "core/CrashBox.h"
#include "core/RegistryManager.h"
#include "core/ScalarMath.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"
#include "world/Type.h"

namespace {

// x and y to whole units, z to a 16-bit integer.
Vector3 storedPosition(const Vector3& p)
{
    // The 16-bit cast wraps: a height of 40000 is stored as -25536, so z keeps its value only from
    // -32768 to 32767.
    return Vector3(static_cast<float>(keyCoordinate(p.x)), static_cast<float>(keyCoordinate(p.y)),
                   static_cast<float>(static_cast<std::int16_t>(keyCoordinate(p.z))));
}

// All refusals share one flag, so only the first is logged; later ones are just as silent as they
// are harmless to the old keys, which stay.
void logNonFinite()
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        logMessage("Collision: a non-finite position was refused\n");
    }
}

} // namespace

// Tries the node's own buffer first, then a run-time copy of its record, then a box. Without a
// node or any buffer meshRef stays null, and computeOwnBounds gives such an object an empty box
// unless it is a cylinder.
void CollisionObject::bindNode(ElementInstance* collisionNode)
{
    node = collisionNode;
    meshRef = nullptr;
    ownedMesh.reset();
    if (!node || !node->mesh())
        return;
    const MeshBuffer* buffer = node->mesh()->buffer();
    if (!buffer && node->mesh()->hasRecord()) {
        // An appearance mesh is a stored record: the narrow tests read a run-time copy of it.
        ownedMesh = MeshBuffer::fromRecord(node->mesh()->record());
        buffer = ownedMesh.get();
    }
    if (!buffer)
        return;
    if (isSoundCollisionMesh(*buffer)) {
        meshRef = buffer;
        return;
    }
    static bool logged = false;
    if (!logged) {
        logged = true;
        logMessage("Collision: damaged mesh data, a box stands in\n");
    }
    Vector3 lo = model ? model->minimum : Vector3();
    Vector3 hi = model ? model->maximum : Vector3();
    // Bounds that are not finite collapse to a box of zero size at the node's origin, so no bad
    // number reaches the keys.
    if (!isFinite(lo) || !isFinite(hi))
        lo = hi = Vector3();
    ownedMesh = makeBoxMesh(lo, hi);
    meshRef = ownedMesh.get();
}

// The cylinder test comes before the node test because a cylinder's node transforms may be stale
// while its model moves.
Vector3 CollisionObject::nodePosition() const
{
    if (!model)
        return position;
    if (flags & FlagCylinder)
        return model->previousPosition;
    if (node)
        return Vector3(node->worldTransform.m[0][3], node->worldTransform.m[1][3], node->worldTransform.m[2][3]);
    return model->getPosition();
}

Vector3 CollisionObject::getModelPosition() const
{
    return model ? model->previousPosition : position;
}

float CollisionObject::characterRadius() const
{
    if (!model)
        return 0.0f;
    return (flags & FlagSphere) ? model->radius : model->cylinderRadius;
}

float CollisionObject::floorColumnRadius() const
{
    return model ? model->cylinderRadius : 0.0f;
}

Vector3 CollisionObject::getCenter() const
{
    if (body)
        return body->centre;
    if (!model)
        return position;
    return modelWorldCentre(*model);
}

// The body's item handle is released and the body detached before the pointer is cleared. Nothing
// here deletes the body; afterwards the velocity getters answer zero.
void CollisionObject::releaseMotion()
{
    if (body) {
        ItemPhysicsBody* moving = body;
        moving->item.release();
        moving->detach();
        body = nullptr;
    }
}

Vector3 CollisionObject::getLinearVelocity() const
{
    return body ? body->velocity : Vector3();
}

Vector3 CollisionObject::getAngularVelocity() const
{
    return body ? body->angularVelocity : Vector3();
}

Vector3 CollisionObject::getAngularMomentum() const
{
    return body ? body->angularMomentum : Vector3();
}

// For example, a spin of (0, 0, 2) and a point 3 units along x from the centre add (0, 6, 0) to
// the body's velocity.
Vector3 CollisionObject::getPointVelocity(const Vector3& point) const
{
    if (!body)
        return Vector3();
    return body->velocity + body->angularVelocity.cross(point - body->centre);
}

Vector3 CollisionObject::getMeshCentre() const
{
    if (!node || !meshRef)
        return Vector3();
    return node->worldTransform * meshRef->centre;
}

float CollisionObject::getMass() const
{
    if (body)
        return body->mass;
    // A part asks its root's item, so without a body it answers the weight of the whole item and
    // not a share of it.
    const Item* owner = root ? root->item : item;
    return owner ? static_cast<float>(owner->getTotalWeight()) : 0.0f;
}

bool CollisionObject::setDirectMesh(const MeshRecord& record)
{
    // The copy is made before the old mesh is given up, so a failure changes nothing. Box and keys
    // are not recomputed here, and computeOwnBounds keeps a mesh's old box while the rotation is
    // the same, so resetRotationCache is what brings them in line.
    std::unique_ptr<MeshBuffer> copy = MeshBuffer::fromRecord(record);
    if (!copy)
        return false;
    ownedMesh = std::move(copy);
    meshRef = ownedMesh.get();
    return true;
}

// Lower keys are odd and upper keys even, so a lower and an upper end never tie. With coordinates
// 10 and 20 on x the keys are 2 * 9 + 1 = 19 and 2 * 21 = 42, one unit wider on each side. zMin
// and zMax are plain coordinates with the same margin, since they are not sorted.
void CollisionObject::writeKeys(const Vector3& at)
{
    ends[XMin].key = 2 * (keyCoordinate(localBox[0] + at.x) - 1) + 1;
    ends[YMin].key = 2 * (keyCoordinate(localBox[1] + at.y) - 1) + 1;
    ends[XMax].key = 2 * (keyCoordinate(localBox[2] + at.x) + 1);
    ends[YMax].key = 2 * (keyCoordinate(localBox[3] + at.y) + 1);
    zMin = keyCoordinate(localBox[4] + at.z) - 1;
    zMax = keyCoordinate(localBox[5] + at.z) + 1;
}

void CollisionObject::computeOwnBounds(const Vector3& at)
{
    if (flags & FlagCylinder) {
        const float r = characterRadius();
        const float h = model ? model->cylinderHeight + 5.0f : 5.0f;
        // The offset cancels out when writeKeys adds the position again, so a cylinder's keys
        // follow the model's unrounded collision position whatever point is passed. With the model
        // at x 100.5, a position of 100 and radius 30, the box runs from -30.5 to 31.5, giving
        // 69.5 to 131.5.
        const Vector3 d = (model ? model->previousPosition : at) - at;
        const float box[6] = {d.x - r - 1, d.y - r - 1, d.x + r + 1, d.y + r + 1, d.z, d.z + h};
        std::memcpy(localBox, box, sizeof box);
        return;
    }
    if (!node || !meshRef) {
        std::memset(localBox, 0, sizeof localBox);
        return;
    }
    const Matrix34& w = node->worldTransform;
    if (flags & FlagSphere) {
        const float r = meshRef->radius + 1.0f;
        // The mesh centre is taken relative to the node's origin, so a sphere whose centre is off
        // that origin swings around it as the node turns.
        const Vector3 c = w * meshRef->centre - Vector3(w.m[0][3], w.m[1][3], w.m[2][3]);
        const float box[6] = {c.x - r, c.y - r, c.x + r, c.y + r, c.z - r, c.z + r};
        std::memcpy(localBox, box, sizeof box);
        return;
    }
    float rotation[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            rotation[i][j] = w.m[i][j];
        // The translation column is zeroed, so the byte comparison sees rotation and scale alone
        // and a mesh that merely moves keeps its localBox. A zero that changes sign counts as a
        // difference, which costs only a recomputation.
        rotation[i][3] = 0.0f;
    }
    if (std::memcmp(rotation, rotationCache, sizeof rotation) == 0)
        return;
    std::memcpy(rotationCache, rotation, sizeof rotation);
    const Vector3 lo = meshRef->minimum;
    const Vector3 size = meshRef->maximum - meshRef->minimum;
    Vector3 mn(rotation[0][0] * lo.x + rotation[0][1] * lo.y + rotation[0][2] * lo.z,
               rotation[1][0] * lo.x + rotation[1][1] * lo.y + rotation[1][2] * lo.z,
               rotation[2][0] * lo.x + rotation[2][1] * lo.y + rotation[2][2] * lo.z);
    Vector3 mx = mn;
    const float edges[3] = {size.x, size.y, size.z};
    // Starts from the rotated low corner and adds each rotated edge to the high side where it is
    // positive and to the low side where it is negative, which gives the box of all eight corners.
    // A quarter turn of a 4 by 2 base at the origin adds 4 to the high y and -2 to the low x.
    for (int column = 0; column < 3; ++column) {
        const float e[3] = {rotation[0][column] * edges[column], rotation[1][column] * edges[column],
                            rotation[2][column] * edges[column]};
        float* lows[3] = {&mn.x, &mn.y, &mn.z};
        float* highs[3] = {&mx.x, &mx.y, &mx.z};
        for (int k = 0; k < 3; ++k)
            *(e[k] >= 0.0f ? highs[k] : lows[k]) += e[k];
    }
    const float box[6] = {mn.x - 1, mn.y - 1, mx.x + 1, mx.y + 1, mn.z, mx.z};
    std::memcpy(localBox, box, sizeof box);
}

void CollisionObject::computeBounds(const Vector3& at)
{
    if (flags & FlagFixedBounds)
        return;
    // A refused position leaves the previous box and keys in force.
    if (!isFinite(at)) {
        logNonFinite();
        return;
    }
    computeOwnBounds(at);
    writeKeys(at);
}

// Undoes the margins of writeKeys and writeFixedKeys: key 19 gives 9 + 1 = 10 and key 42 gives 21
// - 1 = 20. Fractions lost when the keys were made do not come back.
void CollisionObject::keyBounds(Vector3& minimum, Vector3& maximum) const
{
    minimum.set(static_cast<float>((ends[XMin].key >> 1) + 1), static_cast<float>((ends[YMin].key >> 1) + 1),
                static_cast<float>(zMin + 1));
    maximum.set(static_cast<float>((ends[XMax].key >> 1) - 1), static_cast<float>((ends[YMax].key >> 1) - 1),
                static_cast<float>(zMax - 1));
}

void CollisionObject::placeAt(const Vector3& point)
{
    if (!isFinite(point)) {
        logNonFinite();
        return;
    }
    if (model && readsNodeTransforms())
        model->updateTransforms();
    placeKeysAt(point);
}

// An overlap box takes only the new position; its keys are set by other means and stay.
void CollisionObject::writeKeysAt(const Vector3& point)
{
    position = storedPosition(point);
    if (!(flags & FlagOverlapBox))
        computeBounds(position);
}

void CollisionObject::placeKeysAt(const Vector3& point)
{
    if (!isFinite(point)) {
        logNonFinite();
        return;
    }
    writeKeysAt(point);
    if (flags & FlagFirstPlacement) {
        // Cleared before the call, so a placement made from within firstPlacement would not start
        // it again.
        flags &= ~FlagFirstPlacement;
        firstPlacement();
    }
    refreshContacts();
}

void CollisionObject::updatePosition()
{
    if (flags & FlagOverlapBox) {
        refreshContacts();
        return;
    }
    // The parts' places are read from the node transforms before they are placed.
    if (model && readsNodeTransforms())
        model->updateTransforms();
    for (CollisionObject* o = this; o; o = o->nextPart)
        o->placeAt(o->nodePosition());
}

void CollisionObject::setBoundsAround(const Vector3& point, float halfSize)
{
    if (!isFinite(point) || !std::isfinite(halfSize)) {
        logNonFinite();
        return;
    }
    // The keys carry the one-unit margins; they are taken off so that a box already holding the
    // cube keeps its size.
    Vector3 lo, hi;
    keyBounds(lo, hi);
    // The box only grows: one from 10 to 20 with a cube of half size 5 around 18 becomes 10 to 23.
    lo.set(std::min(lo.x, point.x - halfSize), std::min(lo.y, point.y - halfSize), std::min(lo.z, point.z - halfSize));
    hi.set(std::max(hi.x, point.x + halfSize), std::max(hi.y, point.y + halfSize), std::max(hi.z, point.z + halfSize));
    writeFixedKeys(lo, hi);
}

void CollisionObject::fixBoundsAroundModel()
{
    if (model)
        setBoundsAround(model->getWorldCentre(), model->radius);
}

void CollisionObject::setFixedBounds(const Vector3& minimum, const Vector3& maximum)
{
    if (!isFinite(minimum) || !isFinite(maximum)) {
        logNonFinite();
        return;
    }
    writeFixedKeys(minimum, maximum);
}

// Writes the same key form as writeKeys but leaves localBox alone, so it describes the moving box
// and not the fixed one.
void CollisionObject::writeFixedKeys(const Vector3& lo, const Vector3& hi)
{
    flags |= FlagFixedBounds;
    ends[XMin].key = 2 * keyCoordinate(lo.x) - 1;
    ends[YMin].key = 2 * keyCoordinate(lo.y) - 1;
    ends[XMax].key = 2 * keyCoordinate(hi.x) + 2;
    ends[YMax].key = 2 * keyCoordinate(hi.y) + 2;
    zMin = keyCoordinate(lo.z) - 1;
    zMax = keyCoordinate(hi.z) + 1;
    refreshContacts();
}

void CollisionObject::releaseFixedBounds()
{
    // The flag has to go first, because computeBounds returns early while it is set and
    // updatePosition would keep the fixed keys.
    flags &= ~FlagFixedBounds;
    updatePosition();
}

// Clearing the cache forces a mesh's box to be rebuilt even under an unchanged rotation. The
// transforms are updated first because the rebuild reads them. The keys are rewritten without
// re-sorting the ends.
void CollisionObject::resetRotationCache()
{
    std::memset(rotationCache, 0, sizeof rotationCache);
    std::memset(localBox, 0, sizeof localBox);
    if (model)
        model->updateTransforms();
    computeBounds(storedPosition(nodePosition()));
}

void CollisionObject::assignItem(Item* it)
{
    for (CollisionObject* o = this; o; o = o->nextPart) {
        o->item = it;
        // Outside a running game the shape flags are dropped, so characters are handled by their
        // meshes.
        if (!CollisionWorld::gameRunning)
            o->flags &= ~ShapeMask;
    }
}

void CollisionObject::setItem(Item* it)
{
    assignItem(it);
    const bool solid = it && (it->flags() & Item::flagSolid);
    for (CollisionObject* o = this; o; o = o->nextPart) {
        o->flags = solid ? o->flags & ~FlagNonSolid : o->flags | FlagNonSolid;
        o->flags &= ~FlagActive;
    }
    const Type* type = it ? Type::get(it->type()) : nullptr;
    const bool keepsMesh = !it || (it->flags() & 0x1) || (type && type->weight == Type::weightImmovable) ||
                           (type && (type->flags2 & 0x1));
    // A movable item's single mesh is exchanged for a box, either the model's own box node or one
    // built from the mesh bounds. The done flag is set before the attempt, so it happens at most
    // once per object even if it fails.
    if (!keepsMesh && !(flags & (ShapeMask | FlagCollisionBoxDone)) && node && !nextPart && model && model->root()) {
        flags |= FlagCollisionBoxDone;
        ElementInstance* box = collisionBoxNode(*model);
        if (!box && meshRef) {
            const int name = registryManager ? registryManager->getNumber("COLLISIONBOX") : 0;
            auto mesh = std::make_unique<Mesh>();
            mesh->initFromBuffer(makeBoxMesh(meshRef->minimum, meshRef->maximum).release(), true);
            auto created = std::make_unique<ElementInstance>();
            created->setMesh(std::move(mesh));
            created->nameId = name;
            created->flags |= ElementInstance::TransformLevelZero;
            if (model->attachSubtree(created.get(), model->root()) != 0) {
                // Ownership passes to the model only when the attach succeeds; otherwise the new
                // node is freed here and the object keeps its mesh.
                box = created.release();
                model->updateTransforms();
            }
        }
        if (box)
            bindNode(box);
    }
    if (flags & FlagOverlapBox)
        return;
    if (model)
        model->updateTransforms();
    // Positions and keys are written directly for the whole chain, not through placeAt, which
    // would re-sort after each part; insertChainEndpoints needs all of them ready.
    for (CollisionObject* o = this; o; o = o->nextPart) {
        o->position = storedPosition(o->nodePosition());
        o->computeBounds(o->position);
    }
    if (world)
        world->rebuildPending = 1;
    insertChainEndpoints();
}
