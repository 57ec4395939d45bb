/*
 * Keeps a camera, its projection and its clip planes, and uses them to draw frames through a
 * rasterizer. Setters for position and angles mostly just mark the camera dirty, and
 * rebuildCamera() turns them into matrices when a frame or a frustum corner is next needed. Screen
 * size and field of view act at once through rebuildFrustum(), which also hands the view to the
 * rasterizer. Frames are drawn in one of two ways: the live world, or a still scene that shows a
 * captured picture as background and swaps the global light manager until leaveStillScene() puts
 * it back.
 */
#include "scene/WorldView.h"

#include <algorithm>
#include <cmath>

#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "render/FogTable.h"
#include "render/Rasterizer.h"
#include "scene/RasterizerChoice.h"
#include "scene/Element.h"
#include "scene/PolyListManager.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/ScreenCapture.h"
#include "scene/ViewEffect.h"

namespace {

constexpr float degreesToRadians = 0.017453292f;
constexpr float radiansToDegrees = 57.29578f;

// A field of view in degrees kept in 20..160; NaN gives 20.
float clampFieldOfView(float degrees)
{
    // The test is negated because NaN fails every comparison, so it lands here and not in
    // std::min.
    if (!(degrees >= 20.0f))
        return 20.0f;
    return std::min(degrees, 160.0f);
}

// A clip distance of at least 1.0; one that is not a finite number gives 1.0.
float atLeastOne(float distance)
{
    return std::isfinite(distance) && distance >= 1.0f ? distance : 1.0f;
}

// Adds the extent while the value is below 0 and subtracts it while it is above the extent, in
// one step.
float wrapInto(float value, float extent)
{
    if (!std::isfinite(value) || !(extent > 0.0f))
        return value;
    // With an extent of 100, -250 gains ceil(2.5) = 3 extents and becomes 50, and 350 loses
    // ceil(2.5) = 3 and also becomes 50. Both ends are kept as they are, so 200 ends at 100 and
    // not at 0.
    if (value < 0.0f)
        value += extent * std::ceil(-value / extent);
    else if (value > extent)
        value -= extent * std::ceil((value - extent) / extent);
    return value;
}

} // namespace

WorldView::WorldView()
{
    target_ = eye_ + forward_;
    rebuildCamera();
    // Each overlay gets a depth of its own, 0.125 less than the one before: 5.0, 4.875, 4.75 and
    // so on.
    for (int i = 0; i < OverlayCount; ++i)
        overlays_[std::size_t(i)].setDepth(5.0f - float(i) * 0.125f);
}

WorldView::~WorldView()
{
    // The order matters. Leaving the still scene puts the global light manager back and turns the
    // fog on through the rasterizer, so it has to come before release() deletes the rasterizer.
    Element::forgetBillboardView(this);
    if (stillScene_)
        leaveStillScene();
    releaseStillBackground();
    release();
    // The elements are borrowed: they only leave the lists.
    for (DList* list : {&drawList_, &stillList_}) {
        // The head is read afresh on each pass because the node just removed can no longer lead to
        // the next. Clearing the flag and list pointer lets the element be added to a list again.
        while (DList* node = list->head()) {
            list->remove(node);
            static_cast<Element*>(node)->flags &= ~Element::FlagInDrawList;
            static_cast<Element*>(node)->drawList = nullptr;
        }
    }
}

// Returns whether a rasterizer exists. If one is already open, a further call only changes the
// screen size. The unnamed parameters are ignored.
bool WorldView::create(int rasterizer, int, int, int width, int height, Canvas*, int, int, int, int depth)
{
    setScreenSize(width, height, depth);
    if (!rasterizer_) {
        rasterizer_ = createSceneRasterizer(rasterizer, width, height, depth);
        if (rasterizer_) {
            // The opened screen may differ from the requested one, so the projection is brought up
            // to date before the view is handed over.
            takeOpenedSize();
            syncRasterView();
            rasterizer_->setView(&rasterView_);
            rasterizer_->setFarClipDistance(farClip_);
            rasterizer_->setMiddleClipDistance(middleClip_);
            rasterizer_->setNearClipDistance(nearClip_);
        }
    }
    return rasterizer_ != nullptr;
}

void WorldView::release()
{
    delete rasterizer_;
    rasterizer_ = nullptr;
}

// Without a rasterizer the requested size is taken as it stands.
void WorldView::setScreenSize(int width, int height, int bitsPerPixel)
{
    if (rasterizer_) {
        rasterizer_->setDisplayMode(width, height, bitsPerPixel);
        // A back end that cannot show the size opens another one and reports it.
        if (rasterizer_->screenWidth() > 0 && rasterizer_->screenHeight() > 0) {
            width = rasterizer_->screenWidth();
            height = rasterizer_->screenHeight();
        }
    }
    applyScreenSize(width, height);
}

// Keeps the horizontal field of view and derives the vertical one from the shape of the screen. At
// 640 x 480 and 90 degrees, centreX_ is 320 and tan(45) is 1, so both focal lengths are 320 and
// fovY_ becomes 2 * atan(240 / 320), about 73.7 degrees.
void WorldView::applyScreenSize(int width, int height)
{
    width_ = width;
    height_ = height;
    for (ScreenOverlay& overlay : overlays_)
        overlay.setSize(float(width), float(height));
    centreX_ = static_cast<float>(width / 2);
    centreY_ = static_cast<float>(height / 2);
    fovX_ = clampFieldOfView(fovX_);
    focalX_ = focalY_ = centreX_ / std::tan(fovX_ * degreesToRadians / 2.0f);
    // A screen without width gives a focal length of 0. The old angle is then kept, which avoids
    // the division.
    fovY_ = focalX_ > 0.0f ? 2.0f * std::atan(centreY_ / focalX_) * radiansToDegrees : fovY_;
    rebuildFrustum();
    if (width == 640 && height == 480) {
        scaleX_ = scaleY_ = 1.0f;
    } else {
        // The factors are 1/640 and 1/480, so 1280 x 960 gives a scale of 2 on both axes.
        scaleX_ = static_cast<float>(width) * 0.0015625f;
        scaleY_ = static_cast<float>(height) * 0.0020833334f;
    }
}

void WorldView::takeOpenedSize()
{
    const int width = rasterizer_->screenWidth(), height = rasterizer_->screenHeight();
    if (width <= 0 || height <= 0 || (width == width_ && height == height_))
        return;
    logMessage("The view takes the screen the back end opened: %d x %d\n", width, height);
    // Calls applyScreenSize() and not setScreenSize(), which would ask the rasterizer for another
    // mode change.
    applyScreenSize(width, height);
}

void WorldView::setFieldOfView(float degrees)
{
    fovX_ = clampFieldOfView(degrees);
    focalX_ = focalY_ = centreX_ / std::tan(fovX_ * degreesToRadians / 2.0f);
    fovY_ = focalX_ > 0.0f ? 2.0f * std::atan(centreY_ / focalX_) * radiansToDegrees : fovY_;
    rebuildFrustum();
}

// Both angles are given here, so the two focal lengths may differ, whereas the one-angle form
// keeps them equal.
void WorldView::setFieldOfView(float degreesX, float degreesY)
{
    fovX_ = clampFieldOfView(degreesX);
    fovY_ = clampFieldOfView(degreesY);
    focalX_ = centreX_ / std::tan(fovX_ * degreesToRadians / 2.0f);
    focalY_ = centreY_ / std::tan(fovY_ * degreesToRadians / 2.0f);
    rebuildFrustum();
}

// Builds the planes in camera space, where y points ahead, x right and z up. Normals point
// inwards, so a point is inside where normal · point + distance is not negative. At 90 degrees
// across, slopeX_ is 1 and the left plane keeps x >= -y: at y = 100, x may go down to -100.
void WorldView::rebuildFrustum()
{
    // Before the screen has a size the slopes stay 0 and the frustum is a ray.
    slopeX_ = centreX_ > 0.0f ? focalX_ / centreX_ : 0.0f;
    slopeZ_ = centreY_ > 0.0f ? focalY_ / centreY_ : 0.0f;
    auto side = [](Vector3 normal) {
        normal.normalize();
        return Plane(normal, 0.0f);
    };
    frustum_[Left] = side(Vector3(slopeX_, 1.0f, 0.0f));
    frustum_[Right] = side(Vector3(-slopeX_, 1.0f, 0.0f));
    frustum_[Top] = side(Vector3(0.0f, 1.0f, -slopeZ_));
    frustum_[Bottom] = side(Vector3(0.0f, 1.0f, slopeZ_));
    frustum_[Near] = Plane(Vector3(0.0f, 1.0f, 0.0f), -nearClip_);
    frustum_[Far] = Plane(Vector3(0.0f, -1.0f, 0.0f), farClip_);
    frustum_[Middle] = Plane(Vector3(0.0f, -1.0f, 0.0f), middleClip_);
    farCornersValid_ = false;
    // Has to run before setView(), or the rasterizer would be given the old planes.
    syncRasterView();
    // The rasterizer copies the planes when it is given the view.
    if (rasterizer_)
        rasterizer_->setView(&rasterView_);
}

void WorldView::syncRasterView()
{
    rasterView_.focalX = focalX_;
    rasterView_.focalY = focalY_;
    rasterView_.centreX = centreX_;
    rasterView_.centreY = centreY_;
    rasterView_.worldToCamera = worldToCamera_;
    for (int i = 0; i < PlaneCount; ++i)
        rasterView_.planes[i] = frustum_[i];
    rasterView_.farClip = farClip_;
}

// The far corners stay valid here, since they depend on the far distance and the slopes but not on
// the near distance.
void WorldView::setNearClipDistance(float distance)
{
    nearClip_ = atLeastOne(distance);
    frustum_[Near] = Plane(Vector3(0.0f, 1.0f, 0.0f), -nearClip_);
    syncRasterView();
    if (rasterizer_)
        rasterizer_->setNearClipDistance(nearClip_);
}

void WorldView::setFarClipDistance(float distance)
{
    farClip_ = atLeastOne(distance);
    frustum_[Far] = Plane(Vector3(0.0f, -1.0f, 0.0f), farClip_);
    farCornersValid_ = false;
    syncRasterView();
    if (rasterizer_)
        rasterizer_->setFarClipDistance(farClip_);
}

void WorldView::setMiddleClipDistance(float distance)
{
    middleClip_ = atLeastOne(distance);
    frustum_[Middle] = Plane(Vector3(0.0f, -1.0f, 0.0f), middleClip_);
    syncRasterView();
    if (rasterizer_)
        rasterizer_->setMiddleClipDistance(middleClip_);
}

// The far corners are stored in world space, so a camera move makes them stale as well as the
// matrices.
void WorldView::markCameraDirty()
{
    cameraDirty_ = true;
    farCornersValid_ = false;
}

// Uses forward_ as last computed by rebuildCamera(). With the target at the origin, forward_ (0,
// 1, 0) and a distance of 300, the eye lands at (0, -300, 0).
void WorldView::placeEyeBehindTarget()
{
    eye_ = target_ - forward_ * static_cast<float>(cameraDistance_);
}

void WorldView::setCameraTarget(const Vector3& point)
{
    setCameraTarget(point.x, point.y, point.z);
}

void WorldView::setCameraTarget(float x, float y, float z)
{
    // A coordinate that is not a finite number leaves that coordinate where it was.
    x = std::isfinite(x) ? x : target_.x;
    y = std::isfinite(y) ? y : target_.y;
    z = std::isfinite(z) ? z : target_.z;
    target_.x = x;
    target_.y = y;
    target_.z = z;
    if (ground_) {
        float height = 0.0f;
        // A z below -1024 asks for the ground height at that spot, looked up at x and y rounded to
        // whole numbers. If no height is found, z stays as given.
        if (z < -1024.0f &&
            ground_->groundHeight(truncateToInt32(std::nearbyint(x)), truncateToInt32(std::nearbyint(y)), height))
            target_.z = height;
        float width = 0.0f;
        float depth = 0.0f;
        if (ground_->wrapExtent(width, depth)) {
            target_.x = wrapInto(target_.x, width);
            target_.y = wrapInto(target_.y, depth);
        }
    }
    // In modes 1 and 2 the eye follows the target. In other modes the target is only stored and
    // the eye stays put.
    if (cameraMode_ == 1 || cameraMode_ == 2) {
        placeEyeBehindTarget();
        markCameraDirty();
    }
}

// In mode 2 the eye moves at once. In mode 1 the new distance first shows when the target is next
// set.
void WorldView::setCameraDistance(int distance)
{
    cameraDistance_ = distance;
    if (cameraMode_ == 2)
        placeEyeBehindTarget();
    markCameraDirty();
}

// In mode 2 this position does not last: rebuildCamera() places the eye behind the target again.
void WorldView::setEyePosition(const Vector3& position)
{
    eye_ = position;
    markCameraDirty();
}

void WorldView::moveEye(const Vector3& delta)
{
    setEyePosition(eye_ + delta);
}

// Rebuilds the whole orientation from the three stored angles, so changing one angle keeps the
// other two.
void WorldView::orientFromAngles()
{
    orientation_.setEuler(pitch_, roll_, yaw_);
    markCameraDirty();
}

void WorldView::setOrientation(const Quaternion& orientation)
{
    orientation_ = orientation;
    // Reads the angles back so that a later setYaw(), setPitch() or setRoll() starts from this
    // orientation and not from old angles.
    orientation_.getEuler(yaw_, pitch_, roll_);
    markCameraDirty();
}

void WorldView::rotate(const Quaternion& turn)
{
    // Quaternion products depend on order, so swapping turn and orientation_ would give a
    // different rotation.
    Quaternion turned = turn;
    turned.multiplyBy(orientation_);
    setOrientation(turned);
}

void WorldView::setYaw(float radians)
{
    yaw_ = radians;
    orientFromAngles();
}

void WorldView::setPitch(float radians)
{
    pitch_ = radians;
    orientFromAngles();
}

void WorldView::setRoll(float radians)
{
    roll_ = radians;
    orientFromAngles();
}

void WorldView::rebuildCamera()
{
    if (!cameraDirty_)
        return;
    // The inverse of a pure rotation is its transpose, so no general matrix inversion is needed.
    orientation_.getTransposedMatrix(worldToCamera_);
    orientation_.getMatrix(cameraToWorld_);
    forward_ = cameraToWorld_ * Vector3(0.0f, 1.0f, 0.0f);
    // Has to come after forward_ is refreshed and before the translations below, which both use
    // the eye position.
    if (cameraMode_ == 2)
        placeEyeBehindTarget();
    // The eye is turned into camera axes first, so that the matrix maps the eye to the origin.
    // With no rotation and the eye at (0, -300, 0) the translation is (0, 300, 0), which puts the
    // world origin 300 ahead.
    worldToCamera_.setTranslation(worldToCamera_ * (-eye_));
    cameraToWorld_.setTranslation(eye_);
    cameraDirty_ = false;
    syncRasterView();
}

void WorldView::computeFarCorners()
{
    rebuildCamera();
    // Half the width of the view at the far plane. With a far distance of 1000, 90 degrees across
    // and a 640 x 480 screen, the slopes are 1 and 1.333, so c is 1000 and d is 750. A slope of 0
    // puts the corners on the view axis.
    const float c = slopeX_ > 0.0f ? farClip_ / slopeX_ : 0.0f;
    const float d = slopeZ_ > 0.0f ? farClip_ / slopeZ_ : 0.0f;
    farCorners_[0] = cameraToWorld_ * Vector3(-c, farClip_, d);
    farCorners_[1] = cameraToWorld_ * Vector3(c, farClip_, d);
    farCorners_[2] = cameraToWorld_ * Vector3(c, farClip_, -d);
    farCorners_[3] = cameraToWorld_ * Vector3(-c, farClip_, -d);
    farCornersValid_ = true;
}

// Indices 0 to 3 run top left, top right, bottom right, bottom left, in world space. Any other
// index gives the eye, the tip of the view pyramid.
Vector3 WorldView::getFrustumCorner(int index)
{
    if (!farCornersValid_ || cameraDirty_)
        computeFarCorners();
    if (index >= 0 && index < 4)
        return farCorners_[index];
    return eye_;
}

void WorldView::clearScreen()
{
    if (rasterizer_)
        rasterizer_->clear(255, 0xFFFF);
}

void WorldView::renderFrame()
{
    // Done before the rasterizer check, so the matrices and corners are current even when nothing
    // can be drawn.
    rebuildCamera();
    if (!farCornersValid_)
        computeFarCorners();
    if (!rasterizer_)
        return;
    rasterizer_->beginScene();
    if (!stillScene_) {
        if (beforeWorld_)
            beforeWorld_();
        drawWorld();
        runEffects();
        if (polyListManager) {
            polyListManager->drawPolyLists(*rasterizer_, 0);
            polyListManager->drawPolyLists(*rasterizer_, 1);
        }
        if (debugDrawing_)
            debugDrawing_(*rasterizer_);
        drawOverlays();
    } else {
        rasterizer_->flush(15);
        // The background must leave no depth values behind, or it could hide the elements drawn
        // over it. The flush before depth writing returns draws what is queued while it is still
        // off.
        rasterizer_->setDepthWrite(false);
        // The frozen world picture first.
        if (polyListManager)
            polyListManager->drawPolyLists(*rasterizer_, 0);
        rasterizer_->flush(13);
        if (beforeStill_)
            beforeStill_();
        rasterizer_->setDepthWrite(true);
        rasterizer_->setMaterialOverride(true);
        drawWorld();
        // Flushes before the override ends, so that queued geometry is still drawn with it.
        rasterizer_->flush(13);
        rasterizer_->setMaterialOverride(false);
        if (polyListManager)
            polyListManager->drawPolyLists(*rasterizer_, 1);
    }
    rasterizer_->flush(15);
    rasterizer_->endScene();
}

void WorldView::presentFrame()
{
    if (rasterizer_)
        rasterizer_->showFrame();
}

void WorldView::checkLostDevice()
{
}

// One flag serves both the draw list and the still list, so an element can be in only one of them
// and a second add is ignored. Among elements drawn first, the latest added comes foremost.
void WorldView::addToDrawList(Element* element)
{
    if (!element || (element->flags & Element::FlagInDrawList))
        return;
    if (element->flags & Element::FlagDrawnFirst)
        drawList_.addHead(element);
    else
        drawList_.addTail(element);
    element->flags |= Element::FlagInDrawList;
    element->drawList = &drawList_;
}

void WorldView::removeFromDrawList(Element* element)
{
    unlinkFrom(drawList_, element);
}

// The effect must come from new and be added only once, because runEffects() deletes it when it
// finishes.
void WorldView::addEffect(ViewEffect* effect)
{
    if (effect)
        effects_.push_front(effect);
}

// Only unlinks the effect. It is not deleted here, so the caller has to see to that.
void WorldView::removeEffect(ViewEffect* effect)
{
    if (effect)
        effects_.remove(effect);
}

void WorldView::runEffects()
{
    for (auto it = effects_.begin(); it != effects_.end();) {
        ViewEffect* effect = *it;
        effect->update();
        if (rasterizer_)
            effect->draw(*rasterizer_);
        // Checked after drawing, so an effect is still drawn in the frame in which it finishes.
        if (effect->isFinished()) {
            it = effects_.erase(it);
            delete effect;
        } else {
            ++it;
        }
    }
}

void WorldView::unlinkFrom(DList& list, Element* element)
{
    // The flag alone does not say which list holds the element, so the list pointer is compared
    // too. Removing it from the wrong list does nothing.
    if (!element || !(element->flags & Element::FlagInDrawList) || element->drawList != &list)
        return;
    DList* successor = list.remove(element);
    // A walk over the elements may be under way. It is told what left and what followed, so that
    // it need not step on from an unlinked node.
    if (Element::DrawWalk* walk = Element::drawWalk())
        walk->left(element, successor);
    element->flags &= ~Element::FlagInDrawList;
    element->drawList = nullptr;
}

void WorldView::addToStillScene(Element* element)
{
    if (!element || (element->flags & Element::FlagInDrawList))
        return;
    stillList_.addHead(element);
    element->flags |= Element::FlagInDrawList;
    element->drawList = &stillList_;
}

void WorldView::removeFromStillScene(Element* element)
{
    unlinkFrom(stillList_, element);
}

// Draws one more world frame to capture as the background, then installs a light manager with a
// single light. Calling it again while in the still scene does nothing.
void WorldView::enterStillScene()
{
    if (stillScene_)
        return;
    rebuildCamera();
    if (!farCornersValid_)
        computeFarCorners();
    if (rasterizer_) {
        rasterizer_->beginScene();
        rasterizer_->clear(255, 0xFFFF);
        // The captured background shows the sky, as a normal frame does.
        if (beforeWorld_)
            beforeWorld_();
        drawWorld();
        drawOverlays();
        // Queued drawing has to reach the screen before the capture. The fog goes off only
        // afterwards, so the picture is taken before that change.
        rasterizer_->flush(3);
        captureStillBackground();
        if (FogTable* fog = rasterizer_->fogTable())
            fog->disableFog();
        rasterizer_->endScene();
    }
    // Must be saved before the new LightManager is made, since that replaces the global pointer.
    savedLights_ = ::lightManager;
    const int flat = savedLights_ ? savedLights_->flatOverride : 0;
    // By day the book is lit warm; by night it takes the world's light where the player stands.
    float colour[3] = {200.0f, 175.0f, 130.0f};
    if (savedLights_ && stillSceneLitByWorld_ && stillSceneLitByWorld_()) {
        // The eye stands in when no avatar position is available. Otherwise the light is sampled
        // 100 units above the avatar.
        Vector3 point = eye_;
        if (avatarPosition_ && avatarPosition_(point))
            point.z += 100.0f;
        float highlight[3];
        savedLights_->computeLightAt(point, 30.0f, colour, highlight);
    }
    stillLights_ = new LightManager; // becomes the current manager
    stillLights_->resetOptions();
    stillLights_->waterShading = 0;
    stillLights_->flickerEnabled = 1;
    stillLights_->flickerRange = 10000000;
    stillLights_->flatOverride = flat;
    for (std::int32_t& c : stillLights_->ambientColour)
        c = 74;
    LightSource::Params params;
    params.red = static_cast<int>(colour[0]);
    params.green = static_cast<int>(colour[1]);
    params.blue = static_cast<int>(colour[2]);
    logMessage("view: still scene lit %d %d %d\n", params.red, params.green, params.blue);
    params.position = Vector3(-500.0f, 0.0f, 500.0f);
    params.falloff = 3.0f;
    params.radius = 3000.0f;
    stillLight_ = std::make_unique<LightSource>(params);
    // The manager gets a plain pointer while stillLight_ keeps ownership, so the light has to
    // outlive its entry there.
    stillLights_->addFreeLight(stillLight_.get(), true);
    stillScene_ = true;
}

// Gives the world's own manager even while the still scene's manager is the global one.
LightManager* WorldView::worldLights() const
{
    return stillScene_ ? savedLights_ : ::lightManager;
}

void WorldView::leaveStillScene()
{
    if (!stillScene_)
        return;
    stillScene_ = false;
    releaseStillBackground();
    if (rasterizer_)
        if (FogTable* fog = rasterizer_->fogTable())
            fog->enableFog(true);
    // The light leaves the manager before either is destroyed, and the global pointer is then set
    // back so that it does not keep the deleted manager's address.
    stillLights_->removeAll();
    delete stillLights_;
    stillLights_ = nullptr;
    stillLight_.reset();
    ::lightManager = savedLights_;
    savedLights_ = nullptr;
}

void WorldView::drawOverlays()
{
    for (ScreenOverlay& overlay : overlays_)
        overlay.draw(rasterizer_);
}

// Each failed step returns early and leaves the still scene without a background picture.
void WorldView::captureStillBackground()
{
    if (!polyListManager || !rasterizer_)
        return;
    std::vector<std::uint8_t> picture = rasterizer_->captureScreen(true);
    int width = 0, height = 0;
    if (!ScreenCapture::size(picture, width, height))
        return;
    if (width != ScreenCapture::StillWidth || height != ScreenCapture::StillHeight)
        picture = ScreenCapture::reduce(picture);
    auto canvas = std::make_unique<Canvas>();
    if (!canvas->create(ScreenCapture::StillWidth, ScreenCapture::StillHeight, 16, nullptr, 1) ||
        !ScreenCapture::fillCanvas(picture, *canvas))
        return;
    // Stored only once everything has worked. Moving the pointer keeps the canvas at the same
    // address, which is what identifies its poly list from here on.
    stillPicture_ = std::move(picture);
    stillCanvas_ = std::move(canvas);
    polyListManager->getPolyList(stillCanvas_.get(), 0.0f, 0.0f, 0, true);
    polyListManager->sendToBack(stillCanvas_.get());
}

void WorldView::releaseStillBackground()
{
    // The poly list is looked up by the canvas address, so it goes before the canvas. With no
    // canvas this does nothing, so repeated calls are fine.
    if (stillCanvas_ && polyListManager)
        polyListManager->destroyPolyList(stillCanvas_.get());
    stillCanvas_.reset();
    stillPicture_.clear();
}
