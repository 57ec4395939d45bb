/*
 * Decides whether a collision object fits where it stands or at a tried place. tryPlacement moves
 * the model and calls testFit, which covers the object's parts, enters the object into the sorted
 * lists if needed and runs PairContact::test on its unfinished pairs. That test picks a method by
 * the flags of both sides: formulas between spheres and cylinders, triangle tests behind box
 * checks for meshes. Touches are graded 0 for none, 1 for blocking and 2 for an overlap that does
 * not block. A full run goes on after a block to note contacts; any other run stops there.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ScalarMath.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/TriangleTests.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/fastarea/FastArea.h"

namespace collisionfit {

// Between meshes, and for a sphere against a mesh, touching such a triangle is graded 2 and so
// does not block.
constexpr std::uint32_t TrianglePassable = 0x10;
// Lets coplanar triangles touch even when their normals do not face the same way.
constexpr std::uint32_t TriangleTwoSided = 0x400;

// The moving side's triangles in world space, worked out once per pair test rather than once per
// partner triangle: a test numbers itself, and the list is kept for that test's pair and mesh.
// While a fit test runs no mesh changes, so the list also serves the fit test's other pairs with
// the same mesh placed by the very same transform: each fit test numbers itself too.
struct MovingTriangles {
    std::uint64_t test = 0;
    // Number of the fit test that filled the list, or 0 when it was filled outside one. fitTests
    // is at least 1 while a fit test runs, so a list marked 0 cannot pass for that fit test's own.
    std::uint64_t fit = 0;
    const PairContact* pair = nullptr;
    const MeshBuffer* mesh = nullptr;
    Matrix34 world;
    std::vector<WorldTriangle> triangles;
};
// The counters and the list are per thread, so tests on different threads neither share numbers
// nor overwrite each other's triangles.
thread_local std::uint64_t pairTests = 0;
thread_local std::uint64_t fitTests = 0;
thread_local int fitDepth = 0;
thread_local MovingTriangles moving;

// Open while a fit test (with its parts' tests) runs.
struct FitScope {
    FitScope()
    {
        // Only the outermost scope takes a new number. testFit calls itself for the parts, and
        // those inner calls keep the number, so parts sharing a mesh and a transform can share the
        // list.
        if (fitDepth++ == 0)
            ++fitTests;
    }
    ~FitScope() { --fitDepth; }
    // A copy would lower fitDepth a second time on destruction.
    FitScope(const FitScope&) = delete;
    FitScope& operator=(const FitScope&) = delete;
};

// Returns a reference to the thread's single list, which the next call for another mesh or
// placement refills. A caller must be done with it before asking for a different one.
const std::vector<WorldTriangle>& movingTriangles(const PairContact& pair, const MeshBuffer& mesh,
                                                  const Matrix34& world)
{
    // The transform is not compared here, so the moving side must stay put during one pair test.
    // Across pairs of a fit test it is compared bit for bit instead, and a mere difference in the
    // sign of a zero costs a refill but no wrong answer.
    const bool sameTest = moving.test == pairTests && moving.pair == &pair && moving.mesh == &mesh;
    const bool sameFit = fitDepth > 0 && moving.fit == fitTests && moving.mesh == &mesh &&
                         std::memcmp(&moving.world, &world, sizeof world) == 0;
    if (!sameTest && !sameFit) {
        moving.test = pairTests;
        moving.fit = fitDepth > 0 ? fitTests : 0;
        moving.pair = &pair;
        moving.mesh = &mesh;
        moving.world = world;
        moving.triangles.clear();
        for (int i = 0; i < mesh.triangleCount(); ++i)
            moving.triangles.push_back(worldTriangle(mesh, i, world));
    }
    return moving.triangles;
}

// How far from its placed centre a corner of the mesh placed by world may lie, with a margin well
// above the rounding of the corner tests. The Frobenius norm bounds how far the transform stretches
// any offset from the centre.
float placedReach(const MeshBuffer& mesh, const Matrix34& world)
{
    // For an unscaled rotation this gives the square root of 3, about 1.73, where the true stretch
    // is 1. A mesh of radius 10 then gets a reach of about 19.8: too large a reach costs time, too
    // small a one would lose touches.
    const float stretch = std::sqrt(world.getAxisX().lengthSquared() + world.getAxisY().lengthSquared() +
                                    world.getAxisZ().lengthSquared());
    return mesh.radius * stretch + 2.5f;
}

// Whether every corner of the mesh, placed by world, lies farther than the coplanar tolerance to one
// side of the triangle's plane, judged from the mesh's bounding sphere: then none of its triangles
// straddles the plane or lies in it. The margin stays well above the rounding of the corner tests.
bool wholeMeshOffPlane(const MeshBuffer& mesh, const Matrix34& world, const WorldTriangle& triangle)
{
    // Without a positive radius the sphere says nothing about the corners, so the mesh is not
    // ruled out and its triangles are tested. The negated comparison also catches a radius that is
    // not a number.
    if (!(mesh.radius > 0.0f))
        return false;
    const float reach = placedReach(mesh, world);
    const float d = triangle.normal.dot(world * mesh.centre - triangle.k[0]);
    return std::fabs(d) > reach;
}

// An axis-aligned world box: lo x, y, z then hi x, y, z.
struct WorldBox {
    float lo[3];
    float hi[3];
};

// The box of the triangle's corners placed by world, from its box in its mesh: worked out before
// its world corners, and never smaller than they are.
WorldBox placedTriangleBox(const MeshBuffer& mesh, int t, const Matrix34& world)
{
    // The bounds hold the low x, y, z and then the high x, y, z in mesh space. Each matrix entry
    // adds its smaller product to the low side and its larger to the high side, which handles
    // negative entries: an entry of -1 on the range 2 to 5 with a translation of 10 gives 5 to 8.
    const float* bounds = mesh.triangleBounds(t);
    WorldBox box;
    for (int r = 0; r < 3; ++r) {
        box.lo[r] = box.hi[r] = world.m[r][3];
        for (int i = 0; i < 3; ++i) {
            const float lo = world.m[r][i] * bounds[i];
            const float hi = world.m[r][i] * bounds[3 + i];
            box.lo[r] += std::min(lo, hi);
            box.hi[r] += std::max(lo, hi);
        }
    }
    return box;
}

// The box of the mesh's bounding sphere placed by world, with the margin of placedReach.
WorldBox placedSphereBox(const MeshBuffer& mesh, const Matrix34& world)
{
    const float reach = placedReach(mesh, world);
    const Vector3 c = world * mesh.centre;
    return {{c.x - reach, c.y - reach, c.z - reach}, {c.x + reach, c.y + reach, c.z + reach}};
}

WorldBox cornerBox(const std::vector<WorldTriangle>& triangles)
{
    // The box starts inside out so that the first corner sets both sides. With no triangles it
    // stays so, and boxesApart then finds it apart from a box of ordinary coordinates.
    WorldBox box{{1e38f, 1e38f, 1e38f}, {-1e38f, -1e38f, -1e38f}};
    for (const WorldTriangle& t : triangles)
        for (const Vector3& k : t.k) {
            const float v[3] = {k.x, k.y, k.z};
            for (int r = 0; r < 3; ++r) {
                box.lo[r] = std::min(box.lo[r], v[r]);
                box.hi[r] = std::max(box.hi[r], v[r]);
            }
        }
    return box;
}

// Whether the boxes lie apart along some axis by more than the reach of a mesh touch (the
// coplanar tolerance of 1.5 and spread of 0.1, with room for rounding): then no triangle within one
// can touch a triangle within the other.
bool boxesApart(const WorldBox& a, const WorldBox& b)
{
    // If one box ends at 10, another starting at 12.5 is apart from it on that axis, while one
    // starting at 12 is not, since the comparison is strict. One such axis is enough.
    constexpr float reach = 2.0f;
    for (int r = 0; r < 3; ++r)
        if (a.lo[r] > b.hi[r] + reach || b.lo[r] > a.hi[r] + reach)
            return true;
    return false;
}

bool solidItem(const CollisionObject& o)
{
    const Item* item = o.root->item;
    // A part is judged by its root's item. A chain without an item counts as solid only while its
    // root is marked as a placement probe.
    return item ? (item->flags() & Item::flagSolid) != 0 : (o.root->flags & CollisionObject::FlagPlacementProbe) != 0;
}

} // namespace collisionfit

int PairContact::shapeTouches(const WorldTriangle& triangle, int triangleIndex, const MeshBuffer* mesh)
{
    int touch = 0;
    // The cylinder stands on the model's previousPosition, not on the node's transform, so whoever
    // moves the model must carry previousPosition along, as tryPlacement does.
    if (a->flags & CollisionObject::FlagCylinder)
        touch = cylinderTouchesTriangle(a->model->previousPosition, triangle, a->model->cylinderHeight + 5.0f,
                                        a->characterRadius());
    else if ((a->flags & CollisionObject::FlagSphere) && a->node && a->meshRef)
        touch = sphereTouchesTriangle(a->node->worldTransform * a->meshRef->centre, triangle, a->meshRef->radius)
                    ? ((triangle.flags & collisionfit::TrianglePassable) ? 2 : 1)
                    : 0;
    // The hit is kept for grade 2 as well as grade 1. A miss leaves the old hit fields alone; test
    // clears them before a new search.
    if (touch) {
        hitTriangleB = triangleIndex;
        hitMeshB = mesh;
    }
    return touch;
}

int PairContact::meshTouches(const WorldTriangle& bTriangle, int triangleIndex, const MeshBuffer* mesh)
{
    if (a->isCharacterShape())
        return shapeTouches(bTriangle, triangleIndex, mesh);
    if (!a->node || !a->meshRef || bTriangle.normal.lengthSquared() == 0.0f)
        return 0;
    // One sphere check against the plane spares the corner work for all of this mesh's triangles.
    if (collisionfit::wholeMeshOffPlane(*a->meshRef, a->node->worldTransform, bTriangle))
        return 0;
    int answer = 0;
    const std::vector<WorldTriangle>& aTriangles =
        collisionfit::movingTriangles(*this, *a->meshRef, a->node->worldTransform);
    for (int i = 0; i < static_cast<int>(aTriangles.size()); ++i) {
        const WorldTriangle& aTriangle = aTriangles[static_cast<std::size_t>(i)];
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = bTriangle.normal.dot(aTriangle.k[k] - bTriangle.k[0]);
        // The three values are the corners' signed offsets from the other triangle's plane.
        // Offsets 3, -1 and 2 straddle it and go to the general test. Offsets 1.0, 1.05 and 0.98
        // lie within 0.1 of the first and within 1.5 of the plane, so they count as coplanar.
        // Offsets 0, 0 and 2 are neither and do not touch.
        const bool straddles = (d[0] > 0 || d[1] > 0 || d[2] > 0) && (d[0] < 0 || d[1] < 0 || d[2] < 0);
        bool touch = false;
        if (straddles) {
            touch = triangleTouchesTriangle(aTriangle, bTriangle);
        } else if (std::fabs(d[0] - d[1]) < 0.1f && std::fabs(d[0] - d[2]) < 0.1f && std::fabs(d[0]) <= 1.5f) {
            // Coplanar faces touch only when their normals point the same way, unless one of the
            // two triangles is two-sided.
            touch = (aTriangle.normal.dot(bTriangle.normal) > 0.0f ||
                     ((aTriangle.flags | bTriangle.flags) & collisionfit::TriangleTwoSided)) &&
                    trianglesIntersect(aTriangle, bTriangle);
        }
        if (!touch) {
            answer = 0;
            continue;
        }
        if ((aTriangle.flags | bTriangle.flags) & collisionfit::TrianglePassable) {
            answer = 2;
            continue;
        }
        // Only a blocking touch is stored here, with the triangles of both sides. A set hitMeshA
        // later tells test that the cached hit came from a mesh against a mesh.
        hitTriangleA = i;
        hitMeshA = a->meshRef;
        hitTriangleB = triangleIndex;
        hitMeshB = mesh;
        return 1;
    }
    return answer;
}

int PairContact::test(bool full)
{
    // A new number makes movingTriangles check the transform again instead of trusting the list of
    // an earlier test of the same pair.
    ++collisionfit::pairTests;
    const bool nonSolid = (a->flags | b->flags) & CollisionObject::FlagNonSolid;
    // The grade given to a touch of whole shapes or triangles: when either side is non-solid it is
    // 2, so the pair can be reported but cannot block.
    const int v = nonSolid ? 2 : 1;
    if (flags & FlagExcluded)
        return 0;
    // Tries the triangle that blocked last time first, placed by b's present transform, since
    // objects that stay close tend to hit the same place. A miss proves nothing about the other
    // triangles and falls through to the search. A full test skips this because it has contacts to
    // note.
    if (!full && hitMeshB && b->node) {
        const WorldTriangle cached = worldTriangle(*hitMeshB, hitTriangleB, b->node->worldTransform);
        const int touch = a->isCharacterShape() ? shapeTouches(cached, hitTriangleB, hitMeshB)
                          : hitMeshA               ? meshTouches(cached, hitTriangleB, hitMeshB)
                                                   : 0;
        if (touch == 1) {
            flags |= FlagBlocking;
            return 1;
        }
    }
    // Cleared before the search so that a stale hit does not outlive a miss.
    hitTriangleA = hitTriangleB = -1;
    hitMeshA = hitMeshB = nullptr;
    if (full)
        a->clearContactActive(b->root->item);
    // Such a partner is tested by its box alone and does not block. The contact names b's own
    // item, not its root's.
    if (b->flags & CollisionObject::FlagOverlapBox) {
        if (a->root->item && full && a->keysOverlap3d(*b))
            a->addContact(b->item, ContactRecord::FlagOverlapBox, 0);
        flags &= ~FlagBlocking;
        return 0;
    }
    bool report = full;
    if (nonSolid) {
        if (!full)
            return 0;
        if (a->root->item && b->root->item && a->keysOverlap3d(*b))
            report = true;
    }
    // A test that only asks for blocking can end here unless both sides are solid; a full test
    // goes on, as it also reports the others.
    if (!report && (!collisionfit::solidItem(*a) || !collisionfit::solidItem(*b))) {
        flags &= ~FlagBlocking;
        return 0;
    }
    int result = 0;
    if ((a->flags & CollisionObject::FlagSphere) && b->isCharacterShape()) {
        const Vector3 ca = a->node && a->meshRef ? a->node->worldTransform * a->meshRef->centre : a->getCenter();
        const float ra = a->meshRef ? a->meshRef->radius : 0.0f;
        bool touch;
        if (b->flags & CollisionObject::FlagSphere) {
            const Vector3 cb = b->node && b->meshRef ? b->node->worldTransform * b->meshRef->centre : b->getCenter();
            const float rb = b->meshRef ? b->meshRef->radius : 0.0f;
            // Squared lengths are compared to spare a square root, and spheres that just touch
            // count.
            touch = (ca - cb).lengthSquared() <= (ra + rb) * (ra + rb);
        } else {
            const Vector3 p = b->model->previousPosition;
            const float top = p.z + b->model->cylinderHeight + 5.0f;
            // dz is the height by which the sphere's centre lies below or above the cylinder, and
            // 0 beside it. The sphere is then cut at the nearer end of the cylinder: with ra 5 and
            // dz 3 the cut circle has radius 4, so a cylinder of radius 10 is touched within 14 in
            // plan.
            const float dz = ca.z < p.z ? p.z - ca.z : ca.z > top ? ca.z - top : 0.0f;
            const float circle = dz == 0.0f ? ra : std::sqrt(std::max(0.0f, ra * ra - dz * dz));
            const float reach = b->characterRadius() + circle;
            const float dx = ca.x - p.x;
            const float dy = ca.y - p.y;
            touch = dx * dx + dy * dy <= reach * reach;
        }
        return touch && v == 1 ? 1 : 0;
    }
    if (a->isCharacterShape() && (b->flags & CollisionObject::FlagCylinder)) {
        // Heights must overlap strictly, so one character standing exactly on another does not
        // touch it, while circles that just meet in plan do.
        if (a->zMin < b->zMax && b->zMin < a->zMax) {
            const Vector3 pa = a->model->previousPosition;
            const Vector3 pb = b->model->previousPosition;
            const float reach = a->characterRadius() + b->characterRadius();
            const float dx = pa.x - pb.x;
            const float dy = pa.y - pb.y;
            result = dx * dx + dy * dy <= reach * reach ? v : 0;
        }
    } else if (b->isMesh() && b->node && a->keysOverlap3d(*b)) {
        // A mesh passes by the candidates beyond its reach before their world corners are worked
        // out: first beyond its bounding sphere, then beyond its corners.
        const bool byBox = !a->isCharacterShape() && a->node && a->meshRef && a->meshRef->radius > 0.0f;
        const collisionfit::WorldBox sphere =
            byBox ? collisionfit::placedSphereBox(*a->meshRef, a->node->worldTransform) : collisionfit::WorldBox{};
        bool cornersKnown = false;
        collisionfit::WorldBox corners{};
        // The candidates' placed boxes stay while b's transform does, bit for bit.
        const Matrix34& under = b->node->worldTransform;
        // noteNodeTransform returns a new number once b's transform has changed. Setting
        // placedRevision to 0 then marks the boxes as outdated, which relies on mesh revisions not
        // being 0.
        if (byBox)
            if (const std::uint64_t serial = b->noteNodeTransform(); serial != placedSerial) {
                placedSerial = serial;
                for (CandidateTriangle& candidate : candidates)
                    candidate.placedRevision = 0;
            }
        const auto beyondReach = [&](CandidateTriangle& candidate) {
            if (candidate.placedRevision != candidate.mesh->revision()) {
                const collisionfit::WorldBox box =
                    collisionfit::placedTriangleBox(*candidate.mesh, candidate.triangle, under);
                std::copy_n(box.lo, 3, candidate.placed);
                std::copy_n(box.hi, 3, candidate.placed + 3);
                candidate.placedRevision = candidate.mesh->revision();
            }
            collisionfit::WorldBox placed;
            std::copy_n(candidate.placed, 3, placed.lo);
            std::copy_n(candidate.placed + 3, 3, placed.hi);
            // The sphere's box costs no triangle work, so it goes first. The tighter corner box is
            // made for the first candidate that gets past it and is then kept for the rest of this
            // test.
            if (collisionfit::boxesApart(sphere, placed))
                return true;
            if (!cornersKnown) {
                corners =
                    collisionfit::cornerBox(collisionfit::movingTriangles(*this, *a->meshRef, a->node->worldTransform));
                cornersKnown = true;
            }
            return collisionfit::boxesApart(corners, placed);
        };
        for (CandidateTriangle& candidate : candidates) {
            if (byBox && beyondReach(candidate))
                continue;
            const WorldTriangle triangle = worldTriangle(*candidate.mesh, candidate.triangle, b->node->worldTransform);
            // A passable triangle cannot block, so a test that asks only for blocking need not
            // look at it.
            if ((triangle.flags & collisionfit::TrianglePassable) && !full)
                continue;
            const int touch = a->isCharacterShape() ? shapeTouches(triangle, candidate.triangle, candidate.mesh)
                                                    : meshTouches(triangle, candidate.triangle, candidate.mesh);
            if (!touch)
                continue;
            // Overlaps are remembered and the search goes on, because a later candidate may still
            // block. A block replaces them with 1 and ends the search.
            if (touch == 2 || v == 2) {
                result |= 2;
                continue;
            }
            result = 1;
            break;
        }
    }
    if (report) {
        if (full && result) {
            if (result & 2)
                b->flags |= CollisionObject::FlagReportedOverlap;
            a->addContact(b->root->item, ContactRecord::FlagFullFit, 0);
        }
        // Hits found while reporting may be mere overlaps, so they are dropped lest the quick
        // check of a later test start from them.
        hitTriangleA = hitTriangleB = -1;
        hitMeshA = hitMeshB = nullptr;
    }
    // Bit 0 alone decides: grade 2 clears the blocking flag and returns 0.
    flags = (result & 1) ? flags | FlagBlocking : flags & ~FlagBlocking;
    return result & 1;
}

bool CollisionObject::activateOwnCells() const
{
    // The order must match the indices XMin, YMin, XMax, YMax by which activateCellsUnder reads
    // the keys.
    const std::int32_t keys[4] = {ends[XMin].key, ends[YMin].key, ends[XMax].key, ends[YMax].key};
    return activateCellsUnder(keys);
}

bool CollisionObject::activateCellsUnder(const std::int32_t keys[4]) const
{
    // Without an area there are no cells to activate, which counts as success.
    if (!fastArea)
        return true;
    // The shift undoes the doubling and drops the minimum mark: keys 201 and 200 both give 100,
    // and -3 gives -2.
    return fastArea->activateCells(static_cast<float>(keys[XMin] >> 1), static_cast<float>(keys[YMin] >> 1),
                                   static_cast<float>(keys[XMax] >> 1), static_cast<float>(keys[YMax] >> 1),
                                   false) != 0;
}

void CollisionObject::enterForQuery()
{
    // An inactive object is made active and put into the lists on demand, because testFit finds
    // partners only through pairs. It stays active afterwards.
    if (!(flags & FlagActive))
        flags |= FlagActive | FlagNotInLists;
    if (flags & FlagNotInLists) {
        if ((flags & FlagCylinder) && node && model)
            model->previousPosition =
                Vector3(node->worldTransform.m[0][3], node->worldTransform.m[1][3], node->worldTransform.m[2][3]);
        enterLists();
    }
}

bool CollisionObject::outsideMap(const Vector3& point) const
{
    const GameMap* map = world ? world->map : nullptr;
    // Without a map nothing is outside, and on a wrapping map nothing is while the game runs.
    if (!map || (CollisionWorld::gameRunning && (map->flags & GameMap::FlagWraps)))
        return false;
    const float width = 128.0f * static_cast<float>(map->terrain().width);
    const float height = 128.0f * static_cast<float>(map->terrain().height);
    // The low edges belong to the map and the high ones do not: at a width of 64 cells x may be 0
    // but not 8192.
    return point.x < 0.0f || point.y < 0.0f || point.x >= width || point.y >= height;
}

bool CollisionObject::testFit(bool ignored, bool full)
{
    const collisionfit::FitScope scope;
    // Old marks go first, so that after a full test the touching flag stands for contacts found by
    // this test. The records themselves stay.
    if (full)
        for (ContactRecord* r = contacts; r; r = r->next)
            r->flags &= ~ContactRecord::FlagTouching;
    bool fits = true;
    // Only the root walks the chain; a part called from here has another root and tests just
    // itself.
    if (root == this) {
        for (CollisionObject* part = nextPart; part; part = part->nextPart) {
            if (!part->testFit(ignored, full)) {
                fits = false;
                if (!full)
                    return false;
            }
        }
    }
    // Transforms, cells and list membership are brought up to date in this order before the pairs
    // are read, since the tests work from world transforms and the pairs come from the lists.
    if (model)
        model->updateTransforms();
    if (!activateOwnCells())
        return false;
    enterForQuery();
    if (node && outsideMap(nodePosition()))
        return false;
    for (CollisionPair* p = pairs; p;) {
        // The successor is read first because unlinkAndFree may destroy p.
        CollisionPair* following = p->nextOf(this);
        CollisionObject* partner = p->partnerOf(this);
        // Boxes can have parted without their ends being walked past each other, so the keys are
        // checked again. An excluded pair is kept, as freeing it would lose the exclusion.
        if (!p->contact.finished() && !keysOverlap(*partner) && !(p->contact.flags & PairContact::FlagExcluded))
            p->contact.flags |= PairContact::FlagFinished;
        if (p->contact.finished()) {
            p->unlinkAndFree();
        } else {
            if (partner->model)
                partner->model->updateTransforms();
            if (p->contact.test(full)) {
                fits = false;
                // A negative watchedType watches nothing. The mark is set before the early return,
                // so a test that stops at this partner still leaves it.
                const Item* partnerItem = partner->root->item;
                if (partnerItem && watchedType >= 0 && partnerItem->type() == watchedType)
                    flags |= FlagWatchedOverlap;
                if (!full)
                    return false;
            }
        }
        p = following;
    }
    return fits;
}

bool CollisionObject::tryPlacement(const Vector3& point, const Quaternion& orientation, bool relative, bool restore,
                                   bool full)
{
    // Refused before anything is changed, so there is nothing to restore.
    if (!model || !isFinite(point))
        return false;
    const Vector3 oldPosition = model->getPosition();
    const Quaternion oldOrientation = model->getOrientation();
    const Vector3 oldCollision = model->previousPosition;
    Vector3 at = point;
    if (relative) {
        const Vector3& s = model->getScale();
        // With relative set, point is where the model's centre shall lie. A centre 10 above the
        // origin at scale 2, unrotated, with a point at height 100, puts the origin at height 80.
        at = point - Vector3(model->centre.x * s.x, model->centre.y * s.y, model->centre.z * s.z).rotated(orientation);
    }
    const Vector3 shift = at - oldPosition;
    model->setPosition(at.x, at.y, at.z);
    model->setOrientation(orientation);
    // previousPosition moves by the same shift, which keeps its offset from the model; cylinder
    // tests measure from it.
    model->previousPosition = oldCollision + shift;
    updatePosition();
    const bool fits = testFit(false, full);
    if (restore) {
        model->setPosition(oldPosition.x, oldPosition.y, oldPosition.z);
        model->setOrientation(oldOrientation);
        model->previousPosition = oldCollision;
        // The second update makes the collision state follow the model back. Contacts and flags
        // left by the test are not undone.
        updatePosition();
    }
    return fits;
}

bool CollisionObject::testPlacement(const Vector3& point, const Quaternion& orientation, bool relative, bool restore)
{
    // restore doubles as full: a trial that is taken back notes contacts, while a real move stops
    // at the first block. Without restore the model stays at the tried place even when it does not
    // fit.
    const bool fits = tryPlacement(point, orientation, relative, restore, restore);
    if (!fits) {
        refusedPosition = point;
        refusedOrientation = orientation;
    }
    return fits;
}

std::vector<CollisionObject*> CollisionObject::objectsWithin(float distance) const
{
    std::vector<CollisionObject*> found;
    if (!world)
        return found;
    const auto gap = [](std::int32_t lo, std::int32_t hi, std::int32_t otherLo, std::int32_t otherHi) {
        if (otherLo > hi)
            return static_cast<float>(otherLo - hi);
        if (lo > otherHi)
            return static_cast<float>(lo - otherHi);
        return 0.0f;
    };
    for (CollisionObject* o : world->objects()) {
        if (o->root == root)
            continue;
        const float gaps[3] = {
            gap(ends[XMin].key >> 1, ends[XMax].key >> 1, o->ends[XMin].key >> 1, o->ends[XMax].key >> 1),
            gap(ends[YMin].key >> 1, ends[YMax].key >> 1, o->ends[YMin].key >> 1, o->ends[YMax].key >> 1),
            gap(zMin, zMax, o->zMin, o->zMax)};
        // Gaps of 3, 4 and 0 make a distance of 5, found for a limit of 5.1 but not for 5. The
        // strict comparison also means that a limit of 0 finds nothing, not even overlapping
        // boxes.
        if (gaps[0] <= distance && gaps[1] <= distance && gaps[2] <= distance &&
            gaps[0] * gaps[0] + gaps[1] * gaps[1] + gaps[2] * gaps[2] < distance * distance)
            found.push_back(o);
    }
    return found;
}
