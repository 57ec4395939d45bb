/*
 * Links named nodes into a tree and derives a model's bounds and physical values from the records
 * they hold. A node added under a parent is threaded twice: into the parent's child list, which
 * the recursive walks use, and into the flatNext chain, which the destructor follows.
 * computeProperties lets accumulate gather box, weight and sphere over the tree, turns those sums
 * into the final values and ends with computeBounds, which finds centre and radius by its own
 * descent from the root. bakeRotation rewrites positions, so values computed before it no longer
 * describe the records.
 */
#include "scene/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CrashBox.h"

namespace modelbuilder {

struct Sphere {
    Vector3 centre;
    float radius = 0.0f;
};

// The node's records over all levels: the box middle and half diagonal with several, else the
// first record's sphere; false without records.
bool recordBounds(const BuilderNode& n, Sphere& out)
{
    if (n.meshes.empty() || !n.meshes[0])
        return false;
    if (n.meshes.size() == 1) {
        out = {n.meshes[0]->centre, n.meshes[0]->radius};
        return true;
    }
    // The first record is known to be present here and seeds both corners; later null records are
    // skipped.
    Vector3 lo = n.meshes[0]->minimum;
    Vector3 hi = n.meshes[0]->maximum;
    for (const auto& m : n.meshes)
        if (m) {
            lo.set(std::min(lo.x, m->minimum.x), std::min(lo.y, m->minimum.y), std::min(lo.z, m->minimum.z));
            hi.set(std::max(hi.x, m->maximum.x), std::max(hi.y, m->maximum.y), std::max(hi.z, m->maximum.z));
        }
    out = {(lo + hi) * 0.5f, (hi - lo).length() * 0.5f};
    return true;
}

// Estimates how far start, its following siblings and their descendants reach from their parent's
// origin. Lengths are added without regard to direction, so rotations do not matter; scale is not
// taken into account. A sphere with centre length 1 and radius 2 reaches 3; with children reaching
// 5 and the node 4 away, the result is max(3, 5) + 4 = 9. A null start gives 0.
float subtreeRadius(const BuilderNode* start)
{
    float best = 0.0f;
    for (const BuilderNode* n = start; n; n = n->nextSibling) {
        Sphere s;
        float own = recordBounds(*n, s) ? s.centre.length() + s.radius : 0.0f;
        own = std::max(own, subtreeRadius(n->firstChild)) + n->position.length();
        best = std::max(best, own);
    }
    return best;
}

Matrix34 nodeTransform(const BuilderNode& n)
{
    Matrix34 m;
    m.setScale(n.scale.x, n.scale.y, n.scale.z);
    Matrix34 r = n.orientation.toMatrix();
    Matrix34 out;
    Matrix34::multiply(m, r, out);
    // Set after the product, so the position is not scaled or turned by the node's own transform.
    out.setTranslation(n.position);
    return out;
}

} // namespace modelbuilder

ModelBuilder::~ModelBuilder()
{
    for (BuilderNode* n = root_; n;) {
        BuilderNode* next = n->flatNext;
        delete n;
        n = next;
    }
}

BuilderNode* ModelBuilder::findNode(const std::string& name, BuilderNode* start) const
{
    for (BuilderNode* n = start ? start : root_; n; n = n->nextSibling) {
        if (n->name == name)
            return n;
        // The guard is needed because a null start means the root: recursing from a leaf without
        // it would search the whole tree again without end.
        if (n->firstChild)
            if (BuilderNode* found = findNode(name, n->firstChild))
                return found;
    }
    return nullptr;
}

// A parent has to be added before its children, since the lookup sees linked nodes only. With
// duplicate names the first depth-first match becomes the parent.
bool ModelBuilder::addNode(BuilderNode* node)
{
    if (!node)
        return false;
    if (!root_) {
        root_ = last_ = node;
        ++nodeCount_;
        return true;
    }
    BuilderNode* parent = node->parentName.empty() ? nullptr : findNode(node->parentName);
    if (!parent)
        return false;
    // Appending behind the last child keeps siblings in the order they were added.
    BuilderNode** link = &parent->firstChild;
    while (*link)
        link = &(*link)->nextSibling;
    *link = node;
    node->parent = parent;
    node->parentNameId = parent->nameId;
    last_->flatNext = node;
    last_ = node;
    ++nodeCount_;
    return true;
}

Vector3 ModelBuilder::getWorldPosition(const BuilderNode& node) const
{
    Vector3 sum;
    for (const BuilderNode* n = &node; n; n = n->parent)
        sum += n->position;
    return sum;
}

// The box and mass are members and the other sums go by reference, so one running total passes
// through the whole recursion; computeProperties resets them first.
void ModelBuilder::accumulate(BuilderNode* start, const Matrix34& parentWorld, Vector3& massSum, float& sphereRadius,
                              Vector3& sphereCentre)
{
    for (BuilderNode* n = start; n; n = n->nextSibling) {
        Matrix34 world;
        Matrix34::multiply(parentWorld, modelbuilder::nodeTransform(*n), world);
        for (const auto& record : n->meshes) {
            if (!record)
                continue;
            for (int p = 0; p < record->positionCount(); ++p) {
                const Vector3 v = world * record->position(p);
                boxMinimum.set(std::min(boxMinimum.x, v.x), std::min(boxMinimum.y, v.y), std::min(boxMinimum.z, v.z));
                boxMaximum.set(std::max(boxMaximum.x, v.x), std::max(boxMaximum.y, v.y), std::max(boxMaximum.z, v.z));
            }
            if (!(record->flags & 0x80))
                for (int i = 0; i < record->triangleCount(); ++i) {
                    const Vector3 c0 = world * record->cornerPosition(i, 0);
                    const Vector3 c1 = world * record->cornerPosition(i, 1);
                    const Vector3 c2 = world * record->cornerPosition(i, 2);
                    // Its length is twice the triangle's area, and its sign follows the corner
                    // order.
                    const Vector3 n2 = (c2 - c0).cross(c1 - c0);
                    const bool twoSided =
                        MeshBuffer::field<std::uint32_t>(record->getTriangle(i), MeshBuffer::TriangleFlags) & 0x400;
                    // The weight is 3 * 2 * area, so the later division by 6 leaves the area
                    // itself as this triangle's share of the mass.
                    if (twoSided) {
                        const float w = 3.0f * n2.length();
                        massSum += (c0 + c1 + c2) * (w / 3.0f);
                        mass += w;
                    } else {
                        // Six times the signed volume of the tetrahedron from the origin to the
                        // triangle. Corners (1,0,0), (0,1,0), (0,0,1) give a cross product of
                        // (-1,-1,-1) and a weight of -1.
                        const float w = c0.dot(n2);
                        massSum += (c0 + c1 + c2) * w;
                        mass += w;
                    }
                }
            const Vector3 c = world * record->centre;
            const float m = record->radius;
            if (sphereRadius == 0.0f) {
                sphereCentre = c;
                sphereRadius = m;
            } else if (m > 0.0f) {
                // The distance to the far side of the new sphere. With radius 2 and a sphere of
                // radius 1 at distance 5, it is 6: the centre moves 2 and the radius becomes 4, so
                // the side facing away stays where it was.
                const float d = (c - sphereCentre).length() + m;
                if (d > sphereRadius) {
                    Vector3 toward = c - sphereCentre;
                    toward.normalize();
                    sphereCentre += toward * ((d - sphereRadius) / 2.0f);
                    sphereRadius = (d + sphereRadius) / 2.0f;
                }
            }
        }
        if (n->firstChild)
            accumulate(n->firstChild, world, massSum, sphereRadius, sphereCentre);
    }
}

void ModelBuilder::computeProperties()
{
    const float big = std::numeric_limits<float>::max();
    // The box starts inside out, so the first position sets both corners.
    boxMinimum = Vector3(big, big, big);
    boxMaximum = Vector3(-big, -big, -big);
    mass = 0.0f;
    Vector3 massSum;
    float sphereRadius = 0.0f;
    Vector3 sphereCentre;
    accumulate(root_, Matrix34(), massSum, sphereRadius, sphereCentre);
    if (mass != 0.0f) {
        // A tetrahedron's centroid is a quarter of its corner sum, the origin adding nothing. The
        // sign cancels: a sum of (-1,-1,-1) over a weight of -1 gives (0.25, 0.25, 0.25), and the
        // mass becomes 1/6.
        centreOfMass = massSum * (0.25f / mass);
        mass = std::fabs(mass) / 6.0f;
    } else {
        centreOfMass = (boxMinimum + boxMaximum) * 0.5f;
        mass = 0.01f;
    }
    const Vector3 d = boxMaximum - boxMinimum;
    // The inertia of a solid box of this size about its middle, with no off-diagonal terms. A 2 x
    // 2 x 2 box of mass 6 gives 6 / 12 * 8 = 4 on each axis, inverted to 0.25.
    const float diagonal[3] = {mass / 12.0f * (d.y * d.y + d.z * d.z), mass / 12.0f * (d.x * d.x + d.z * d.z),
                               mass / 12.0f * (d.x * d.x + d.y * d.y)};
    const float determinant = diagonal[0] * diagonal[1] * diagonal[2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverseInertia[r][c] = r == c && determinant != 0.0f ? 1.0f / diagonal[r] : 0.0f;
    inertiaValid = determinant != 0.0f ? 1 : 0;
    cylinderHeight = std::fabs(boxMaximum.z - boxMinimum.z);
    // The z value lies halfway up the box, while x and y come from the merged sphere.
    cylinderBase = Vector3(sphereCentre.x, sphereCentre.y, boxMinimum.z + cylinderHeight / 2.0f);
    cylinderRadius = sphereRadius;
    computeBounds();
}

void ModelBuilder::computeBounds()
{
    const BuilderNode* node = root_;
    centre = Vector3();
    radius = 0.0f;
    while (node) {
        modelbuilder::Sphere s;
        // Found through its argument, since s is a modelbuilder type.
        if (recordBounds(*node, s)) {
            centre = s.centre;
            radius = s.radius;
            // subtreeRadius measures from the node's origin, so the centre's length is added to
            // measure from the centre.
            if (node->firstChild)
                radius = std::max(radius, modelbuilder::subtreeRadius(node->firstChild) + centre.length());
            return;
        }
        if (node->firstChild && node->firstChild->nextSibling) {
            centre = node->position;
            radius = modelbuilder::subtreeRadius(node->firstChild);
            return;
        }
        const Quaternion& q = node->orientation;
        if (node->position.x == 0.0f && node->position.y == 0.0f && node->position.z == 0.0f) {
            // Only an unrotated node at the origin can be skipped without changing the child's
            // frame. A rotated one ends the descent with centre and radius still zero.
            if (q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
                logMessage("Orientation in Center Node!");
                return;
            }
            node = node->firstChild;
            continue;
        }
        centre = node->position;
        radius = modelbuilder::subtreeRadius(node->firstChild);
        return;
    }
}

void ModelBuilder::bakeRotation()
{
    bake(root_, Quaternion());
}

void ModelBuilder::bake(BuilderNode* start, const Quaternion& parentRotation)
{
    for (BuilderNode* n = start; n; n = n->nextSibling) {
        Quaternion stored;
        stored.setMatrix(n->matrix);
        // Takes the rotation already held in the node's matrix out of its orientation; the
        // conjugate is the inverse for a unit quaternion.
        n->orientation = Quaternion::product(n->orientation, stored.conjugated());
        const Quaternion accumulated = Quaternion::product(parentRotation, n->orientation);
        const Matrix34 rotation = accumulated.toMatrix();
        for (auto& record : n->meshes) {
            if (!record)
                continue;
            for (int p = 0; p < record->positionCount(); ++p)
                record->setPosition(p, rotation * record->position(p));
            // Bounds and index lists are refreshed because the positions have just changed.
            record->computeBounds(true);
            record->sortIndexLists();
        }
        // The position is given in the parent's frame, so the parent's rotation alone applies, not
        // the node's own.
        n->position = parentRotation.toMatrix() * n->position;
        if (n->firstChild)
            bake(n->firstChild, accumulated);
    }
}
