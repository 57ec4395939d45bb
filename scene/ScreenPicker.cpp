/*
 * Turns a screen point into a ray in the world and answers what the ray meets, either by a probe
 * through the world or by arithmetic against a horizontal plane. pickWorldPoint and pickTile both
 * run pickRay with an empty mask and then read hitPoint, so a new pick overwrites the results of
 * the last one. The plane tests leave those fields alone. Both routes take their direction from
 * rayDirection, which rebuilds the view's camera first.
 */
#include "scene/ScreenPicker.h"

#include <cmath>

#include "scene/CameraController.h"
#include "scene/CameraWorld.h"
#include "scene/Element.h"
#include "scene/ViewGround.h"
#include "scene/WorldView.h"

Vector3 ScreenPicker::rayDirection(int x, int y) const
{
    WorldView* view = camera_ ? camera_->view() : nullptr;
    if (!view)
        return Vector3(0.0f, 1.0f, 0.0f);
    // The two operands of the subtraction below may be evaluated in either order, so the camera is
    // rebuilt here; otherwise the eye could be read before unprojectPoint does its own rebuild.
    view->rebuildCamera();
    Vector3 direction =
        view->unprojectPoint(static_cast<float>(x), 1.0f, static_cast<float>(y)) - view->eye();
    direction.normalize();
    return direction;
}

Element* ScreenPicker::pickRay(int x, int y, std::uint32_t /*flags*/, std::uint32_t mask)
{
    hitObject = nullptr;
    hitA = hitB = 0;
    WorldView* view = camera_ ? camera_->view() : nullptr;
    CameraWorld* world = camera_ ? camera_->world() : nullptr;
    if (!view || !world) {
        hitPoint = view ? view->target() : Vector3();
        return nullptr;
    }
    const Vector3 direction = rayDirection(x, y);
    const Vector3 from = view->eye();
    const Vector3 to = from + direction * view->farClip();
    std::uint32_t probeMask = mask | 0x8u;
    if (camera_->dungeon)
        probeMask |= 0x100u;
    CameraWorld::Pick hit;
    world->pick(from, to, world->playing() ? 8.0f : 1.0f, probeMask, hit);
    hitPoint = hit.reached;
    hitObject = hit.element;
    hitA = hit.c;
    hitB = hit.d;
    return hitObject;
}

WorldPoint ScreenPicker::pickWorldPoint(int x, int y, Item** item)
{
    Element* hit = pickRay(x, y, 0, 0);
    if (item)
        *item = hit ? hit->item : nullptr;
    if (!hit)
        return WorldPoint(camera_ && camera_->view() ? camera_->view()->target() : Vector3());
    return WorldPoint(hitPoint);
}

void ScreenPicker::pickTile(int x, int y, float* height, int* tileX, int* tileY, int* roundedTileX,
                            int* roundedTileY)
{
    const bool hit = pickRay(x, y, 0, 0) != nullptr;
    const Vector3 point = hit ? hitPoint : camera_ && camera_->view() ? camera_->view()->target() : Vector3();
    if (height)
        *height = point.z;
    // floor keeps negative coordinates in their own tile: x = -64 gives tile -1, where a plain
    // cast would give 0. Adding 0.5 first picks the nearest tile line, so x = 200 (1.56 tiles)
    // gives 1 here and 2 in the rounded form.
    if (tileX)
        *tileX = static_cast<int>(std::floor(point.x / 128.0f));
    if (tileY)
        *tileY = static_cast<int>(std::floor(point.y / 128.0f));
    if (roundedTileX)
        *roundedTileX = static_cast<int>(std::floor(point.x / 128.0f + 0.5f));
    if (roundedTileY)
        *roundedTileY = static_cast<int>(std::floor(point.y / 128.0f + 0.5f));
}

bool ScreenPicker::screenToPlane(int x, int y, float height, Vector3& point) const
{
    WorldView* view = camera_ ? camera_->view() : nullptr;
    if (!view)
        return false;
    const Vector3 direction = rayDirection(x, y);
    if (std::fabs(direction.z) < 1e-6f)
        return false;
    // The direction has unit length, so t is a distance: with the eye at 500, the plane at 100 and
    // direction.z at -0.5, t is 800. A negative t puts the plane behind the eye.
    const float t = (height - view->eye().z) / direction.z;
    if (t < 0.0f)
        return false;
    point = view->eye() + direction * t;
    return true;
}

bool ScreenPicker::screenToGround(int x, int y, Vector3& point) const
{
    WorldView* view = camera_ ? camera_->view() : nullptr;
    if (!view)
        return false;
    float ground = 0.0f;
    const Vector3& under = view->target();
    if (view->ground() && !view->ground()->groundHeight(static_cast<int>(under.x), static_cast<int>(under.y), ground))
        ground = 0.0f;
    return screenToPlane(x, y, ground, point);
}
