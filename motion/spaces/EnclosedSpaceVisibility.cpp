// Which enclosed spaces the camera sees this frame, through which portals, and whether a model
// can be seen.

#include "motion/spaces/EnclosedSpaceSystem.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/Type.h"

#include <algorithm>

namespace {

// Full lets a space's models pass without portal tests; seen alone still sends them through the
// views.
constexpr std::uint32_t seenAndFull = SpaceVisibility::flagSeen | SpaceVisibility::flagFull;

// Distances are positive inside the view. A sphere fails only when it lies wholly beyond one
// plane: with radius 2, a centre at -1.5 passes and one at -2.5 fails. Near an edge where planes
// meet, a sphere slightly outside may still pass.
bool sphereInside(const PortalView& view, const Vector3& centre, float radius)
{
    if (view.farPlane.distance(centre) < -radius)
        return false;
    for (const Plane& side : view.sides)
        if (side.distance(centre) < -radius)
            return false;
    return true;
}

} // namespace

void EnclosedSpaceSystem::setRanges(float maximumPortalRange, float farDistance)
{
    maximumPortalRange_ = maximumPortalRange;
    // The minimum keeps the far plane in front of the eye.
    farDistance_ = std::max(farDistance, 1.0f);
}

void EnclosedSpaceSystem::toggleSpaceCulling()
{
    flags_ ^= flagCulling;
    if (flags_ & flagCulling)
        flags_ |= flagPortalTests;
}

void EnclosedSpaceSystem::togglePortalTests()
{
    if (flags_ & flagCulling)
        flags_ ^= flagPortalTests;
}

// The views are rebuilt without touching the portals' flag words: the marks of items standing
// in portals come from placement and stay until those items move.
void EnclosedSpaceSystem::buildPortalViews()
{
    // Spaces of every map get their views, so a map change needs no rebuild. The views point into
    // the planes and portals of their space, which must not be moved or resized while the views
    // are in use.
    for (std::int32_t index : loaded_) {
        EnclosedSpace& space = *spaces_[static_cast<std::size_t>(index)];
        space.visibility.views.clear();
        // Waiting lists hold pointers to views of other spaces, so they must not survive the
        // clearing of the views.
        space.visibility.pending.clear();
        for (SpacePlane& plane : space.planes)
            for (SpacePortal& portal : plane.portals) {
                PortalView view;
                view.space = index;
                view.plane = &plane;
                view.portal = &portal;
                space.visibility.views.push_back(view);
            }
    }
    flags_ |= flagViewsBuilt;
}

void EnclosedSpaceSystem::openView(PortalView& view, bool outward) const
{
    view.visible = true;
    // The normal points back at the eye, so nearer points have a positive distance. With a far
    // distance of 5000, a point 4990 ahead measures 10 and one 5010 ahead measures -10.
    view.farPlane.set(-direction_, eye_ + direction_ * farDistance_);
    const Vector3* c = view.portal->corners;
    // Seen from inside, the portal's corners run the other way round. Swapping the two corners in
    // each plane turns its normal, so that the inner side of the view stays positive.
    if (outward) {
        view.sides[0] = Plane::fromPoints(eye_, c[2], c[1]);
        view.sides[1] = Plane::fromPoints(eye_, c[0], c[3]);
        view.sides[2] = Plane::fromPoints(eye_, c[3], c[2]);
        view.sides[3] = Plane::fromPoints(eye_, c[1], c[0]);
    } else {
        view.sides[0] = Plane::fromPoints(eye_, c[1], c[2]);
        view.sides[1] = Plane::fromPoints(eye_, c[3], c[0]);
        view.sides[2] = Plane::fromPoints(eye_, c[2], c[3]);
        view.sides[3] = Plane::fromPoints(eye_, c[0], c[1]);
    }
}

bool EnclosedSpaceSystem::seen(std::int32_t index) const
{
    const EnclosedSpace* other = space(index);
    return other && (other->visibility.flags & SpaceVisibility::flagSeen);
}

void EnclosedSpaceSystem::updateForViewer(WorldView& view)
{
    // The camera is rebuilt before its direction and eye are read.
    view.rebuildCamera();
    Vector3 direction = view.forward();
    // updateForCamera scales the direction by the far distance, so its length must be 1.
    direction.normalize();
    updateForCamera(&view, view.eye(), direction);
}

void EnclosedSpaceSystem::updateForCamera(const void* viewer, const Vector3& eye, const Vector3& direction)
{
    if (!(flags_ & flagViewsBuilt) || viewer != viewer_)
        buildPortalViews();
    viewer_ = viewer;
    eye_ = eye;
    direction_ = direction;
    cameraSpace_ = -1;
    flags_ &= ~(flagCameraInside | flagCameraClosed);
    // In other modes the spaces keep the marks and views of the last update, although the camera
    // already counts as being in no space.
    if (gameMode_ && *gameMode_ != 1 && *gameMode_ != 3)
        return;

    // The reset covers all loaded spaces, so those of a map just left lose their marks too.
    for (std::int32_t index : loaded_) {
        SpaceVisibility& visibility = spaces_[static_cast<std::size_t>(index)]->visibility;
        visibility.flags &= ~0x07u;
        visibility.pending.clear();
    }

    // This pass must finish before the next one, which needs the camera's space and the full marks
    // of spaces further down the list. When several spaces hold the eye, the last one becomes
    // cameraSpace_.
    for (std::int32_t index : mapSpaces_) {
        EnclosedSpace* candidate = space(index);
        if (!candidate)
            continue;
        EnclosedSpace* linked = space(candidate->linkedSpace);
        bool inside = true;
        for (const SpacePlane& plane : candidate->planes)
            if (plane.plane.distance(eye_) < 0.0f) {
                inside = false;
                break;
            }
        if (inside) {
            cameraSpace_ = index;
            flags_ |= flagCameraInside;
            if (candidate->flags & EnclosedSpace::flagClosed)
                flags_ |= flagCameraClosed;
            candidate->visibility.flags |= seenAndFull;
            if (linked)
                linked->visibility.flags |= seenAndFull;
        } else if (candidate->linkedSpace != -1) {
            // A space that names a linked space is fully seen even with the eye outside it, so it
            // never needs its own portals opened.
            candidate->visibility.flags |= seenAndFull;
        }
    }

    for (std::int32_t index : mapSpaces_) {
        EnclosedSpace* current = space(index);
        if (!current)
            continue;
        SpaceVisibility& visibility = current->visibility;
        if (const EnclosedSpace* linked = space(current->linkedSpace);
            linked && (linked->visibility.flags & SpaceVisibility::flagFull))
            visibility.flags |= seenAndFull;
        // From within a closed space the portals are the only way out for sight, so its views open
        // outward. A portal with an item standing in it stays shut.
        if (index == cameraSpace_ && (current->flags & EnclosedSpace::flagClosed)) {
            for (PortalView& view : visibility.views) {
                view.visible = false;
                if (!(view.portal->flags & SpacePortal::flagItemStands))
                    openView(view, true);
            }
        } else if (!(visibility.flags & SpaceVisibility::flagSeen)) {
            for (PortalView& view : visibility.views) {
                view.visible = false;
                const std::int32_t leadsTo = view.portal->leadsTo;
                // Negative when the eye is outside the plane, so -x is how far outside it stands.
                const float x = view.plane->plane.distance(eye_);
                float range = view.portal->range != 0.0f ? view.portal->range : maximumPortalRange_;
                bool tested;
                if (cameraSpace_ != -1 && cameraSpace_ == leadsTo) {
                    range = farDistance_;
                    tested = true;
                } else {
                    // The far distance replaces the portal's own range when the space behind is
                    // already seen or comes later in the order.
                    if (leadsTo != -1 && (seen(leadsTo) || index < leadsTo))
                        range = farDistance_;
                    // A portal can be decided at once when it leads to no space, when the space
                    // behind is seen, or when the camera is in no space. Otherwise the answer
                    // depends on whether the space behind becomes seen.
                    tested = leadsTo == -1 || seen(leadsTo) || cameraSpace_ == -1;
                }
                if (tested) {
                    // With range 0 and a maximum of 1000, an eye 300 outside opens the portal and
                    // one 1200 outside does not, unless the far distance applies. An eye on the
                    // plane or inside it never opens it.
                    if (-x > 0.0f && -x < range && !(view.portal->flags & SpacePortal::flagItemStands)) {
                        openView(view, false);
                        visibility.flags |= SpaceVisibility::flagSeen;
                    }
                } else if (index < leadsTo) {
                    if (EnclosedSpace* waitedOn = space(leadsTo)) {
                        // The pointer stays valid because views are rebuilt only at the start of
                        // an update.
                        waitedOn->visibility.pending.push_back(&view);
                        waitedOn->visibility.flags |= SpaceVisibility::flagPending;
                    }
                }
            }
        }
        // Views waiting on this space open once it is seen, however it came to be seen.
        if (visibility.flags & SpaceVisibility::flagSeen)
            resolvePendingPortals(*current);
    }
}

void EnclosedSpaceSystem::resolvePendingPortals(EnclosedSpace& waitedOn)
{
    SpaceVisibility& visibility = waitedOn.visibility;
    // With portal tests off, waiting views stay shut and are discarded by the next update.
    if (!(flags_ & flagPortalTests) || !(visibility.flags & SpaceVisibility::flagPending))
        return;
    visibility.flags &= ~SpaceVisibility::flagPending;
    // Newest first; the views belong to spaces of lower index, so the recursion ends.
    for (auto it = visibility.pending.rbegin(); it != visibility.pending.rend(); ++it) {
        PortalView& view = **it;
        EnclosedSpace* owner = space(view.space);
        if (!owner)
            continue;
        // Becoming seen here can free views waiting on the owner in turn: if 2 waits on 4 and 4
        // waits on 7, seeing 7 opens both.
        owner->visibility.flags |= SpaceVisibility::flagSeen;
        openView(view, false);
        if (owner->visibility.flags & SpaceVisibility::flagPending)
            resolvePendingPortals(*owner);
    }
    visibility.pending.clear();
}

bool EnclosedSpaceSystem::isModelVisible(Element& element)
{
    if (!(flags_ & flagCulling))
        return true;
    if (element.item)
        if (const Type* type = Type::get(element.item->type()); type && (type->flags & Type::flagNeverCulled))
            return true;
    // An element in no space is outdoors, and isSeenThroughPortals hides it only while the camera
    // is in a closed space.
    const EnclosedSpace* own = space(element.spaceIndex);
    if (!own)
        return isSeenThroughPortals(element);
    if (own->visibility.flags & SpaceVisibility::flagFull)
        return true;
    // A straddling element may show outside its own space, so it is tested even when that space is
    // not seen.
    if ((element.flags & Element::FlagStraddle) || (own->visibility.flags & SpaceVisibility::flagSeen))
        return isSeenThroughPortals(element);
    return false;
}

bool EnclosedSpaceSystem::isSeenThroughPortals(Element& element)
{
    const bool straddles = element.flags & Element::FlagStraddle;
    const EnclosedSpace* own = space(element.spaceIndex);
    // Elements wholly in a space are judged by that space's views, as are straddling ones in the
    // camera's space. Other straddling elements are treated below like outdoor ones.
    if (own && (!straddles || element.spaceIndex == cameraSpace_)) {
        if (!(flags_ & flagCulling) || (straddles && !(flags_ & flagCameraClosed)) ||
            (own->visibility.flags & SpaceVisibility::flagFull))
            return true;
        if (!(flags_ & flagPortalTests))
            return false;
        return meshSphereInViews(element, own->visibility.views);
    }
    // Unless the camera's space is closed, nothing here hides outdoor elements.
    if (!(flags_ & flagCameraClosed))
        return true;
    const EnclosedSpace* camera = space(cameraSpace_);
    if (!camera || !(flags_ & flagPortalTests))
        return false;
    // These are the views that updateForCamera opened outward, so only what shows through the
    // camera space's open portals passes.
    return meshSphereInViews(element, camera->visibility.views);
}

bool EnclosedSpaceSystem::meshSphereInViews(Element& element, const std::vector<PortalView>& views) const
{
    // The update comes before the walk because the nodes' world transforms are read there.
    element.update();
    bool found = false;
    element.forEachNode([&](const ElementInstance& node) {
        // Returning does not end the walk; after a hit the remaining nodes are merely passed over.
        // Nodes without a mesh have nothing to show and are not tested.
        if (found || !node.mesh())
            return;
        const Vector3 centre = node.worldTransform * node.getLocalCentre();
        for (const PortalView& view : views)
            if (view.visible && sphereInside(view, centre, node.radius)) {
                found = true;
                return;
            }
    });
    return found;
}
