/*
 * Narrows a point down to the few enclosed spaces it may lie in, using a binary tree of planes.
 * The corners worked out from a space's planes let classify tell which side of a candidate plane
 * the volume falls on; splitOnce chooses a plane from those answers and hands the entries to two
 * children. computeCorners therefore has to run on the entries before split, while findSpace needs
 * only the stored planes and the spaces themselves.
 */
#include "motion/spaces/SpaceTreeNode.h"

#include "motion/spaces/EnclosedSpace.h"

#include <algorithm>
#include <cmath>

namespace {

// Parameter bounds along a line shared by two planes.
struct LineBound {
    bool found = false;
    float t = 0.0f;
    Vector3 point;
    bool afterSecond = false;
};

} // namespace

void SpaceTreeEntry::computeCorners()
{
    corners.clear();
    corners.reserve(64);
    const std::vector<SpacePlane>& planes = space->planes;
    const std::size_t n = planes.size();
    for (std::size_t q = 0; q < n; ++q) {
        const Vector3& nq = planes[q].plane.normal;
        for (std::size_t r = q + 1; r < n; ++r) {
            const Vector3 u = nq.cross(planes[r].plane.normal);
            if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f)
                continue;
            const Vector3& pq = planes[q].point;
            // The direction nq x u lies in plane q, square to the shared line, so from pq it meets
            // plane r at a point on both planes.
            const Vector3 o = planes[r].plane.intersectLine(pq, pq + nq.cross(u));
            LineBound lower;
            LineBound upper;
            for (std::size_t p = 0; p < n; ++p) {
                if (p == q || p == r)
                    continue;
                const Plane& bound = planes[p].plane;
                const float m = u.dot(bound.normal);
                // A plane almost parallel to the line gives no usable cut: it either leaves the
                // whole line in or, with o on or behind it, rules the line out.
                if (std::fabs(m) <= 0.001f) {
                    if (bound.distance(o) <= 0.0f) {
                        lower.found = upper.found = false;
                        break;
                    }
                    continue;
                }
                const Vector3 x = bound.intersectLine(o, o + u);
                const float t = u.dot(x - o);
                // Inside is the positive side, so a plane facing along u limits from below and the
                // largest t wins; otherwise the smallest wins.
                LineBound& side = m > 0.0f ? lower : upper;
                if (!side.found || (m > 0.0f ? t > side.t : t < side.t))
                    side = LineBound{true, t, x, p > r};
            }
            if (lower.found && upper.found && upper.t > lower.t) {
                // Where planes 0, 1 and 2 meet, only the pair (0, 1) records the corner, because
                // the pairs (0, 2) and (1, 2) find a third plane of lower index.
                if (lower.afterSecond)
                    corners.push_back(lower.point);
                if (upper.afterSecond)
                    corners.push_back(upper.point);
            }
        }
    }
    corners.shrink_to_fit();
}

int SpaceTreeEntry::classify(const Plane& plane) const
{
    bool positive = false;
    bool negative = false;
    for (const Vector3& corner : corners) {
        const float d = plane.distance(corner);
        positive = positive || d > 0.0f;
        negative = negative || d < 0.0f;
        if (positive && negative)
            return 0;
    }
    return positive ? 1 : -1;
}

EnclosedSpace* SpaceTreeNode::findSpace(const Vector3& point) const
{
    const SpaceTreeNode* node = this;
    while (!node->isLeaf())
        node = node->plane.distance(point) > 0.0f ? node->front : node->back;
    EnclosedSpace* found = nullptr;
    for (const SpaceTreeEntry& entry : node->entries) {
        if (entry.space->containsPoint(point) && (!found || entry.space->priority > found->priority))
            found = entry.space;
    }
    return found;
}

void SpaceTreeNode::split(Store& store)
{
    // Nodes are held by unique_ptr, so these pointers survive the store's growth. The loop ends
    // because a split keeps at least one entry out of each child.
    std::vector<SpaceTreeNode*> pending{this};
    while (!pending.empty()) {
        SpaceTreeNode* node = pending.back();
        pending.pop_back();
        if (node->splitOnce(store)) {
            pending.push_back(node->back);
            pending.push_back(node->front);
        }
    }
}

bool SpaceTreeNode::splitOnce(Store& store)
{
    const Plane* chosen = nullptr;
    int best = -1;
    const int balanced = count / 2;
    for (const SpaceTreeEntry& candidate : entries) {
        for (const SpacePlane& plane : candidate.space->planes) {
            int inFront = 0;
            int behind = 0;
            for (const SpaceTreeEntry& entry : entries) {
                const int side = entry.classify(plane.plane);
                inFront += side > 0;
                behind += side < 0;
            }
            // Spanning entries count for neither side: with 5 entries, 2 in front, 2 behind and 1
            // across already reach the best possible score.
            const int score = std::min(inFront, behind);
            if (score > best) {
                best = score;
                chosen = &plane.plane;
            }
            if (best == balanced)
                break;
        }
        if (best == balanced)
            break;
    }
    if (best < 1)
        return false;

    plane = *chosen;
    front = store.emplace_back(std::make_unique<SpaceTreeNode>()).get();
    back = store.emplace_back(std::make_unique<SpaceTreeNode>()).get();
    std::vector<SpaceTreeEntry> taken = std::move(entries);
    entries.clear();
    for (SpaceTreeEntry& entry : taken) {
        const int side = entry.classify(plane);
        if (side == 0) {
            // A spanning entry is copied here and then moved to the front below. Inserting at the
            // head reverses the order, so A, B become B, A in a child, which matters for equal
            // priorities in findSpace.
            back->entries.insert(back->entries.begin(), entry);
            ++back->count;
        }
        SpaceTreeNode* child = side < 0 ? back : front;
        child->entries.insert(child->entries.begin(), std::move(entry));
        ++child->count;
    }
    return true;
}
