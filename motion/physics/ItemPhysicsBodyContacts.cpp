/*
 * Builds the contact list of an item body and judges from it whether the body is supported.
 * findContacts derives the eight world corners of the mesh box from the node's matrix, then walks
 * the object's pairs. collidePair narrows a pair to the region where both bounds meet, tests
 * vertices against faces in both directions, then edges against edges. restsOnContacts only reads
 * the resulting list and the centre, so findContacts has to run first at the pose being judged,
 * with the node's world matrix up to date.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/collision/SegmentMath.h"
#include "motion/collision/TriangleTests.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"

namespace itemphysicsbodycontacts {

constexpr std::uint32_t TrianglePassable = 0x10;
constexpr float Pi = 3.14159265f;

// A convex polygon in world space: four corners for a side of the body's box (own is true), three
// for a partner's triangle.
struct Face {
    std::vector<Vector3> corners;
    Vector3 normal;
    // One per edge, in the plane of the face and pointing out of it. They are not normalised, so
    // only the sign of a dot product with them means anything.
    std::vector<Vector3> edgeNormals;
    bool own;
};

struct Region {
    Vector3 lo;
    Vector3 hi;
    bool holds(const Vector3& p) const
    {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Some corner at or above each minimum and some at or below each maximum.
    bool reaches(const std::vector<Vector3>& corners) const
    {
        // Compares extents axis by axis, so a large triangle with no corner inside the region
        // still passes. It can also let through a slanted shape that misses the region; the exact
        // tests later discard that.
        for (int axis = 0; axis < 3; ++axis) {
            const auto c = [axis](const Vector3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
            const float lower = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
            const float upper = axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z;
            bool above = false;
            bool below = false;
            for (const Vector3& v : corners) {
                above |= c(v) >= lower;
                below |= c(v) <= upper;
            }
            if (!above || !below)
                return false;
        }
        return true;
    }
};

Face makeFace(std::vector<Vector3> corners, bool own)
{
    Face face{std::move(corners), Vector3(), {}, own};
    // The factors are in this order because corners run clockwise seen from the front. For
    // (0,0,0), (1,0,0), (1,1,0) the result is (0,0,-1), the outward side of a box's bottom.
    face.normal = (face.corners[2] - face.corners[0]).cross(face.corners[1] - face.corners[0]);
    face.normal.normalize();
    for (std::size_t i = 0; i < face.corners.size(); ++i)
        face.edgeNormals.push_back(face.normal.cross(face.corners[(i + 1) % face.corners.size()] - face.corners[i]));
    return face;
}

} // namespace itemphysicsbodycontacts

void ItemPhysicsBody::findContacts()
{
    // Cleared before the checks below, so a body without object, node or mesh ends with an empty
    // list and not with contacts of an earlier pose.
    contacts_.clear();
    if (!object_ || !object_->node || !object_->meshRef)
        return;
    const Matrix34& world = object_->node->worldTransform;
    const Vector3 lo = object_->meshRef->minimum;
    const Vector3 size = object_->meshRef->maximum - lo;
    const Vector3 origin = world * lo;
    const Vector3 ex = world.getAxisX() * size.x;
    const Vector3 ey = world.getAxisY() * size.y;
    const Vector3 ez = world.getAxisZ() * size.z;
    // Bit 0 of the corner number selects the far x side, bit 1 the far y side and bit 2 the far z
    // side: corner 5 is origin + ex + ez. The face table in collidePair depends on this numbering.
    for (int i = 0; i < 8; ++i)
        corners[i] = origin + ((i & 1) ? ex : Vector3()) + ((i & 2) ? ey : Vector3()) + ((i & 4) ? ez : Vector3());
    for (CollisionPair* p = object_->pairs; p; p = p->nextOf(object_))
        collidePair(*p);
}

void ItemPhysicsBody::collidePair(CollisionPair& pair)
{
    CollisionObject* other = pair.partnerOf(object_);
    if (!other->node || !other->meshRef || !object_->node)
        return;
    using O = CollisionObject;
    itemphysicsbodycontacts::Region region;
    // The region is the overlap of both bounds, widened by 2 units on each side. The x and y keys
    // carry an extra low bit that the shift removes; z is stored plainly. Bounds up to 4 units
    // apart still give a region: a maximum of 100 against a minimum of 103 leaves 101 to 102.
    region.lo.set(static_cast<float>(std::max(object_->ends[O::XMin].key, other->ends[O::XMin].key) >> 1) - 2.0f,
                  static_cast<float>(std::max(object_->ends[O::YMin].key, other->ends[O::YMin].key) >> 1) - 2.0f,
                  static_cast<float>(std::max(object_->zMin, other->zMin)) - 2.0f);
    region.hi.set(static_cast<float>(std::min(object_->ends[O::XMax].key, other->ends[O::XMax].key) >> 1) + 2.0f,
                  static_cast<float>(std::min(object_->ends[O::YMax].key, other->ends[O::YMax].key) >> 1) + 2.0f,
                  static_cast<float>(std::min(object_->zMax, other->zMax)) + 2.0f);
    if (region.lo.x > region.hi.x || region.lo.y > region.hi.y || region.lo.z > region.hi.z)
        return;

    // Corner numbers of the six box sides, wound so that makeFace gives normals pointing out of
    // the box.
    static constexpr int boxFaces[6][4] = {{0, 1, 3, 2}, {0, 4, 5, 1}, {0, 2, 6, 4},
                                           {1, 5, 7, 3}, {2, 3, 7, 6}, {4, 6, 7, 5}};
    std::vector<Vector3> ownVertices;
    for (const Vector3& c : corners)
        if (region.holds(c))
            ownVertices.push_back(c);
    std::vector<itemphysicsbodycontacts::Face> faces;
    for (const auto& f : boxFaces) {
        std::vector<Vector3> c = {corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
        if (region.reaches(c))
            faces.push_back(itemphysicsbodycontacts::makeFace(std::move(c), true));
    }
    const MeshBuffer& mesh = *other->meshRef;
    const Matrix34& otherWorld = other->node->worldTransform;
    std::vector<Vector3> otherVertices;
    for (int i = 0; i < mesh.positionCount(); ++i) {
        const Vector3 v = otherWorld * mesh.position(i);
        if (region.holds(v))
            otherVertices.push_back(v);
    }
    const auto addTriangle = [&](int t) {
        const WorldTriangle w = worldTriangle(mesh, t, otherWorld);
        // A triangle without area has no normal to push along, so it is dropped together with the
        // passable ones.
        if ((w.flags & itemphysicsbodycontacts::TrianglePassable) || w.normal.lengthSquared() == 0.0f)
            return;
        std::vector<Vector3> c = {w.k[0], w.k[1], w.k[2]};
        if (region.reaches(c))
            faces.push_back(itemphysicsbodycontacts::makeFace(std::move(c), false));
    };
    // As the pair's b side the body tests the whole partner mesh. Otherwise the pair's candidate
    // triangles are enough, filtered by mesh because the list may name others.
    if (pair.b == object_) {
        for (int t = 0; t < mesh.triangleCount(); ++t)
            addTriangle(t);
    } else {
        for (const CandidateTriangle& c : pair.contact.candidates)
            if (c.mesh == &mesh)
                addTriangle(c.triangle);
    }

    // Points and normals are compared exactly, so only true repeats are dropped. New contacts go
    // to the front, which makes the last one found the first that restsOnContacts sees.
    const auto add = [&](const Vector3& point, const Vector3& normal) {
        for (const Contact& c : contacts_) {
            const bool same = c.own == object_ && c.other == other && c.normal == normal;
            const bool mirrored = c.own == other && c.other == object_ && c.normal == -normal;
            if ((same || mirrored) && c.point == point)
                return;
        }
        contacts_.insert(contacts_.begin(), Contact{point, normal, object_, other});
    };
    for (const itemphysicsbodycontacts::Face& face : faces) {
        const std::vector<Vector3>& vertices = face.own ? otherVertices : ownVertices;
        for (const Vector3& v : vertices) {
            const float d = (v - face.corners[0]).dot(face.normal);
            // A vertex counts on either side of the face when nearer than 2 units: 1.5 above or
            // below is a contact, exactly 2 is not.
            if (d <= -2.0f || d >= 2.0f)
                continue;
            bool inside = true;
            for (std::size_t i = 0; i < face.corners.size() && inside; ++i)
                inside = (v - face.corners[i]).dot(face.edgeNormals[i]) <= 0.0f;
            // Contact normals point toward the body, so the outward normal of the body's own face
            // is reversed while the partner's is used as it is.
            if (inside)
                add(v, face.own ? -face.normal : face.normal);
        }
    }
    // Edge against edge: the distinct edges of the faces of each side reaching into the region.
    struct Edge {
        Vector3 a, b, faceNormal;
    };
    std::vector<Edge> ownEdges;
    std::vector<Edge> otherEdges;
    for (const itemphysicsbodycontacts::Face& face : faces) {
        auto& edges = face.own ? ownEdges : otherEdges;
        for (std::size_t i = 0; i < face.corners.size(); ++i) {
            const Vector3& a = face.corners[i];
            const Vector3& b = face.corners[(i + 1) % face.corners.size()];
            if (!region.reaches({a, b}))
                continue;
            // Neighbouring faces run along a shared edge in opposite directions, so both orders
            // are compared. A whole box gives 24 face edges but keeps 12, each with the normal of
            // the first face that had it.
            const bool known = std::any_of(edges.begin(), edges.end(), [&](const Edge& e) {
                return (e.a == a && e.b == b) || (e.a == b && e.b == a);
            });
            if (!known)
                edges.push_back({a, b, face.normal});
        }
    }
    for (const Edge& mine : ownEdges) {
        for (const Edge& theirs : otherEdges) {
            Vector3 n = (mine.b - mine.a).cross(theirs.b - theirs.a);
            // Parallel edges have no common perpendicular and give no contact here.
            if (n.lengthSquared() == 0.0f)
                continue;
            Vector3 c, d;
            closestPointsBetweenSegments(mine.a, mine.b, theirs.a, theirs.b, c, d, true);
            // Squared distance: the edges must pass within half a unit of each other.
            if ((c - d).lengthSquared() >= 0.25f)
                continue;
            n.normalize();
            // From the partner toward the body: against the body's face, or along the partner's.
            const float facing = n.dot(mine.faceNormal);
            // With the body's edge along +x on its bottom face (0,0,-1) and the partner's along
            // -y, the cross product is (0,0,-1) and facing is 1, so the normal turns to (0,0,1).
            if (facing > 0.0f || (facing == 0.0f && n.dot(theirs.faceNormal) < 0.0f))
                n = -n;
            add(c, n);
        }
    }
}

bool ItemPhysicsBody::restsOnContacts() const
{
    const Contact* first = nullptr;
    float largest[2] = {0.0f, 0.0f};
    Vector3 planeP, planeQ;
    for (const Contact& c : contacts_) {
        // Only upward normals can hold the body up. Leaving out points level with the centre in x
        // or y also keeps toCentre from being zero before it is normalised.
        if (c.normal.z <= 0.0f || c.point.x == centre.x || c.point.y == centre.y)
            continue;
        if (!first) {
            first = &c;
            // P: vertical, through the contact and the centre; Q: through the centre, normal
            // along the horizontal direction from the contact to the centre.
            const Vector3 toCentre(centre.x - c.point.x, centre.y - c.point.y, 0.0f);
            planeQ = toCentre;
            planeQ.normalize();
            planeP = Vector3(-planeQ.y, planeQ.x, 0.0f);
            continue;
        }
        const Vector3 offset(c.point.x - centre.x, c.point.y - centre.y, 0.0f);
        const float horizontal = offset.length();
        if (horizontal == 0.0f)
            continue;
        const float s = offset.dot(planeP);
        // The angle at the centre, seen from above, between the first contact and this one. asin
        // covers only a quarter turn, so a contact beyond the centre takes the supplement; min
        // guards against a ratio rounded above 1.
        float angle = std::asin(std::min(1.0f, std::fabs(s) / horizontal));
        if (offset.dot(planeQ) > 0.0f)
            angle = itemphysicsbodycontacts::Pi - angle;
        float& side = largest[s > 0.0f ? 0 : 1];
        if (s != 0.0f)
            side = std::max(side, angle);
        // More than half a turn between the widest contacts of both sides means no straight line
        // through the centre has them all on one side. With the first contact at (-10, 0) from the
        // centre, others at (5, 8.66) and (5, -8.66) give 120 degrees each, 240 in all. One side
        // alone cannot exceed Pi, so at least three contacts are needed.
        if (largest[0] + largest[1] > itemphysicsbodycontacts::Pi)
            return true;
    }
    return false;
}
