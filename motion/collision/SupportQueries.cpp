#include <cmath>
#include <limits>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/FloorSpanList.h"
#include "motion/collision/TriangleTests.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"

namespace {

constexpr float NoFloor = std::numeric_limits<float>::max();
constexpr std::uint32_t TrianglePassable = 0x10;

bool isCreature(const Item* item)
{
    return item && item->type() < 512;
}

} // namespace

CollisionObject* CollisionObject::findSupport(float drop)
{
    const Item* owner = root->item;
    if (!owner || owner->type() > 511) {
        support = nullptr;
        flags &= ~FlagSupportStale;
        if (!model)
            return nullptr;
        const Vector3 kept = model->getPosition();
        const Vector3 keptCollision = model->previousPosition;
        model->setPosition(kept.x, kept.y, kept.z - drop);
        model->previousPosition = keptCollision.plusZ(-drop);
        updatePosition();
        if (!testFit(false, false)) {
            for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
                if (p->contact.flags & PairContact::FlagBlocking) {
                    support = p->partnerOf(this);
                    break;
                }
            }
        }
        model->setPosition(kept.x, kept.y, kept.z);
        model->previousPosition = keptCollision;
        updatePosition();
    } else if (flags & FlagSupportStale) {
        updateCylinderContacts();
    }
    return support;
}

void CollisionObject::updateCylinderContacts()
{
    if (!root->item || !model)
        return;
    for (ContactRecord* r = contacts; r; r = r->next)
        r->flags &= ~ContactRecord::FlagTouching;
    radius = model->radius;
    height = model->cylinderHeight + 5.0f;
    const Vector3 base = model->previousPosition;
    support = nullptr;
    flags &= ~FlagSupportStale;
    float best = -1.0f;
    for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
        CollisionObject* partner = p->partnerOf(this);
        Item* partnerItem = partner->root->item;
        if (!partnerItem)
            continue;
        clearContactActive(partnerItem);
        if (partner->flags & FlagOverlapBox) {
            if (keysOverlap(*partner) && zMin < partner->zMax && partner->zMin < zMax)
                addContact(partner->item, ContactRecord::FlagOverlapBox, 0);
            continue;
        }
        if (!partner->isMesh() || !partner->node)
            continue;
        for (const CandidateTriangle& c : p->contact.candidates) {
            if (triangleClearOfColumn(*c.mesh, c.triangle, partner->node->worldTransform, base, radius))
                continue;
            const WorldTriangle t = worldTriangle(*c.mesh, c.triangle, partner->node->worldTransform);
            float low, high, slope;
            Vector3 normal;
            if (!cylinderColumnTriangleSpan(base, t, radius, low, high, slope, normal))
                continue;
            if (t.flags & TrianglePassable) {
                if (high > base.z && low < base.z + height) {
                    addContact(partnerItem, ContactRecord::FlagFullFit, 0);
                    break;
                }
                continue;
            }
            if (high > best && high <= base.z + height) {
                best = high;
                if (high > base.z - height)
                    support = partner;
            }
        }
    }
}

namespace {

CollisionObject::StandingOnCharacter standingOnCharacter = nullptr;

} // namespace

void CollisionObject::setStandingOnCharacter(StandingOnCharacter query)
{
    standingOnCharacter = query;
}

float CollisionObject::findFloor(float& slope, Vector3& normal, std::uint32_t& outFlags)
{
    outFlags = 0;
    flags &= ~FlagWatchedOverlap;
    float onCharacter = 0.0f;
    if (standingOnCharacter && root->item && standingOnCharacter(root->item, onCharacter)) {
        outFlags = 0x1;
        return onCharacter;
    }
    if (!activateOwnCells())
        return NoFloor;
    enterForQuery();
    if (!model)
        return NoFloor;
    position = model->previousPosition;
    if (node && outsideMap(position))
        return NoFloor;
    FloorSpanList list(position.z, model->cylinderHeight);
    const float r = model->radius;
    for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
        if (p->contact.flags & PairContact::FlagExcluded)
            continue;
        CollisionObject* partner = p->partnerOf(this);
        if (partner->flags & (FlagNonSolid | FlagOverlapBox))
            continue;
        Item* partnerItem = partner->root->item;
        if (partnerItem && (partnerItem->type() == 185 || partnerItem->type() == 4128)) {
            std::fill(std::begin(p->contact.cursors), std::end(p->contact.cursors), 0);
            p->contact.refreshCandidates();
        }
        if (partner->isCharacterShape()) {
            const bool sphere = partner->flags & FlagSphere;
            const Vector3 at = sphere && partner->node && partner->meshRef
                                   ? partner->node->worldTransform * partner->meshRef->centre
                                   : partner->getModelPosition();
            const float reach = r + partner->model->radius;
            const float dx = at.x - position.x;
            const float dy = at.y - position.y;
            if (dx * dx + dy * dy < reach * reach) {
                list.add(static_cast<float>(partner->zMax - 5), static_cast<float>(partner->zMin), 0.0f,
                         Vector3(0, 0, 1), partnerItem);
                if (partnerItem && partnerItem->type() == watchedType)
                    flags |= FlagWatchedOverlap;
            }
            continue;
        }
        if (!partner->node || !partner->meshRef)
            continue;
        const Matrix34& world = partner->node->worldTransform;
        const auto addTriangle = [&](const MeshBuffer& mesh, int index) {
            if (triangleClearOfColumn(mesh, index, world, position, r))
                return;
            const WorldTriangle t = worldTriangle(mesh, index, world);
            if (t.flags & TrianglePassable)
                return;
            float low, high, triangleSlope;
            Vector3 up;
            if (cylinderColumnTriangleSpan(position, t, r, low, high, triangleSlope, up))
                list.add(high, low, triangleSlope, up, partnerItem);
        };
        const Quaternion& q = partner->model->getOrientation();
        if (std::fabs(q.w) > 0.7f && std::fabs(q.w) < 0.72f && q.z == 0.0f) {
            for (int i = 0; i < partner->meshRef->triangleCount(); ++i)
                addTriangle(*partner->meshRef, i);
        } else {
            for (const CandidateTriangle& c : p->contact.candidates)
                addTriangle(*c.mesh, c.triangle);
        }
    }
    slope = list.slope;
    normal = list.normal;
    if (isCreature(list.item) && list.item->type() != 185)
        outFlags |= 0x1;
    if (list.floor == -1.0f && root->item && (root->item->type() == 0 || root->item->type() == 185)) {
        flags |= FlagNotInLists;
        return position.z;
    }
    return list.floor;
}

bool CollisionObject::followsCollisionPosition() const
{
    // An object that is not active or not in the lists enters them on the query, reading its
    // collision node's transform.
    return model && root == this && !nextPart && (flags & FlagCylinder) && (flags & FlagActive) &&
           !(flags & (FlagOverlapBox | FlagNotInLists));
}

float CollisionObject::findFloorAt(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& outFlags)
{
    const Vector3 was = model->previousPosition;
    model->previousPosition = point;
    placeKeysAt(point);
    const float floor = findFloor(slope, normal, outFlags);
    model->previousPosition = was;
    placeKeysAt(was);
    return floor;
}
