/*
 * Finds how far a probe of some radius travels along a straight segment before it touches
 * something, as a fraction from 0 (stopped at the start) to 1 (free). sweep clamps the way to the
 * map, tests the partners in the object's pairs, then walks the sorted x and y end lists for
 * objects farther along. Candidates go through intersectSegment, which picks the sphere, cylinder
 * or mesh test. Each nearer hit shortens the rest of the search. The tested object's hit fields
 * say what was struck, and sweep copies the winner's into its own.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CrashBox.h"
#include "core/Matrix34.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/SegmentMath.h"
#include "motion/collision/SweepFlags.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr std::uint32_t ItemIgnoredByTraces = 0x40;
constexpr int ModelNotCollidable = 0x8;

// Types below 512 count as creatures, with 185 as the one exception; the item must not be null.
bool isCreature(const Item* item)
{
    return item->type() < 512 && item->type() != 185;
}

Vector3 lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

// Does nothing without a fast area. The coordinates are truncated toward zero before they are
// handed on.
void activateCells(const Vector3& from, const Vector3& to)
{
    if (fastArea)
        fastArea->activateCells(std::trunc(from.x), std::trunc(from.y), std::trunc(to.x), std::trunc(to.y), false);
}

// Returns true when the segment must not be used. A NaN would make the later comparisons false and
// slip through the range tests, so it is stopped here; the message is written once per run,
// however often this happens.
bool refuseSegment(const Vector3& from, const Vector3& to, float margin)
{
    if (isFinite(from) && isFinite(to) && std::isfinite(margin))
        return false;
    static bool logged = false;
    if (!logged) {
        logged = true;
        logMessage("Collision: a sweep with non-finite values was refused\n");
    }
    return true;
}

} // namespace

// True means the object is passed by. Ownership and flags are read from the root, so all parts of
// an object answer alike. A non-solid item stays in play for traces and for sweeps with
// SkipGeneratedBoxes, and ItemIgnoredByTraces counts only while the game runs.
bool CollisionObject::skippedBySegment(std::uint32_t flags) const
{
    const Item* owner = root->item;
    if (!owner || (root->flags & FlagOverlapBox))
        return true;
    if (!(flags & (SweepFlags::SkipGeneratedBoxes | SweepFlags::Trace)) && !(owner->flags() & Item::flagSolid))
        return true;
    if ((flags & SweepFlags::SkipCreatures) && isCreature(owner))
        return true;
    if ((flags & SweepFlags::SkipFlag2000) && (owner->flags() & 0x2000))
        return true;
    return CollisionWorld::gameRunning && (flags & SweepFlags::Trace) && (owner->flags() & ItemIgnoredByTraces);
}

// Steps back from the point nearest the centre to where the probe first touches. With a model
// radius of 2, a margin of 1 and the centre 5 along a segment of length 10 that passes through it,
// r is 3 and the result is (5 - 3) / 10 = 0.2. A start already inside gives a negative value,
// clamped to 0; a segment without length reports no hit.
float CollisionObject::intersectSphere(const Vector3& from, const Vector3& to, float margin)
{
    // A bound mesh gives its own centre, carried by the node's transform; otherwise the model's
    // bounding sphere is used.
    const Vector3 c = node && meshRef ? node->worldTransform * meshRef->centre : modelWorldCentre(*model);
    const float r = margin + model->radius;
    const Vector3 p = closestPointOnSegment(from, to, c);
    const float gap = (p - c).lengthSquared();
    const float length = (to - from).length();
    if (gap >= r * r || length <= 0.0f)
        return 1.0f;
    return std::clamp(((p - from).length() - std::sqrt(r * r - gap)) / length, 0.0f, 1.0f);
}

// Treats the model as an upright cylinder standing at its previous position, with its top 5 above
// the cylinder height. The nearest points of the segment and the axis decide whether there is a
// touch at all; only then is the place of entry worked out, through a cap or through the side.
float CollisionObject::intersectCylinder(const Vector3& from, const Vector3& to, float margin)
{
    const Vector3 base = model->previousPosition;
    const Vector3 top = base.plusZ(model->cylinderHeight + 5.0f);
    const float s = margin + characterRadius();
    Vector3 c, b;
    closestPointsBetweenSegments(from, to, base, top, c, b, true);
    if ((c - b).length() >= s)
        return 1.0f;
    float tTop = 0.0f;
    float tBottom = 0.0f;
    // Fractions at which the probe's height reaches the caps, widened by the margin. Falling from
    // 100 to 0 onto a top at 60 with margin 5 gives (65 - 100) / (0 - 100) = 0.35. A level segment
    // leaves both at 0, which also keeps the division defined.
    if (from.z != to.z) {
        tTop = (top.z + margin - from.z) / (to.z - from.z);
        tBottom = (base.z - margin - from.z) / (to.z - from.z);
    }
    const bool above = from.z > top.z;
    const bool below = from.z < base.z;
    float t;
    // When the nearest point of the axis is its very end and the probe approaches that end from
    // outside, the cap is what it meets; every other approach is worked out against the side.
    if (to.z < from.z && above && b == top) {
        t = tTop;
    } else if (to.z > from.z && below && b == base) {
        t = tBottom;
    } else {
        const Vector3 d = to - from;
        const Vector3 side(c.x - b.x, c.y - b.y, 0.0f);
        const float k = s * s - side.lengthSquared();
        if (k < 0.0f)
            return 1.0f;
        const float along = d.dot(d) > 0.0f ? (c - from).dot(d) / d.dot(d) : 0.0f;
        const float horizontal = Vector3(d.x, d.y, 0.0f).length();
        // Without horizontal motion the side is never reached: only the caps can stop it.
        t = horizontal > 0.0f ? along - std::sqrt(k) / horizontal : -std::numeric_limits<float>::infinity();
        // A probe starting above the top or below the base cannot touch the side before its height
        // comes level with the cylinder, so an earlier side entry is put off to the cap's
        // fraction.
        if (t < tTop && above)
            t = tTop;
        if (t < tBottom && below)
            t = tBottom;
    }
    // A start that already overlaps gives a negative fraction, which becomes 0.
    t = std::max(t, 0.0f);
    return t < 1.0f ? t : 1.0f;
}

// Returns a fraction below best when a triangle of this mesh is met sooner, else best itself. The
// hit fields are written only in the first case, so a caller must compare the result before
// reading them.
float CollisionObject::intersectMesh(ElementInstance* meshNode, const MeshBuffer& mesh, const Vector3& from,
                                     const Vector3& to, float margin, std::uint32_t flags, float best)
{
    const Matrix34& world = meshNode->worldTransform;
    // The length of the x axis stands for the scale of the whole transform, so the mesh is
    // expected to be scaled evenly. The test runs in mesh space: a margin of 10 at scale 2 becomes
    // 5, while fractions along the segment are the same in both spaces.
    const float s = world.getAxisX().length();
    if (s <= 0.0f)
        return best;
    const Vector3 centre = world * mesh.centre;
    const float reach = margin + s * mesh.radius;
    // Bounding sphere test in world space, made before the cost of inverting the transform.
    if ((closestPointOnSegment(from, to, centre) - centre).lengthSquared() > reach * reach)
        return best;
    Matrix34 toLocal;
    if (!world.invertSafe(toLocal))
        return best;
    const Vector3 start = toLocal * from;
    const Vector3 end = toLocal * to;
    const float rl = margin / s;
    const Vector3 d = end - start;
    const float length = d.length();
    const Vector3 h = length > 0.0f ? d / length : Vector3();

    // The segment's x and y ranges clipped to the mesh choose the order of the tests.
    const float xLo = std::max(std::min(start.x, end.x), mesh.minimum.x);
    const float xHi = std::min(std::max(start.x, end.x), mesh.maximum.x);
    const float yLo = std::max(std::min(start.y, end.y), mesh.minimum.y);
    const float yHi = std::min(std::max(start.y, end.y), mesh.maximum.y);
    const float sizeX = mesh.maximum.x - mesh.minimum.x;
    const float sizeY = mesh.maximum.y - mesh.minimum.y;
    // Compares the shares of the mesh's width that the segment covers on each axis and takes a
    // list of the axis with the smaller share, multiplied out so that a flat mesh causes no
    // division by zero. In a 100 by 100 mesh, covering 10 in x and 80 in y gives 8000 >= 1000, so
    // an x list: 0 when moving toward +x, 2 otherwise.
    const int order = (yHi - yLo) * sizeX >= sizeY * (xHi - xLo) ? (d.x >= 0.0f ? 0 : 2) : (d.y >= 0.0f ? 1 : 3);
    // Entry 0 is stepped over; triangle numbers begin at entry 1.
    const std::uint16_t* list = mesh.getIndexList(order) + 1;
    // Every touch lies within rl of its triangle: a triangle whose heights keep farther than that
    // (with room for rounding) from the segment's is passed by before its plane is worked out.
    const float zReach = 2.0f * rl + 1.0f;
    const float zLo = std::min(start.z, end.z) - zReach;
    const float zHi = std::max(start.z, end.z) + zReach;

    // A run of the list whose places all lie beyond the segment's box on one side is passed whole:
    // the test below would pass each of them.
    constexpr int run = MeshBuffer::ListRun;
    const float* runs = mesh.listRuns(order);
    int hitTriangleIndex = -1;
    for (int i = 0; i < mesh.triangleCount(); ++i) {
        if (i % run == 0) {
            // Each run has eight floats, of which 0 and 1 serve as the lowest x and y and 6 and 7
            // as the highest. The loop's own increment completes the jump, so i lands on the first
            // place of the next run.
            const float* r = runs + 8 * (i / run);
            if (r[6] < xLo - rl || r[0] > xHi + rl || r[7] < yLo - rl || r[1] > yHi + rl) {
                i += run - 1;
                continue;
            }
        }
        const int tri = list[i];
        const TriangleBounds tb = triangleBounds(mesh, tri);
        if (tb.hi[0] < xLo - rl || tb.lo[0] > xHi + rl || tb.hi[1] < yLo - rl || tb.lo[1] > yHi + rl ||
            tb.hi[2] < zLo || tb.lo[2] > zHi)
            continue;
        const std::uint8_t* record = mesh.getTriangle(tri);
        const std::uint32_t triFlags = MeshBuffer::field<std::uint32_t>(record, MeshBuffer::TriangleFlags);
        // Passable triangles are met only by sweeps that carry one of these three flags.
        if ((triFlags & CollisionTriangleFlags::Passable) &&
            !(flags & (SweepFlags::SkipGeneratedBoxes | SweepFlags::OneSided | SweepFlags::PhantomsOnly)))
            continue;
        if ((triFlags & CollisionTriangleFlags::GeneratedBox) && (flags & SweepFlags::SkipGeneratedBoxes) &&
            !(flags & SweepFlags::Trace))
            continue;
        // Corners in the order the plane was built from, so that the edge test agrees with it.
        const bool swapped = triFlags & MeshBuffer::TriangleSwapped;
        const Vector3 k[3] = {mesh.cornerPosition(tri, 0), mesh.cornerPosition(tri, swapped ? 2 : 1),
                              mesh.cornerPosition(tri, swapped ? 1 : 2)};
        // For a triangle without area the normal stays zero and d0 is 0, so the face test is
        // skipped and, with a positive margin, its edges and corners are tested instead.
        Vector3 normal = (k[2] - k[0]).cross(k[1] - k[0]);
        const float area = normal.length();
        if (area > 0.0f)
            normal = normal / area;
        const float d0 = normal.dot(start - k[0]);
        const float d1 = normal.dot(end - k[0]);
        float found = -1.0f;
        bool crossing = false;
        bool outside = false;
        if (area > 0.0f) {
            float t = -1.0f;
            // The face is moved toward the start by the probe's radius, whichever side that is.
            // With d0 = 10, d1 = -10 and rl = 2, the touch comes at (10 - 2) / 20 = 0.4. A probe
            // starting within rl of the plane gets no face hit.
            if (d0 > rl && d1 < rl)
                t = (d0 - rl) / (d0 - d1);
            else if (d0 < -rl && d1 > -rl)
                t = (d0 + rl) / (d0 - d1);
            if (t >= 0.0f && t < best) {
                crossing = true;
                const Vector3 p = lerp(start, end, t);
                outside = false;
                for (int e = 0; e < 3 && !outside; ++e) {
                    const Vector3& ki = k[e];
                    const Vector3& kj = k[(e + 1) % 3];
                    // The cross product points into the triangle because the normal was taken as
                    // (k2 - k0) x (k1 - k0); reversing either would turn inside into outside. A
                    // point exactly on an edge counts as inside.
                    outside = (kj - ki).cross(normal).dot(p - ki) < 0.0f;
                }
                if (!outside)
                    found = t;
            }
        }
        // Edges and corners matter in two cases: the probe meets the plane beside the triangle, or
        // it starts within rl of the plane and moves. A touch inside the face needs neither.
        if ((crossing && outside && rl > 0.0f) || (!crossing && std::fabs(d0) < rl && length > 0.0f)) {
            float edgeBest = best;
            for (int e = 0; e < 3; ++e) {
                const Vector3& ki = k[e];
                const Vector3& kj = k[(e + 1) % 3];
                Vector3 c, onEdge;
                if (closestPointsBetweenLines(start, end, ki, kj, c, onEdge)) {
                    const float gap = (c - onEdge).lengthSquared();
                    if (gap < rl * rl) {
                        Vector3 n = (kj - ki).cross(c - onEdge);
                        const float nl = n.length();
                        // n is square to the edge and to the gap between the two lines, so hn is
                        // the sine of the angle between the way and the edge. With rl = 5 and a
                        // gap of 3, sqrt(25 - 9) = 4: the touch lies 4 before c at a right angle,
                        // and 8 before it when hn is 0.5.
                        if (nl > 0.0f) {
                            n = n / nl;
                            // The entry point lies before c whichever way the edge runs.
                            const float hn = std::fabs(h.dot(n));
                            if (hn != 0.0f) {
                                const Vector3 touch = c - h * (std::sqrt(rl * rl - gap) / hn);
                                const float t = (touch - start).dot(h) / length;
                                const float along = (touch - ki).dot(kj - ki);
                                // The lines have no ends, so a touch must be checked against both
                                // the segment and the edge. One beyond the edge's ends is left to
                                // the corner test below.
                                if (t >= 0.0f && t < edgeBest && along >= 0.0f && along <= (kj - ki).lengthSquared())
                                    edgeBest = t;
                            }
                        }
                    }
                }
                // Each corner acts as a sphere of radius rl; as ki runs over the three edges,
                // every corner is tested once.
                const Vector3 near = closestPointOnSegment(start, end, ki);
                const float gap = (near - ki).lengthSquared();
                if (gap < rl * rl) {
                    const Vector3 touch = near - h * std::sqrt(rl * rl - gap);
                    const float t = (touch - start).dot(h) / length;
                    if (t >= 0.0f && t < edgeBest)
                        edgeBest = t;
                }
            }
            if (edgeBest < best && (found < 0.0f || edgeBest < found))
                found = edgeBest;
        }
        if (found < 0.0f || found >= best)
            continue;
        // A one-sided sweep drops a triangle that it meets while moving along the normal. This
        // happens before best changes, so a dropped triangle cannot hide another one farther on.
        if ((flags & SweepFlags::OneSided) && !(triFlags & CollisionTriangleFlags::TwoSided) &&
            normal.dot(start - end) < 0.0f)
            continue;
        best = found;
        hitTriangleIndex = tri;
    }
    if (hitTriangleIndex >= 0) {
        hitModel = model;
        hitNode = meshNode;
        hitTriangle = hitTriangleIndex;
        hitMesh = &mesh;
        hitItem = model ? model->item : nullptr;
    }
    return best;
}

// Picks the test for this object's shape and returns the fraction, with the point reached in hit.
// Since hit starts as the far end, every early refusal reads as a free way.
float CollisionObject::intersectSegment(Vector3& hit, const Vector3& from, const Vector3& to, float margin,
                                        std::uint32_t flags)
{
    hit = to;
    if ((this->flags & FlagSweepExcluded) || ((flags & SweepFlags::PhantomsOnly) && !(this->flags & FlagPhantom)))
        return 1.0f;
    if (!model || (model->flags & ModelNotCollidable))
        return 1.0f;
    if (refuseSegment(from, to, margin))
        return 1.0f;
    // A phantom root is tested even where the filter would pass it by.
    if (skippedBySegment(flags) && !(root->flags & FlagPhantom))
        return 1.0f;
    // The shape tests read the nodes' world transforms, so these are brought up to date first.
    model->updateTransforms();
    float result = 1.0f;
    // With CharacterMeshes a cylinder is tested by its mesh parts instead. They exist for this
    // query only between the two setMeshParts calls, and the walk begins at nextPart because the
    // object itself stands for the cylinder.
    if ((this->flags & FlagCylinder) && (flags & SweepFlags::CharacterMeshes)) {
        setMeshParts(true);
        result = intersectParts(nextPart, from, to, margin, flags);
        setMeshParts(false);
    } else if (this->flags & (FlagCylinder | FlagSphere)) {
        result = (this->flags & FlagSphere) ? intersectSphere(from, to, margin) : intersectCylinder(from, to, margin);
        if (result < 1.0f) {
            hitModel = model;
            hitNode = node;
            hitTriangle = -1;
            hitMesh = nullptr;
            hitItem = model->item;
        }
    } else {
        // Starting from the root tests the whole chain, whichever part was asked.
        result = intersectParts(root, from, to, margin, flags);
    }
    hit = lerp(from, to, result);
    return result;
}

float CollisionObject::intersectParts(CollisionObject* first, const Vector3& from, const Vector3& to, float margin,
                                      std::uint32_t flags)
{
    float result = 1.0f;
    for (CollisionObject* part = first; part; part = part->nextPart)
        if (part->node && part->meshRef) {
            // The nearest fraction so far goes in as best, so a later part replaces the hit only
            // when it is struck sooner.
            const float t = part->intersectMesh(part->node, *part->meshRef, from, to, margin, flags, result);
            if (t < result) {
                result = t;
                hitModel = part->hitModel;
                hitNode = part->hitNode;
                hitTriangle = part->hitTriangle;
                hitMesh = part->hitMesh;
                hitItem = model->item;
            }
        }
    return result;
}

// The margin is widened by half a unit, so a segment that passes just beside the object counts as
// blocked.
bool CollisionObject::blocksSegment(const Vector3& from, const Vector3& to, float margin, std::uint32_t flags)
{
    Vector3 hit;
    return intersectSegment(hit, from, to, margin + 0.5f, flags) < 1.0f;
}

float CollisionObject::sweepDistance(const Vector3& from, Vector3& to, float margin, std::uint32_t flags)
{
    Vector3 stop;
    const float fraction = sweep(stop, from, to, margin, flags);
    // The length must be taken before to is overwritten with the stop point.
    const float distance = fraction * (to - from).length();
    to = stop;
    return distance;
}

// height goes in as the level to reach and comes back as the level where the sweep stopped.
// Without a model it is left alone and the result is 1.
float CollisionObject::sweepDownTo(float& height)
{
    if (!model)
        return 1.0f;
    const Vector3 from = model->getPosition();
    Vector3 stop;
    const float fraction = sweep(stop, from, Vector3(from.x, from.y, height), 0.0f, 0x2);
    height = stop.z;
    return fraction;
}

float CollisionObject::sweep(Vector3& stop, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags)
{
    // Refused input reports no movement, with the stop at the start point or, if that is not
    // finite either, at the object's position.
    if (refuseSegment(from, to, margin)) {
        stop = isFinite(from) ? from : position;
        return 0.0f;
    }
    // The walks below find only objects whose ends lie along the way; those the object's box already
    // overlaps are met through its pairs, which an object that is not active lacks. It becomes
    // active and enters the lists again (as for a floor query), so that a sweep staying inside its
    // own box, straight up for one, still meets them.
    if (!(this->flags & (FlagActive | FlagOverlapBox)) && !(root->flags & (FlagNonSolid | FlagPhantom)))
        this->flags |= FlagActive | FlagNotInLists;
    enterLists();
    hitItem.release();
    hitModel = nullptr;
    hitNode = nullptr;
    hitTriangle = -1;
    hitMesh = nullptr;
    activateCells(from, to);
    float result = 1.0f;
    stop = to;

    const GameMap* map = world ? world->map : nullptr;
    if (!(flags & SweepFlags::NoMapClamp) && map) {
        const float width = 128.0f * static_cast<float>(map->terrain().width);
        const float height = 128.0f * static_cast<float>(map->terrain().height);
        // For a start inside the map, each border test looks at the stop the one before left, so a
        // way past two borders ends at the nearer. From x = 100 to -100 the crossing is at 100 /
        // 200 = 0.5.
        const auto clip = [&](float t) {
            stop = lerp(from, to, t);
            result = t;
        };
        if (stop.x < 0.0f)
            clip(from.x / (from.x - to.x));
        if (stop.y < 0.0f)
            clip(from.y / (from.y - to.y));
        if (stop.x >= width)
            clip((width - from.x) / (to.x - from.x));
        if (stop.y >= height)
            clip((height - from.y) / (to.y - from.y));
    }
    // Sweeping freely: the whole way, though the stop point keeps any clamping.
    if (root->flags & (FlagNonSolid | FlagPhantom))
        return 1.0f;

    Element* bestModel = nullptr;
    ElementInstance* bestNode = nullptr;
    int bestTriangle = -1;
    const MeshBuffer* bestMesh = nullptr;
    // The winner is kept in locals because testing this object itself writes to the same hit
    // fields. A tie keeps the object tested first.
    const auto test = [&](CollisionObject* target) {
        Vector3 point;
        const float t = target->intersectSegment(point, from, to, margin, flags);
        if (t < result) {
            result = t;
            stop = point;
            bestModel = target->hitModel;
            bestNode = target->hitNode;
            bestTriangle = target->hitTriangle;
            bestMesh = target->hitMesh;
        }
    };
    if (flags & SweepFlags::TestSelf)
        test(this);
    std::vector<CollisionObject*> marked;
    for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
        CollisionObject* partner = p->partnerOf(this);
        // An excluded partner may turn up again in the list walks, so it is flagged for
        // intersectSegment to refuse it. The flags are taken off again at the end, and no return
        // may come between.
        if (p->contact.flags & PairContact::FlagExcluded) {
            partner->flags |= FlagSweepExcluded;
            marked.push_back(partner);
        } else {
            test(partner);
        }
    }
    // With pruning, a direction is left out when the object's own end already reaches the stop
    // point plus the margin: whatever lies there overlaps its box and was met through the pairs.
    const bool prune = !(flags & SweepFlags::NoPruning);
    // Keys hold twice the coordinate, with the low bit free to tell the kinds of end apart; the
    // shift gives the coordinate back.
    const auto half = [](const CollisionEndpoint* e) { return static_cast<float>(e->key >> 1); };
    // A single-part mesh lies within its key box, so an object the walks meet whose box the segment's,
    // widened by the margin and a unit, misses on x or y cannot be struck and is passed by untested.
    const Vector3 low(std::min(from.x, to.x) - margin - 1.0f, std::min(from.y, to.y) - margin - 1.0f, 0.0f);
    const Vector3 high(std::max(from.x, to.x) + margin + 1.0f, std::max(from.y, to.y) + margin + 1.0f, 0.0f);
    const auto outOfReach = [&](const CollisionObject* o) {
        if (o->root != o || o->nextPart || !o->isMesh() || (o->flags & FlagFixedBounds))
            return false;
        return half(&o->ends[XMax]) < low.x || half(&o->ends[XMin]) > high.x || half(&o->ends[YMax]) < low.y ||
               half(&o->ends[YMin]) > high.y;
    };
    for (int axis = 0; axis < 2; ++axis) {
        const auto coordinate = [axis](const Vector3& v) { return axis ? v.y : v.x; };
        // Toward +axis: minimum ends from the start up to the stop point.
        if (!(prune && half(&ends[axis + 2]) >= coordinate(stop) + margin)) {
            // The ends passed on the way back are met again, in the list's order, before those
            // beyond the maximum end: kept, they are not walked twice.
            thread_local std::vector<CollisionEndpoint*> passed;
            passed.clear();
            CollisionEndpoint* e = &ends[axis + 2];
            while (e->prev && half(e) > coordinate(from)) {
                passed.push_back(e);
                e = e->prev;
            }
            // Reads stop afresh at each end, so a hit found on the way also ends the walk sooner.
            // Parts of this object's own root are never tested.
            const auto reached = [&](CollisionEndpoint* end) {
                if (half(end) > coordinate(stop) + margin)
                    return false;
                if (end->isMinimum() && end->owner->root != root && !outOfReach(end->owner))
                    test(end->owner);
                return true;
            };
            bool going = reached(e);
            for (auto it = passed.rbegin(); going && it != passed.rend(); ++it)
                going = reached(*it);
            if (going)
                for (e = (passed.empty() ? e : passed.front())->next; e && reached(e); e = e->next) {
                }
        }
        // Toward -axis: maximum ends.
        if (!(prune && half(&ends[axis]) <= coordinate(stop) - margin)) {
            // Mirror of the walk above: first forward to the start point, then back through the
            // maximum ends until they lie beyond the stop point by more than the margin.
            CollisionEndpoint* e = &ends[axis];
            while (e->next && half(e) < coordinate(from))
                e = e->next;
            for (; e && half(e) >= coordinate(stop) - margin; e = e->prev)
                if (!e->isMinimum() && e->owner->root != root && !outOfReach(e->owner))
                    test(e->owner);
        }
    }
    // Written only now, since the tests above may have used these fields as working space.
    hitModel = bestModel;
    hitNode = bestNode;
    hitTriangle = bestTriangle;
    hitMesh = bestMesh;
    hitItem = bestModel ? bestModel->item : nullptr;
    if ((flags & SweepFlags::RecordContact) && bestModel && bestModel->item)
        addContact(bestModel->item, ContactRecord::FlagSwept, 0);
    for (CollisionObject* o : marked)
        o->flags &= ~FlagSweepExcluded;
    return result;
}
