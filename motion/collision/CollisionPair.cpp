#include "motion/collision/CollisionPair.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "core/Matrix34.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"

namespace {

float diagonal(const CollisionObject* o)
{
    return o->model ? (o->model->maximum - o->model->minimum).length() : 0.0f;
}

// True when first must be b of the pair.
bool swapOrder(const CollisionObject* first, const CollisionObject* second)
{
    using O = CollisionObject;
    if ((first->flags & O::FlagOverlapBox) && first->item)
        return true;
    if ((second->flags & O::FlagOverlapBox) && second->item)
        return false;
    if (first->isCharacterShape() != second->isCharacterShape())
        return second->isCharacterShape();
    if (first->isCharacterShape())
        return (second->flags & O::FlagSphere) && !(first->flags & O::FlagSphere);
    if (first->isMesh() && second->isMesh())
        return diagonal(second) < diagonal(first);
    return false;
}

// Freed pairs kept for the next ones made: a floor probe ends pairs and makes them again at once,
// and a kept pair's candidate list keeps its storage. Bounded, so a burst of frees is not kept.
class PairPool {
public:
    CollisionPair* take()
    {
        if (spare_.empty())
            return new CollisionPair;
        CollisionPair* pair = spare_.back().release();
        spare_.pop_back();
        return pair;
    }
    void give(CollisionPair* pair)
    {
        if (spare_.size() < Capacity)
            spare_.emplace_back(pair);
        else
            delete pair;
    }

private:
    static constexpr std::size_t Capacity = 256;
    std::vector<std::unique_ptr<CollisionPair>> spare_;
};

PairPool& pairPool()
{
    static thread_local PairPool pool;
    return pool;
}

} // namespace

CollisionPair* CollisionPair::create(CollisionObject* first, CollisionObject* second)
{
    if (swapOrder(first, second))
        std::swap(first, second);
    CollisionPair* pair = pairPool().take();
    pair->a = first;
    pair->b = second;
    pair->nextOfA = first->pairs;
    first->pairs = pair;
    pair->nextOfB = second->pairs;
    second->pairs = pair;
    first->addPartner(second);
    second->addPartner(first);
    pair->contact.a = first;
    pair->contact.b = second;
    pair->contact.reset();
    return pair;
}

void CollisionPair::unlinkAndFree()
{
    for (CollisionObject* o : {a, b}) {
        CollisionObject* partner = partnerOf(o);
        if (o->support == partner) {
            o->support = nullptr;
            o->flags |= CollisionObject::FlagSupportStale;
        }
        for (CollisionPair** link = &o->pairs; *link; link = o == (*link)->a ? &(*link)->nextOfA : &(*link)->nextOfB) {
            if (*link == this) {
                *link = nextOf(o);
                o->removePartner(partner);
                break;
            }
        }
    }
    a = b = nullptr;
    contact.a = contact.b = nullptr;
    pairPool().give(this);
}

void PairContact::reset()
{
    std::fill(std::begin(boxInB), std::end(boxInB), 0.0f);
    std::fill(std::begin(cursors), std::end(cursors), 0);
    candidates.clear();
    loose_ = 0;
    hitTriangleA = hitTriangleB = -1;
    hitMeshA = hitMeshB = nullptr;
    placedSerial = 0;
    flags = a && b && a->root == b->root ? FlagExcluded : 0;
}

bool PairContact::addCandidate(const MeshBuffer* mesh, int triangle, bool sticky)
{
    for (const CandidateTriangle& c : candidates)
        if (c.triangle == triangle && c.mesh == mesh)
            return false;
    candidates.push_back({triangle, mesh, sticky});
    loose_ += sticky ? 0 : 1;
    return true;
}

bool PairContact::triangleNearBox(const MeshBuffer& mesh, int t) const
{
    const float* bounds = mesh.triangleBounds(t);
    return bounds[3] >= boxInB[0] - 1.5f && bounds[0] <= boxInB[2] + 1.5f && bounds[4] >= boxInB[1] - 1.5f &&
           bounds[1] <= boxInB[3] + 1.5f;
}

void PairContact::refreshCandidates()
{
    if (loose_ > 0)
        loose_ -= std::erase_if(candidates, [&](const CandidateTriangle& c) {
            return !c.sticky && !triangleNearBox(*c.mesh, c.triangle);
        });
    hitTriangleA = hitTriangleB = -1;
    hitMeshA = hitMeshB = nullptr;

    if (!a->model || !b->isMesh() || !b->node || !b->meshRef || !a->keysOverlap(*b))
        return;
    followIntoMesh();
}

void PairContact::followIntoMesh()
{
    const MeshBuffer& mesh = *b->meshRef;
    b->model->updateTransforms();
    b->noteNodeTransform();
    CollisionObject::LocalFrame& frame = b->localFrame;
    if (!frame.inverted) {
        frame.toLocal = Matrix34();
        frame.world.invertSafe(frame.toLocal);
        frame.scale = std::max(frame.world.getAxisX().length(), 1e-6f);
        frame.inverted = true;
    }
    const Matrix34& toLocal = frame.toLocal;
    const float scale = frame.scale;
    const Quaternion& turn = b->model->getOrientation();
    bool sticky = true;
    if ((a->flags & CollisionObject::FlagCylinder) && turn.x == 0.0f && turn.y == 0.0f && turn.z > 0.0f) {
        const float r = std::trunc(a->characterRadius());
        const float h = std::trunc(a->model->cylinderHeight + 5.0f);
        const Vector3 base = toLocal * a->model->previousPosition;
        const float box[6] = {base.x - r, base.y - r, base.x + r, base.y + r, base.z, base.z + h};
        std::copy(box, box + 6, boxInB);
        sticky = false;
    } else {
        Vector3 centre;
        float radius;
        if (a->flags & CollisionObject::FlagCylinder) {
            const float r = std::trunc(a->characterRadius());
            const float h = std::trunc(a->model->cylinderHeight + 5.0f);
            centre = a->model->previousPosition.plusZ(h / 2.0f);
            radius = std::sqrt(h * h / 4.0f + r * r);
        } else {
            centre = modelWorldCentre(*a->model) + a->probeOffset;
            radius = a->model->radius;
        }
        const Vector3 c = toLocal * centre;
        const float r = radius / scale;
        const float box[6] = {c.x - r, c.y - r, c.x + r, c.y + r, c.z - r, c.z + r};
        std::copy(box, box + 6, boxInB);
    }

    const int count = mesh.triangleCount();
    // The triangles of mesh listed already, marked with this refresh's generation, so that each
    // one the walks reach is looked up at once (as addCandidate would find it in the list).
    static thread_local std::vector<std::uint32_t> marks;
    static thread_local std::uint32_t generation = 0;
    if (++generation == 0) {
        std::fill(marks.begin(), marks.end(), 0u);
        generation = 1;
    }
    const auto mark = [&](int t) {
        if (static_cast<std::size_t>(t) >= marks.size())
            marks.resize(static_cast<std::size_t>(t) + 1, 0u);
        const bool fresh = marks[t] != generation;
        marks[t] = generation;
        return fresh;
    };
    // The candidates are marked when the walks first reach a triangle near the box: most walks
    // reach none.
    bool listedMarked = false;
    const auto fresh = [&](int t) {
        if (!listedMarked) {
            listedMarked = true;
            for (const CandidateTriangle& c : candidates)
                if (c.mesh == &mesh)
                    mark(c.triangle);
        }
        return mark(t);
    };
    // triangleNearBox on a place's bounds (lo x, lo y, hi x, hi y).
    const float nearLo[2] = {boxInB[0] - 1.5f, boxInB[1] - 1.5f};
    const float nearHi[2] = {boxInB[2] + 1.5f, boxInB[3] + 1.5f};
    const auto near = [&](const float* place) {
        return place[2] >= nearLo[0] && place[0] <= nearHi[0] && place[3] >= nearLo[1] && place[1] <= nearHi[1];
    };
    // Walks list k (sorted on the bound at slot of each place, ascending or descending) from its
    // cursor back to the last place whose edge lies within the box, then on over every place whose
    // edge enters it, listing the triangles near the box met on the way.
    constexpr int run = MeshBuffer::ListRun;
    const auto walk = [&](int k, auto ascending) {
        const std::uint16_t* list = mesh.getIndexList(k);
        // The bounds of the triangles in the list's order, so that the walks read them in a row.
        const float* placed = mesh.listBounds(k);
        const float* runs = mesh.listRuns(k);
        const int axis = k & 1;
        const int slot = (ascending ? 0 : 2) + axis;
        const float boxLo = boxInB[axis];
        const float boxHi = boxInB[2 + axis];
        const auto beyond = [&](int i) {
            const float edge = placed[4 * i + slot];
            return ascending ? edge >= boxHi : edge <= boxLo;
        };
        const auto inside = [&](int i) {
            const float edge = placed[4 * i + slot];
            return ascending ? edge < boxHi : edge > boxLo;
        };
        // A run whose every edge enters the box and none of whose places is near it is passed
        // whole: the walk would step over all of it listing nothing.
        const auto passable = [&](const float* r) {
            const bool entering = ascending ? r[4 + slot] < boxHi : r[slot] > boxLo;
            return entering && (r[6] < nearLo[0] || r[0] > nearHi[0] || r[7] < nearLo[1] || r[1] > nearHi[1]);
        };
        int cursor = std::clamp(cursors[k], 0, count);
        while (cursor > 0 && beyond(cursor))
            --cursor;
        while (cursor < count) {
            if (cursor % run == 0 && passable(runs + 8 * (cursor / run))) {
                cursor = std::min(cursor + run, count);
                continue;
            }
            if (!inside(cursor + 1))
                break;
            ++cursor;
            if (!near(placed + 4 * cursor))
                continue;
            const int t = list[cursor];
            if (fresh(t)) {
                candidates.push_back({t, &mesh, sticky});
                loose_ += sticky ? 0 : 1;
            }
        }
        cursors[k] = cursor;
    };
    walk(0, std::true_type{});
    walk(1, std::true_type{});
    walk(2, std::false_type{});
    walk(3, std::false_type{});
}
