// Placing item models into enclosed spaces and recording the portals that portal items stand in.

#include "core/CrashBox.h"
#include "core/Matrix34.h"
#include "core/WorldPoint.h"
#include "motion/collision/CollisionObject.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The two item properties that hold portal links; 0 means the slot is free.
constexpr int portalProperty1 = 8;
constexpr int portalProperty2 = 9;
constexpr int firstObjectType = 512;

// Keeps the text alive after recordPortalLinks returns, so the pointer given to the sink holds
// until the next overlap warning replaces it.
std::string lastOverlapWarning;
EnclosedSpace::MessageSink messageSink = nullptr;

// An item whose type is not found is treated as an ordinary one.
bool linksSpaces(const Item& item)
{
    const Type* type = Type::get(item.type());
    return type && (type->flags & Type::flagLinksSpaces);
}

// The space, plane and portal a link names: space x 65536 + plane x 256 + portal + 1.
struct PortalLink {
    int space;
    int plane;
    int portal;
};

// Portals count from 1 inside a link, so that 0 can mean no link. Space 3, plane 2, portal 1 is
// stored as 3 x 65536 + 2 x 256 + 2 = 197122 and decodes back to 3, 2, 1. The layout has room for
// planes 0 to 255 and portals 0 to 254.
PortalLink decode(std::int32_t link)
{
    return {link / 65536, (link / 256) % 256, (link % 256) - 1};
}

// The box edge along the smallest extent, normalised.
Vector3 shortestEdge(const Vector3 edges[3])
{
    const float x = edges[0].length();
    const float y = edges[1].length();
    const float z = edges[2].length();
    // On equal lengths the earlier edge wins.
    Vector3 edge = (x <= y && x <= z) ? edges[0] : (y < x && y <= z) ? edges[1] : edges[2];
    edge.normalize();
    return edge;
}

} // namespace

void EnclosedSpace::setMessageSink(MessageSink sink) { messageSink = sink; }

bool EnclosedSpace::hasMessageSink() { return messageSink != nullptr; }

// Matches the item's box against the portals of one plane. A match marks the portal, stores a link
// in the item and assigns the element to this space, even if containsModel goes on to reject the
// box.
void EnclosedSpace::recordPortalLinks(int planeNumber, const Vector3& corner, const Vector3 edges[3],
                                      Element& element, Item& item)
{
    SpacePlane& plane = planes[static_cast<std::size_t>(planeNumber)];
    const Vector3 centre = corner + (edges[0] + edges[1] + edges[2]) * 0.5f;
    const Vector3 along = shortestEdge(edges);
    // The thin direction of the box must lie within about 18 degrees of the plane's normal, either
    // way round; an item turned across the opening does not stand in it.
    if (std::fabs(along.dot(plane.plane.normal)) <= 0.95f)
        return;
    for (std::size_t number = 0; number < plane.portals.size(); ++number) {
        SpacePortal& portal = plane.portals[number];
        // A portal already marked as overlapping takes no more links and gives no repeated
        // warning.
        if (portal.flags & SpacePortal::flagOverlap)
            continue;
        const Vector3* c = portal.corners;
        const Vector3 middle = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        const float smaller = std::fmin((c[1] - c[0]).length(), (c[2] - c[1]).length());
        // Removes the offset along the normal, so only the sideways distance from the portal's
        // middle counts. It must stay below half the shorter side: under 32 units for a portal of
        // 64 by 96.
        const Vector3 projected = centre - plane.plane.normal * plane.plane.normal.dot(centre - middle);
        if ((projected - middle).length() >= smaller * 0.5f)
            continue;
        portal.flags |= SpacePortal::flagItemStands;
        const std::int32_t link = index * 65536 + planeNumber * 256 + static_cast<std::int32_t>(number) + 1;
        // The first match takes property 8 and the next property 9. With both in use a further
        // match raises the warning, marks this portal as overlapping and replaces the link in
        // property 9.
        if (item.getProperty(portalProperty1) == 0) {
            item.setProperty(portalProperty1, link);
        } else {
            const std::int32_t first = item.getProperty(portalProperty1);
            const std::int32_t second = item.getProperty(portalProperty2);
            if (second != 0) {
                // A link naming this space gives the plane shown; without one, the plane matched now.
                PortalLink named = decode(first).space == index ? decode(first) : decode(second);
                if (named.space != index)
                    named = {index, planeNumber, static_cast<int>(number)};
                char text[96];
                std::snprintf(text, sizeof text, "Warning: overlapping portals in space %d, plane %d", named.space,
                              named.plane);
                lastOverlapWarning = text;
                if (messageSink)
                    messageSink(lastOverlapWarning.c_str());
                else
                    logMessage("%s", lastOverlapWarning.c_str());
                portal.flags |= SpacePortal::flagOverlap;
            }
            item.setProperty(portalProperty2, link);
        }
        element.spaceIndex = index;
        element.flags |= Element::FlagStraddle;
    }
}

// Tests from cheap to costly: the centre, then a character's cylinder, then the box of each mesh.
// For portal items it also has a side effect, recording links while the boxes are tested.
bool EnclosedSpace::containsModel(Element& element, Item& item)
{
    const bool portalItem = linksSpaces(item);
    // A portal item skips the centre test because it may stand on the boundary with its centre
    // just outside, and its links must still be recorded.
    if (!portalItem) {
        const Vector3 centre = element.getWorldCentre();
        for (const SpacePlane& plane : planes) {
            if (plane.plane.distance(centre) < 0.0f)
                return false;
        }
    }
    if (item.type() < firstObjectType) {
        const CollisionObject* object = CollisionObject::ofModel(&element);
        if (object && (object->flags & CollisionObject::FlagCylinder)) {
            const float r = object->radius;
            // The cylinder is tested as its enclosing upright box, with the model position at the
            // middle of the base. Radius 16 and height 72 give a box of 32 x 32 x 72. It may reach
            // 1 unit through a plane, and the meshes are then not examined.
            const Vector3 corner = object->getModelPosition() - Vector3(r, r, 0);
            const Vector3 e1(2 * r, 0, 0), e2(0, 2 * r, 0), e3(0, 0, object->height);
            for (const SpacePlane& plane : planes) {
                if (boxLeastDistance(plane.plane, corner, e1, e2, e3) < -1.0f)
                    return false;
            }
            return true;
        }
    }
    // The mesh boxes below are built from the nodes' world matrices, which must be current first.
    element.updateTransforms();
    NodeIterator nodes(&element);
    for (bool more = nodes.first(); more; more = nodes.next() != nullptr) {
        const ElementInstance* node = nodes.get();
        const Mesh* mesh = node->mesh();
        // Nodes without mesh data are passed over, so a model that has none at all counts as
        // inside once the earlier tests are passed.
        if (!mesh || !mesh->hasRecord())
            continue;
        const Vector3 lo = mesh->record().boxMinimum;
        const Vector3 extent = mesh->record().boxMaximum - lo;
        Vector3 corner;
        node->worldTransform.transform(lo, corner);
        const Vector3 edges[3] = {node->worldTransform.getAxisX() * extent.x,
                                  node->worldTransform.getAxisY() * extent.y,
                                  node->worldTransform.getAxisZ() * extent.z};
        for (std::size_t number = 0; number < planes.size(); ++number) {
            const Plane& plane = planes[number].plane;
            const float least = boxLeastDistance(plane, corner, edges[0], edges[1], edges[2]);
            // Half of each edge projection leads from the corner to the middle of the box: a
            // corner at -10 with projections 4, 0 and 16 puts the centre at 0.
            const float centre = plane.distance(corner) +
                                 0.5f * (edges[0].dot(plane.normal) + edges[1].dot(plane.normal) +
                                         edges[2].dot(plane.normal));
            // Links are recorded before the box can be rejected, since a box standing in a portal
            // usually crosses the plane and fails the next check.
            if (portalItem && centre > -32.0f && centre < 32.0f)
                recordPortalLinks(static_cast<int>(number), corner, edges, element, item);
            if (least < 0.0f)
                return false;
        }
    }
    return true;
}

// Has to run before links are recorded anew, because recordPortalLinks takes any non-zero property
// for a slot in use. It clears the standing mark but leaves the overlap mark.
void EnclosedSpaceSystem::releasePortalLinks(Item& item)
{
    for (int property : {portalProperty1, portalProperty2}) {
        const std::int32_t link = item.getProperty(property);
        if (link == 0)
            continue;
        const PortalLink named = decode(link);
        EnclosedSpace* linked = space(named.space);
        // A stored link may name a space, plane or portal that does not exist now. Such a link is
        // still erased from the item, only no portal is touched.
        if (linked && named.plane >= 0 && named.plane < static_cast<int>(linked->planes.size())) {
            auto& portals = linked->planes[static_cast<std::size_t>(named.plane)].portals;
            if (named.portal >= 0 && named.portal < static_cast<int>(portals.size()))
                portals[static_cast<std::size_t>(named.portal)].flags &= ~SpacePortal::flagItemStands;
        }
        item.setProperty(property, 0);
    }
}

// Assigns the element to a space. Portal items are compared with the spaces of the map one by one;
// others go through the tree when there is one.
void EnclosedSpaceSystem::placeModel(Element& element, Item& item)
{
    // The world centre and a character's cylinder need only the element's own matrix, and a model
    // without a collision object (a shadow) has nothing reading its nodes here: their transforms
    // are brought up to date by containsModel, or by drawing, when they are read.
    const CollisionObject* object = CollisionObject::ofModel(&element);
    if (object && object->readsNodeTransforms())
        element.updateTransforms();
    // The starting state is no space and straddling, and it stays that way if the game mode ends
    // the placement here or no space is found. The mode test comes before the release, so existing
    // links survive it.
    element.spaceIndex = -1;
    element.flags |= Element::FlagStraddle;
    if (gameMode_ && *gameMode_ != 1 && *gameMode_ != 3)
        return;
    const bool portalItem = linksSpaces(item);
    if (portalItem)
        releasePortalLinks(item);
    // The tree yields a single space, but a portal item can have links in several, so it must
    // visit the whole list.
    if (portalItem || !root_) {
        for (std::int32_t index : mapSpaces_) {
            EnclosedSpace* candidate = spaces_[static_cast<std::size_t>(index)].get();
            if (!candidate || !candidate->containsModel(element, item))
                continue;
            const EnclosedSpace* held = space(element.spaceIndex);
            // The higher priority wins and a tie keeps the space already held. For a portal item
            // spaceIndex may already have been set by recordPortalLinks during the call above.
            if (!held || held->priority < candidate->priority)
                element.spaceIndex = index;
        }
    } else if (EnclosedSpace* found = root_->findSpace(element.getWorldCentre())) {
        // The space around the centre is assigned either way; the straddle flag is cleared only
        // when the whole model fits in it.
        if (found->containsModel(element, item))
            element.flags &= ~Element::FlagStraddle;
        element.spaceIndex = found->index;
    }
    if (portalItem && item.getProperty(portalProperty1) != 0)
        element.flags |= Element::FlagStraddle;
}

// Answers for an item from the bounds of its type alone, without needing an Element. False also
// covers a missing tree, a missing bounds source and a type without bounds.
bool EnclosedSpaceSystem::enclosesCompactItem(const Item& item)
{
    Vector3 centre, minimum, maximum;
    if (!root_ || !typeBounds_ || !typeBounds_(item.type(), centre, minimum, maximum))
        return false;
    const WorldPoint at = item.getWorldPosition();
    const Vector3 position(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    const Matrix34 turn = item.getOrientation().toMatrix();
    // Type bounds are relative to the item, so they are turned first and then moved to its world
    // position.
    const EnclosedSpace* space = root_->findSpace(turn * centre + position);
    if (!space)
        return false;
    const Vector3 extent = maximum - minimum;
    const Vector3 edges[3] = {turn * Vector3(extent.x, 0, 0), turn * Vector3(0, extent.y, 0),
                              turn * Vector3(0, 0, extent.z)};
    // The turned minimum corner and turned edges describe the rotated box exactly, without growing
    // it to an upright one. Unlike a character's cylinder, it gets no 1-unit allowance.
    return space->containsBox(turn * minimum + position, edges[0], edges[1], edges[2]);
}
