#pragma once
// The one world view: the camera (eye, orientation, target, orbit distance), the projection and
// the view frustum with its clip distances, the camera draw list and the frame steps, drawing
// through the rasterizer it creates (Direct3D 7 for 2, Glide for 3); without a rasterizer the frame
// steps draw nothing. The drawing half (culls, level of detail, submission) is in WorldDrawing.cpp,
// the save record in WorldViewSave.cpp.

#include "core/DList.h"
#include "core/Matrix34.h"
#include "core/Plane.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "render/RasterView.h"
#include "scene/GrabbedFrame.h"
#include "scene/ScreenOverlay.h"
#include "scene/ViewGround.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

class Canvas;
class Element;
class ElementInstance;
class LightManager;
class LightSource;
class Rasterizer;
class ViewEffect;
class WaterSurface;
struct Material;

class WorldView {
public:
    enum FrustumPlane { Left, Right, Top, Bottom, Near, Far, Middle, PlaneCount };

    WorldView();
    virtual ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // Creates the rasterizer numbered as the setting Game Rasterizer for the game window, after
    // taking the screen size.
    virtual bool create(int rasterizer, int x, int y, int width, int height, Canvas* canvas, int centreX,
                        int centreY, int flags, int depth);
    virtual void release();
    // The point the camera looks at; a coordinate that is not a finite number is left as it was.
    // A z below -1024 is replaced by the ground height under (x, y)
    // and, on a wrapping map, x and y are brought into the map; in camera modes 1 and 2 the eye is
    // placed behind the target at the orbit distance.
    virtual void setCameraTarget(const Vector3& point);
    virtual void setCameraTarget(float x, float y, float z);
    // The running game's map, which setCameraTarget reads; null while no game object exists.
    void setGround(const ViewGround* ground) { ground_ = ground; }
    const ViewGround* ground() const { return ground_; }

    // Screen size in pixels: the centre, the focal scales from the horizontal field of view and
    // the frustum follow. With a back end, the size it opened (which may differ from the one asked).
    void setScreenSize(int width, int height, int bitsPerPixel);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    // Both axes from the horizontal angle, or each from its own; degrees, kept in 20..160.
    void setFieldOfView(float degrees);
    void setFieldOfView(float degreesX, float degreesY);
    // Clip distances, each at least 1.0 (1.0 for one that is not a finite number).
    void setNearClipDistance(float distance);
    void setFarClipDistance(float distance);
    void setMiddleClipDistance(float distance);

    // 1 or 2 for the two player cameras (2 orbits the target), 0 without orientation.
    void setCameraMode(int mode) { cameraMode_ = mode; }
    // The orbit distance; in mode 2 the eye moves behind the target at once.
    void setCameraDistance(int distance);
    int getCameraDistance() const { return cameraDistance_; }
    void setEyePosition(const Vector3& position);
    void moveEye(const Vector3& delta);
    // The orientation, and the turn applied before it (orientation := turn x orientation); the
    // angles follow.
    void setOrientation(const Quaternion& orientation);
    void rotate(const Quaternion& turn);
    // Camera angles in radians: pitch about x, roll about y, yaw about z.
    void setYaw(float radians);
    void addYaw(float radians) { setYaw(yaw_ + radians); }
    void setPitch(float radians);
    void addPitch(float radians) { setPitch(pitch_ + radians); }
    void setRoll(float radians);
    void addRoll(float radians) { setRoll(roll_ + radians); }

    // Rebuilds the camera transforms when a setter changed them; in mode 2 the eye follows the
    // target at the orbit distance.
    void rebuildCamera();
    void computeFarCorners();
    // 0 to 3: a corner of the far frustum plane in world space (top left, top right, bottom right,
    // bottom left as seen); any other index: the eye. Brings the corners up to date first.
    Vector3 getFrustumCorner(int index);

    // The three frame steps, in this order each frame: clear the back buffer, draw the scene
    // (camera rebuild, the world, flush), show the frame.
    void clearScreen();
    void renderFrame();
    void presentFrame();
    void checkLostDevice();

    // The still scene: only its own elements are drawn, lit by a private light manager that
    // replaces the current one until the scene is left, over the world picture frozen as the scene
    // was entered (shown as the first poly list of layer 0 while the poly list manager exists).
    void addToStillScene(Element* element);
    void removeFromStillScene(Element* element);
    void enterStillScene();
    void leaveStillScene();
    bool inStillScene() const { return stillScene_; }
    // The game's light manager: the one the still scene stands aside while it is up, else the current one.
    LightManager* worldLights() const;
    const DList& stillSceneList() const { return stillList_; }
    // The frozen picture (640 x 480, in the layout of ScreenCapture) and the canvas it is shown
    // from; empty and null when none was captured.
    const std::vector<std::uint8_t>& stillPicture() const { return stillPicture_; }
    const Canvas* stillCanvas() const { return stillCanvas_.get(); }

    // The screen overlays drawn over the world in index order, each the size of the screen;
    // overlay i lies at depth 5 - i / 8.
    static constexpr int OverlayCount = 8;
    // Where the overlays' records begin in the view's saved record.
    static constexpr std::size_t SavedOverlaysAt = 57;
    ScreenOverlay& overlay(int index) { return overlays_[std::size_t(index)]; }

    // View effects, newest first; removing does not delete.
    void addEffect(ViewEffect* effect);
    void removeEffect(ViewEffect* effect);
    // Updates and draws each effect; a finished one is removed and deleted.
    virtual void runEffects();
    const std::list<ViewEffect*>& effects() const { return effects_; }

    // World drawing.
    virtual void drawWorld();
    virtual void drawNode(ElementInstance* node);
    // Projects and submits the current meshes of node, its following siblings and their subtrees.
    void projectNodeMeshes(ElementInstance* node);
    // True: the element's bounding sphere lies outside the view.
    bool cullElement(Element& element);
    // True when the element's bounding sphere is (partly) in the view, leaving in sphereClipFlags
    // the planes it crosses within a small margin: 1 left, 2 right, 4 top, 8 bottom, 16 near, and
    // 32 far for water elements or 64 middle for others. False: outside (flags then undefined).
    bool classifySphere(Element& element);
    // Marks every plane crossed (191).
    void clipAgainstAllPlanes() { sphereClipFlags_ = 191; }
    int sphereClipFlags() const { return sphereClipFlags_; }
    // Turns the element's billboards by its root mesh record's kind: upright ones to the view's yaw,
    // full ones to the eye, the third kind along the forward direction from the eye.
    void orientBillboards(Element& element);
    // True: the element is too small for its distance to be drawn.
    bool sizeCulled(Element& element) const;
    // Culling thresholds; the defaults of MaxObjCullSize and CullStartDist.
    void setCullThresholds(float maxObjectSize, float startDistance);
    // Level of detail: LODScale (at least 0.1), LODsFromAvatar, IgnoreZforLODs.
    void setLevelOfDetailOptions(float lodScale, bool fromAvatar, bool ignoreZ);
    float lodFactor() const { return lodFactor_; }
    // Where the avatar stands, for the level-of-detail reference; false without an avatar.
    void setAvatarPosition(std::function<bool(Vector3&)> hook) { avatarPosition_ = std::move(hook); }
    bool hasAvatarPosition() const { return avatarPosition_ != nullptr; }
    // For a ghost element: its item's property 32 and its type's default translucency; false when
    // the element has no item.
    using GhostHook = std::function<bool(const Element&, int& property, int& typeTranslucency)>;
    void setGhostHook(GhostHook hook) { ghostHook_ = std::move(hook); }
    bool hasGhostHook() const { return ghostHook_ != nullptr; }
    // The alpha a ghost element is drawn with, 0: not drawn.
    int ghostAlpha(const Element& element) const;
    // Whether the enclosed-space system lets the element be seen; unset: every element. Not asked
    // in the still scene.
    void setModelVisibility(std::function<bool(Element&)> hook) { modelVisible_ = std::move(hook); }
    bool hasModelVisibility() const { return modelVisible_ != nullptr; }
    // Switches an element's animation transforms on (true: it is drawn again, its animation runs
    // once) or off (it left the view); called once per change.
    void setAnimationSwitch(std::function<void(Element&, bool)> hook) { animationSwitch_ = std::move(hook); }
    bool hasAnimationSwitch() const { return animationSwitch_ != nullptr; }
    // What runs inside the scene before the world is drawn, in a normal frame and in the capture
    // of the still scene's background (the game's sky and reticle colour step); unset: nothing.
    void setBeforeWorld(std::function<void()> hook) { beforeWorld_ = std::move(hook); }
    bool hasBeforeWorld() const { return beforeWorld_ != nullptr; }
    // Called each frame of the still scene before its elements are drawn (the open book renders
    // its pages into their textures there).
    void setBeforeStillScene(std::function<void()> hook) { beforeStill_ = std::move(hook); }
    bool hasBeforeStillScene() const { return beforeStill_ != nullptr; }
    // True while the still scene's light takes the world's light colour at the avatar (or the eye)
    // instead of its daylight colour: at night or while the weather overrides the sun's colour.
    void setStillSceneLitByWorld(std::function<bool()> hook) { stillSceneLitByWorld_ = std::move(hook); }
    bool hasStillSceneLitByWorld() const { return stillSceneLitByWorld_ != nullptr; }
    // What draws the game's debug primitives each frame, after the poly lists and before the
    // screen overlays, through the view's rasterizer; unset: nothing. Not asked in the still scene.
    void setDebugDrawing(std::function<void(Rasterizer&)> hook) { debugDrawing_ = std::move(hook); }
    bool hasDebugDrawing() const { return debugDrawing_ != nullptr; }
    // Debug drawings: the four switches the game view's debug commands flip, the water normals and
    // the collision cylinders of NPC elements with a physics body (the hook tells which those are).
    bool debugBoundingCircles = false;
    bool debugNpcAxes = false;
    bool debugStrikeZones = false;
    bool debugSightCones = false;
    bool waterNormalsDebug = false;
    static bool drawCollisionCylinders;
    void setCollisionCylinderHook(std::function<bool(const Element&)> hook) { hasCylinder_ = std::move(hook); }
    bool hasCollisionCylinderHook() const { return hasCylinder_ != nullptr; }
    // A world-space line, clipped when it crosses the view's edges.
    void drawDebugLine(const Vector3& a, const Vector3& b, std::uint32_t colour);
    // A 16-segment circle around the centre in the plane facing the camera (a sphere's outline).
    void drawFacingCircle(const Vector3& centre, float radius, std::uint32_t colour);
    // The running map's water, read by water drawing; null: water elements show only their meshes.
    void setWaterSurface(const WaterSurface* water) { water_ = water; }
    // Draws the wave surface of a water element's root mesh.
    void drawWater(Element& element);
    // The light manager that relights drawn elements; null: the global one.
    void setLightManager(LightManager* manager) { lightManager_ = manager; }
    bool isSphereVisible(const Vector3& centre, float radius);
    // Integer screen position of a world point (depth must be positive).
    void projectPoint(const Vector3& world, int& x, int& y);
    // Screen x, depth and screen y of a world point.
    Vector3 projectPoint(const Vector3& world);
    // The world point at the screen position and depth.
    Vector3 unprojectPoint(float screenX, float depth, float screenY);
    int drawFlags() const { return drawFlags_; }
    // Elements visited, drawn, culled by size and by the frustum in the last drawWorld.
    struct DrawCounts {
        int visited = 0;
        int drawn = 0;
        int sizeCulled = 0;
        int frustumCulled = 0;
        int ghostsHidden = 0;
        int enclosedHidden = 0;
        int waterTriangles = 0;
        int triangles = 0;
        int backFaces = 0;
    };
    const DrawCounts& drawCounts() const { return counts_; }
    bool stepMaterials = true;

    // Screenshots: the first free "q7-%d.tga" (0..99999) by the probe; empty when every name is
    // taken. takeScreenshot answers false (and writes nothing) then or when writing fails.
    static std::string freeScreenshotName(const std::function<bool(const std::string&)>& exists);
    bool takeScreenshot();

    // The save record with the overlays' records; load fails (view unchanged) on a short record or
    // an unknown version of it or of an overlay record.
    bool save(std::FILE* file) const;
    bool load(std::FILE* file);

    Rasterizer* rasterizer() const { return rasterizer_; }
    // The elements to draw, water first; its nodes are Elements.
    const DList& cameraDrawList() const { return drawList_; }
    // The draw list borrows the element and marks it listed; one already listed stays where it is.
    void addToDrawList(Element* element);
    // Unlinks a listed element; others are left alone.
    void removeFromDrawList(Element* element);

    const Vector3& target() const { return target_; }
    const Vector3& eye() const { return eye_; }
    const Vector3& forward() const { return forward_; }
    const Quaternion& orientation() const { return orientation_; }
    const Matrix34& worldToCamera() const { return worldToCamera_; }
    const RasterView& rasterView() const { return rasterView_; }
    // The last frame grabbed, or none; the save thumbnail is made from it.
    const GrabbedFrame* grabbedFrame() const { return grabbedFrame_ ? &*grabbedFrame_ : nullptr; }
    void setGrabbedFrame(std::optional<GrabbedFrame> frame) { grabbedFrame_ = std::move(frame); }
    // Grabs the shown picture as 16-bit 5-6-5 pixels into the grabbed frame; false (the last grab
    // kept) without a rasterizer or when the picture cannot be read.
    bool grabFrame();
    // The picture on the screen (or in the back buffer, drawn and not yet shown) as 16-bit pixels;
    // none without a rasterizer that can be read.
    std::optional<GrabbedFrame> captureFrame(bool backBuffer) const;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float roll() const { return roll_; }
    int cameraMode() const { return cameraMode_; }
    float nearClip() const { return nearClip_; }
    float farClip() const { return farClip_; }
    float middleClip() const { return middleClip_; }
    float fovX() const { return fovX_; }
    float fovY() const { return fovY_; }
    float focalX() const { return focalX_; }
    float focalY() const { return focalY_; }
    // The screen centre, window pixels.
    float centreX() const { return centreX_; }
    float centreY() const { return centreY_; }
    // Camera space, normals pointing into the visible volume.
    const Plane& frustumPlane(FrustumPlane plane) const { return frustum_[plane]; }
    float scaleFactor() const { return scaleFactor_; }
    // Gump coordinates (640 x 480) to window pixels.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }

    // Set before a saved game's processes are read.
    int reload = 0;

private:
    // The centre, focal scales, frustum, overlays and scales of a screen size.
    void applyScreenSize(int width, int height);
    // After the back end started: the view takes the size it opened when that differs.
    void takeOpenedSize();
    void markCameraDirty();
    void orientFromAngles();
    void placeEyeBehindTarget();
    void rebuildFrustum();
    // Copies projection, transform, planes and clip distances into the rasterizer's view.
    void syncRasterView();
    void projectNode(ElementInstance* node);
    void drawNodeMesh(ElementInstance* node);
    void applyLoadedCamera();
    void drawOverlays();
    // Captures the drawn frame as the still scene's background; nothing without a poly list
    // manager or a picture.
    void captureStillBackground();
    void releaseStillBackground();

    Rasterizer* rasterizer_ = nullptr;
    RasterView rasterView_;
    LightManager* lightManager_ = nullptr;
    std::function<bool(Vector3&)> avatarPosition_;
    GhostHook ghostHook_;
    std::function<bool(Element&)> modelVisible_;
    std::function<void(Element&, bool)> animationSwitch_;
    std::function<void()> beforeWorld_;
    std::function<void()> beforeStill_;
    std::function<bool()> stillSceneLitByWorld_;
    std::function<void(Rasterizer&)> debugDrawing_;
    std::function<bool(const Element&)> hasCylinder_;
    void drawDebugShapes(Element& element);
    // Takes a listed element out of that list (others are left alone).
    static void unlinkFrom(DList& list, Element* element);
    // A 16-segment ring about centre spanned by the two unit axes.
    void drawRing(const Vector3& centre, const Vector3& axisA, const Vector3& axisB, float radius,
                  std::uint32_t colour);
    const WaterSurface* water_ = nullptr;
    // Light and highlight at the eye for water colouring, taken once per drawWorld.
    float eyeLight_[3] = {0, 0, 0};
    float eyeHighlight_[3] = {0, 0, 0};
    // Water materials live until the frame's buckets are flushed.
    std::list<Material> waterMaterials_;
    // The common water texture's (bitmap 49) frame at triangle 0 last logged; -1 before the first.
    int loggedWaterFrame_ = -1;
    int drawFlags_ = 64;
    int sphereClipFlags_ = 0;
    float maxObjectCullSize_ = 60.0f;
    float cullStartDistance_ = 1000.0f;
    float lodFactor_ = 1.0f;
    bool lodsFromAvatar_ = true;
    bool ignoreZForLods_ = true;
    DrawCounts counts_;
    const ViewGround* ground_ = nullptr;
    DList drawList_;
    std::list<ViewEffect*> effects_;
    DList stillList_;
    bool stillScene_ = false;
    LightManager* stillLights_ = nullptr;
    LightManager* savedLights_ = nullptr;
    std::unique_ptr<LightSource> stillLight_;
    std::vector<std::uint8_t> stillPicture_;
    std::unique_ptr<Canvas> stillCanvas_;
    std::array<ScreenOverlay, OverlayCount> overlays_;

    float focalX_ = 1.0f;
    float focalY_ = 1.0f;
    Matrix34 worldToCamera_;
    Matrix34 cameraToWorld_;
    float centreX_ = 0.0f;
    float centreY_ = 0.0f;
    Vector3 forward_{0.0f, 1.0f, 0.0f};
    Vector3 eye_;
    Quaternion orientation_;
    Vector3 target_{0.0f, 1.0f, 0.0f};
    int cameraDistance_ = 1;
    int cameraMode_ = 1;
    std::optional<GrabbedFrame> grabbedFrame_;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float roll_ = 0.0f;
    bool cameraDirty_ = true;
    int width_ = 0;
    int height_ = 0;
    float fovX_ = 60.0f;
    float fovY_ = 60.0f;
    float nearClip_ = 1.0f;
    float farClip_ = 5000.0f;
    float middleClip_ = 3500.0f;
    float slopeX_ = 0.0f;
    float slopeZ_ = 0.0f;
    Plane frustum_[PlaneCount];
    Vector3 farCorners_[4];
    bool farCornersValid_ = false;
    float scaleFactor_ = 1.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
};
