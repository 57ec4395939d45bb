/*
 * Keeps debug shapes in a singly linked list that owns its nodes, and draws them through a
 * rasterizer. The add methods all end in push, which drops the shape while the list is disabled.
 * draw walks the list without changing it, so shapes reappear each time until removeByKey or clear
 * frees them. The category mask decides only what is drawn, not what is stored.
 */
#include "shell/debug/DebugDrawList.h"

#include "render/Rasterizer.h"

#include <cmath>

#include "render/RasterView.h"

DebugDrawList* debugDrawList = nullptr;

DebugDrawList::DebugDrawList()
{
    debugDrawList = this;
}

DebugDrawList::~DebugDrawList()
{
    clear();
    // Another list built later may be the published one; it stays.
    if (debugDrawList == this)
        debugDrawList = nullptr;
}

void DebugDrawList::setEnabled(bool enabled)
{
    if (enabled) {
        flags_ |= flagEnabled;
    } else {
        // Enabling again therefore starts with an empty list, while the category mask is kept.
        clear();
        flags_ &= ~flagEnabled;
    }
}

void DebugDrawList::clear() { removeByKey(AnyCategory, AnyId); }

void DebugDrawList::removeByKey(int category, int id)
{
    // Points at the pointer that leads to the current node, so the head is unlinked like any other
    // node. After a removal it stays where it is, because the next node has moved into that place.
    Primitive** link = &head_;
    while (*link) {
        Primitive* p = *link;
        if ((category == AnyCategory || p->category == category) && (id == AnyId || p->id == id)) {
            *link = p->next;
            delete p;
        } else {
            link = &p->next;
        }
    }
}

void DebugDrawList::push(int category, Kind kind, int id, const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    if (!isEnabled())
        return;
    // Added at the front, so draw meets the newest first.
    head_ = new Primitive{category, kind, id, colour, a, b, head_};
}

void DebugDrawList::addPoint(int category, int id, const Vector3& point, std::uint32_t colour)
{
    push(category, Point, id, point, point, colour);
}

void DebugDrawList::addRay(int category, int id, const Vector3& point, const Vector3& direction, std::uint32_t colour)
{
    // Stored as an end point, not a direction: from (1, 2, 3) along (0, 0, 5) b becomes (1, 2, 8).
    push(category, Ray, id, point, Vector3{point.x + direction.x, point.y + direction.y, point.z + direction.z}, colour);
}

void DebugDrawList::addLine(int category, int id, const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    push(category, Line, id, a, b, colour);
}

void DebugDrawList::addBox(int category, int id, const Vector3& corner, const Vector3& otherCorner, std::uint32_t colour)
{
    push(category, Box, id, corner, otherCorner, colour);
}

void DebugDrawList::addScreenPoint(int category, int id, float x, float y, std::uint32_t colour)
{
    // Screen x and y go into the vector's x and y; draw has to rearrange them.
    push(category, ScreenPoint, id, Vector3{x, y, 0.0f}, Vector3{x, y, 0.0f}, colour);
}

void DebugDrawList::addScreenLine(int category, int id, float x1, float y1, float x2, float y2, std::uint32_t colour)
{
    push(category, ScreenLine, id, Vector3{x1, y1, 0.0f}, Vector3{x2, y2, 0.0f}, colour);
}

void DebugDrawList::setCategory(bool on, int category)
{
    // Keeps the shift below within 32 bits; AnyCategory is ignored here too.
    if (category < 0 || category > 31)
        return;
    if (on)
        categoryMask_ |= 1u << category;
    else
        categoryMask_ &= ~(1u << category);
}

bool DebugDrawList::isCategoryOn(int category) const
{
    return isEnabled() && category >= 0 && category <= 31 && (categoryMask_ & (1u << category)) != 0;
}

void DebugDrawList::toggleCategory(int category)
{
    // A disabled list reports each category as off, so toggling then sets the bit however often it
    // is repeated.
    setCategory(!isCategoryOn(category), category);
}

void DebugDrawList::draw(Rasterizer& rasterizer) const
{
    if (!isEnabled())
        return;
    static const RasterView defaultView;
    // Only screen lines use the view; the default one stands in when the rasterizer has none.
    const RasterView& view = rasterizer.view() ? *rasterizer.view() : defaultView;
    for (const Primitive* p = head_; p; p = p->next) {
        // push accepts any category number, so the range is tested again before the shift.
        if (p->category < 0 || p->category > 31 || !(categoryMask_ & (1u << p->category)))
            continue;
        // Colours are filed without alpha; this makes them opaque, 0xFF8000 becoming 0xFFFF8000.
        const std::uint32_t colour = p->colour | 0xFF000000u;
        switch (p->kind) {
        case Point:
            // A point is a line of no length.
            rasterizer.drawLineWorld(p->a, p->a, colour);
            break;
        case Line:
            rasterizer.drawLineWorld(p->a, p->b, colour);
            break;
        case Box: {
            const Vector3& lo = p->a;
            const Vector3& hi = p->b;
            // Bits 1, 2 and 4 of i choose hi for x, y and z: corner 5 is (hi.x, lo.y, hi.z). Going
            // only from a clear bit to a set one draws each edge once. The two corners may come in
            // any order.
            auto corner = [&](int i) { return Vector3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
            // The twelve edges join corners that differ in one coordinate.
            for (int i = 0; i < 8; ++i)
                for (int bit = 1; bit < 8; bit <<= 1)
                    if (!(i & bit))
                        rasterizer.drawLineWorld(corner(i), corner(i | bit), colour);
            break;
        }
        case ScreenPoint:
            // Here screen y travels in the vector's z, with y left at 0.
            rasterizer.emitLine(Vector3{p->a.x, 0.0f, p->a.y}, Vector3{p->a.x, 0.0f, p->a.y}, colour);
            break;
        case ScreenLine:
            rasterizer.drawLineWorld(pointInFrontOfCamera(view, p->a.x, p->a.y),
                                     pointInFrontOfCamera(view, p->b.x, p->b.y), colour);
            break;
        default:
            break;
        }
    }
}

Vector3 DebugDrawList::pointInFrontOfCamera(const RasterView& view, float screenX, float screenY)
{
    // Camera space is (right, depth, up); screen y grows downwards.
    Vector3 ray{(screenX - view.centreX) / view.focalX, 1.0f, -(screenY - view.centreY) / view.focalY};
    // At least 1, because the depth part is 1, so the division below never meets zero.
    const float length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
    // Scaled to a distance along the ray, not a depth: the view's centre gives (0, 20, 0), and a
    // point off centre has less depth.
    ray = ray * (screenLineDistance / length);
    Matrix34 cameraToWorld;
    view.worldToCamera.invertSafe(cameraToWorld);
    return cameraToWorld * ray;
}
