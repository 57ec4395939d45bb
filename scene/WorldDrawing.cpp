// The drawing half of the world view: each frame the camera draw list is culled by size and by the
// frustum, given its level of detail, updated, relit and submitted mesh by mesh.

#include "scene/WorldView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "render/Rasterizer.h"
#include "render/RasterVertex.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "scene/Mesh.h"
#include "scene/MeshBuffer.h"
#include "scene/NodeDirectMesh.h"
#include "scene/WaterSurface.h"

namespace worlddrawing {

// A projected coordinate in pixels as an int: a point in the eye's plane projects to infinity, or
// to no number at all, and is taken as far off the screen.
int screenCoordinate(float pixels)
{
    // Converting a float beyond the range of int is undefined, so the value is limited to 1048576
    // either way first. Clamping does not remove a NaN, which is why 0 / 0 is tested for
    // separately.
    constexpr float farOff = 1 << 20;
    return std::isnan(pixels) ? static_cast<int>(farOff) : static_cast<int>(std::clamp(pixels, -farOff, farOff));
}

constexpr std::uint32_t TriangleCollisionBox = 0x8;
constexpr std::uint32_t TriangleDoubleSided = 0x400;
constexpr std::size_t TrianglePlane = MeshBuffer::TrianglePlane;
constexpr std::size_t CornerSize = MeshBuffer::CornerSize;

float loadF32(const std::uint8_t* p)
{
    // The value is put together from its bytes and its bits are then copied, so p needs no float
    // alignment.
    const std::uint32_t bits = detail::loadU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace worlddrawing

bool WorldView::drawCollisionCylinders = false;

void WorldView::setCullThresholds(float maxObjectSize, float startDistance)
{
    maxObjectCullSize_ = maxObjectSize;
    cullStartDistance_ = startDistance;
}

void WorldView::setLevelOfDetailOptions(float lodScale, bool fromAvatar, bool ignoreZ)
{
    // A scale that is not finite counts as 1, and the floor of 0.1 keeps the factor at 100 or
    // less. The factor is squared because it multiplies squared distances: a scale of 2 gives
    // 0.25, so an element 400 units away (160000) is judged as if at 200 (40000).
    const float scale = std::isfinite(lodScale) ? std::max(lodScale, 0.1f) : 1.0f;
    lodFactor_ = 1.0f / (scale * scale);
    lodsFromAvatar_ = fromAvatar;
    ignoreZForLods_ = ignoreZ;
}

// The hook's property value goes before its translucency: property 100 gives alpha 156, and 256 or
// more gives 0, which drawWorld takes as hidden. With a property below 1, translucency 56 gives
// 200. Without a hook, when the hook answers false or when translucency is 0 as well, the alpha is
// 75.
int WorldView::ghostAlpha(const Element& element) const
{
    int property = 0;
    int translucency = 0;
    if (!ghostHook_ || !ghostHook_(element, property, translucency))
        return 75;
    if (property >= 256)
        return 0;
    if (property >= 1)
        return 256 - property;
    return translucency != 0 ? 256 - translucency : 75;
}

bool WorldView::sizeCulled(Element& element) const
{
    if (element.flags & (Element::FlagCameraSpace | Element::FlagNoSizeCull))
        return false;
    const float r = element.radius;
    const float d = (element.getWorldCentre() - eye_).length();
    // A radius of 10 at distance 1000 gives a size of 5, which is culled when the threshold is
    // above 5. Radii of 500 and more are exempt. The distance test stands before the division, so
    // with a start distance of 0 or more d cannot be 0 there.
    return r < 500.0f && d > cullStartDistance_ && r * 500.0f / d < maxObjectCullSize_;
}

bool WorldView::cullElement(Element& element)
{
    if (!farCornersValid_ || cameraDirty_)
        computeFarCorners();
    const Vector3& centre = element.getWorldCentre();
    // The centre of a camera-space element is already relative to the camera and must not be
    // transformed again.
    const Vector3 c = (element.flags & Element::FlagCameraSpace) ? centre : worldToCamera_ * centre;
    const float r = element.radius;
    const Plane& left = frustum_[Left];
    const Plane& right = frustum_[Right];
    const Plane& top = frustum_[Top];
    const Plane& bottom = frustum_[Bottom];
    // A sphere is culled when it lies wholly outside one plane: at distance -5 a radius of 3 is
    // out, while a radius of 8 still reaches in. The left and right tests leave out z, the top and
    // bottom ones leave out x, and none adds a plane offset, so they hold for planes through the
    // eye that run along those axes.
    if (left.normal.x * c.x + left.normal.y * c.y + r < 0.0f)
        return true;
    if (right.normal.x * c.x + right.normal.y * c.y + r < 0.0f)
        return true;
    if (top.normal.y * c.y + top.normal.z * c.z + r < 0.0f)
        return true;
    if (bottom.normal.y * c.y + bottom.normal.z * c.z + r < 0.0f)
        return true;
    if (c.y + r < nearClip_)
        return true;
    // The far limit follows drawFlags_, so the caller has to set that for this element before
    // asking.
    const float limit = drawFlags_ == Rasterizer::DrawToFarClip ? farClip_ : middleClip_;
    return c.y - r > limit;
}

// Answers false when the sphere is wholly outside one side, and otherwise collects in
// sphereClipFlags_ the sides it crosses. With distance 10 and radius 12 the sphere is kept (22)
// and the side is flagged (-2 is below the margin). The margin also flags a sphere that just
// touches a plane from inside. After false the flags cover just the sides tested so far. The far
// side is chosen from the element's own flag here, not from drawFlags_ as in cullElement.
bool WorldView::classifySphere(Element& element)
{
    constexpr float margin = 0.01625f;
    if (!farCornersValid_ || cameraDirty_)
        computeFarCorners();
    const Vector3& centre = element.getWorldCentre();
    const Vector3 c = (element.flags & Element::FlagCameraSpace) ? centre : worldToCamera_ * centre;
    const float r = element.radius;
    const bool water = element.flags & Element::FlagDrawnFirst;
    const struct {
        float distance;
        int flag;
    } sides[] = {
        {frustum_[Left].normal.x * c.x + frustum_[Left].normal.y * c.y, 1},
        {frustum_[Right].normal.x * c.x + frustum_[Right].normal.y * c.y, 2},
        {frustum_[Top].normal.y * c.y + frustum_[Top].normal.z * c.z, 4},
        {frustum_[Bottom].normal.y * c.y + frustum_[Bottom].normal.z * c.z, 8},
        {c.y - nearClip_, 16},
        {water ? farClip_ - c.y : middleClip_ - c.y, water ? 32 : 64},
    };
    sphereClipFlags_ = 0;
    for (const auto& side : sides) {
        if (side.distance + r < 0.0f)
            return false;
        if (side.distance - r < margin)
            sphereClipFlags_ |= side.flag;
    }
    return true;
}

void WorldView::orientBillboards(Element& element)
{
    ElementInstance* root = element.root();
    const Mesh* mesh = root ? root->mesh() : nullptr;
    if (!mesh || !mesh->hasRecord())
        return;
    // The record flags of the three billboard kinds have the node flags' values.
    const std::uint32_t flags = mesh->record().flags;
    // A record with more than one of these flags gets the first kind in this order. The root
    // mesh's record decides for the whole element.
    if (flags & ElementInstance::UprightBillboard)
        element.billboardYaw(yaw_);
    else if (flags & ElementInstance::FullBillboard)
        element.billboardEye(eye_);
    else if (flags & ElementInstance::ThirdBillboard)
        element.billboardForward(forward_, eye_);
}

bool WorldView::isSphereVisible(const Vector3& centre, float radius)
{
    rebuildCamera();
    const Vector3 c = worldToCamera_ * centre;
    // The range runs to the far clip distance here, so a sphere can count as visible although
    // cullElement would drop it behind the middle clip distance.
    if (c.y + radius < nearClip_ || c.y - radius > farClip_)
        return false;
    for (int i = Left; i <= Bottom; ++i)
        if (frustum_[i].distance(c) + radius < 0.0f)
            return false;
    return true;
}

void WorldView::projectPoint(const Vector3& world, int& x, int& y)
{
    rebuildCamera();
    const Vector3 p = worldToCamera_ * world;
    // In camera space y is the depth, x runs right and z up. With a focal length of 400 and a
    // centre of 320, a point 10 to the right at depth 100 lands on pixel 360. Screen y grows
    // downwards, so the next line subtracts.
    x = worlddrawing::screenCoordinate(focalX_ * p.x / p.y + centreX_);
    y = worlddrawing::screenCoordinate(centreY_ - focalY_ * p.z / p.y);
}

Vector3 WorldView::projectPoint(const Vector3& world)
{
    rebuildCamera();
    const Vector3 p = worldToCamera_ * world;
    // The middle component carries the depth, which is the order unprojectPoint takes its
    // arguments in. The result is not limited, so depth 0 gives no finite pixel.
    return Vector3(focalX_ * p.x / p.y + centreX_, p.y, centreY_ - focalY_ * p.z / p.y);
}

Vector3 WorldView::unprojectPoint(float screenX, float depth, float screenY)
{
    rebuildCamera();
    // The inverse of the projection: pixel 360 at depth 100, with centre 320 and focal length 400,
    // gives back x = 10. The sign of z flips because screen y grows downwards.
    return cameraToWorld_ *
           Vector3(depth * (screenX - centreX_) / focalX_, depth, -depth * (screenY - centreY_) / focalY_);
}

void WorldView::drawWorld()
{
    counts_ = {};
    if (!rasterizer_)
        return;
    LightManager* lights = stillScene_ ? stillLights_ : lightManager_ ? lightManager_ : ::lightManager;
    // drawWater adds a material per triangle it looks at, so the list would grow without end if it
    // were not emptied for each frame.
    waterMaterials_.clear();
    if (lights)
        lights->computeLightAt(eye_, 64.0f, eyeLight_, eyeHighlight_, nullptr);
    // The animation switch below runs game code, which may unlink or destroy any element: the
    // walk's place follows such changes.
    Element::DrawWalk walk;
    struct WalkGuard {
        explicit WalkGuard(Element::DrawWalk* w) { Element::setDrawWalk(w); }
        // The walk is a local, so its registration has to end with this function on whatever path
        // it is left; otherwise Element would keep a pointer to a dead object.
        ~WalkGuard() { Element::setDrawWalk(nullptr); }
    } guard(&walk);
    for (DList* node = (stillScene_ ? stillList_ : drawList_).head(); node; node = walk.next) {
        // The successor is noted before the element is worked on, so the loop can go on even when
        // this node is unlinked. The loop advances by walk.next and does not read the node again.
        walk.next = node->next();
        walk.current = node;
        walk.currentGone = false;
        Element& element = *static_cast<Element*>(node);
        ++counts_.visited;
        bool drawn = false;
        if (!(element.flags & Element::FlagHidden)) {
            if (sizeCulled(element)) {
                ++counts_.sizeCulled;
            } else if (!stillScene_ && modelVisible_ && !modelVisible_(element)) {
                ++counts_.enclosedHidden;
            } else {
                const bool water = element.flags & Element::FlagDrawnFirst;
                // This has to be set before cullElement, which chooses its far limit by it; the
                // same value later goes to the rasterizer with the triangles.
                drawFlags_ = water ? Rasterizer::DrawToFarClip : 64;
                if (cullElement(element)) {
                    ++counts_.frustumCulled;
                } else if (const int alpha = (element.flags & Element::FlagGhost) ? ghostAlpha(element) : 255;
                           alpha <= 0) {
                    ++counts_.ghostsHidden;
                } else {
                    // The alpha of 255 for other elements serves just to pass the test above; it
                    // is not written to them.
                    if (element.flags & Element::FlagGhost)
                        element.setAlpha(alpha);
                    if (element.lodCount >= 2) {
                        Vector3 reference = eye_;
                        Vector3 avatar;
                        if (lodsFromAvatar_ && avatarPosition_ && avatarPosition_(avatar))
                            reference = avatar;
                        Vector3 centre = element.getWorldCentre();
                        // Both heights are cleared so that the difference has no vertical part;
                        // clearing one would leave the other's height as distance.
                        if (ignoreZForLods_)
                            centre.z = reference.z = 0.0f;
                        const Vector3 d = centre - reference;
                        // levelForDistance gets a squared distance. At 50000 units with a factor
                        // of 1 that is 2.5 billion, more than an int holds, so it is worked out as
                        // a double and capped at 2147483647.
                        const double s = static_cast<double>(d.dot(d)) * lodFactor_;
                        const std::int32_t scaled = s >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(s);
                        element.setLevelOfDetail(element.levelForDistance(scaled));
                    }
                    if (element.flags & Element::FlagOffScreen) {
                        if (animationSwitch_)
                            animationSwitch_(element, true);
                        // The switch may have destroyed the element, and then the reference to it
                        // is dead. The rest of the loop body, including the off-screen step at its
                        // end, has to be skipped.
                        if (walk.currentGone)
                            continue;
                        element.flags &= ~Element::FlagOffScreen;
                    }
                    element.update();
                    if (stepMaterials)
                        element.stepMaterialFrames();
                    if (lights)
                        lights->lightElement(element);
                    // The fade ends at the same distance at which cullElement drops this element.
                    rasterizer_->setFadeDistance(water ? farClip_ : middleClip_);
                    if (ElementInstance* root = element.root()) {
                        if (root->mesh())
                            drawNodeMesh(root);
                        projectNodeMeshes(root->firstChild);
                        projectNodeMeshes(root->nextSibling);
                    }
                    if (water)
                        drawWater(element);
                    else
                        drawDebugShapes(element);
                    ++counts_.drawn;
                    drawn = true;
                }
            }
        }
        // Every path that did not draw ends here: hidden, culled or fully transparent. The flag
        // makes the switch run once per change, not once per frame. It is set before the call
        // because the switch may destroy the element, which is not touched afterwards.
        if (!drawn && !(element.flags & Element::FlagOffScreen)) {
            element.flags |= Element::FlagOffScreen;
            if (animationSwitch_)
                animationSwitch_(element, false);
        }
    }
}

void WorldView::projectNodeMeshes(ElementInstance* node)
{
    // Siblings are walked by the loop and children by recursion, so the depth of the calls follows
    // the depth of the tree and not the number of nodes.
    for (; node; node = node->nextSibling) {
        if (node->mesh())
            drawNodeMesh(node);
        projectNodeMeshes(node->firstChild);
    }
}

void WorldView::drawNodeMesh(ElementInstance* node)
{
    // The vertices are projected on both paths. drawNode reads the screen positions from them and
    // takes over when the rasterizer declines the direct form. A mesh without a record is
    // projected but not drawn, since drawNode returns at once for it.
    projectNode(node);
    if (node->mesh()->hasRecord()) {
        NodeDirectMesh direct(*node, worldToCamera_, eye_, drawFlags_);
        if (rasterizer_->drawMeshDirect(direct))
            return;
    }
    drawNode(node);
}

void WorldView::projectNode(ElementInstance* node)
{
    const bool cameraSpace = node->flags & ElementInstance::CameraSpace;
    for (MeshVertex& v : node->mesh()->getVertices()) {
        // There is no test for a depth of 0 or less, so a vertex beside or behind the eye gets
        // screen values of no use. drawNode goes back to camera-space positions for triangles that
        // need clipping.
        const Vector3 c = cameraSpace ? v.world : worldToCamera_ * v.world;
        v.depth = c.y;
        v.screenX = focalX_ * c.x / c.y + centreX_;
        v.screenY = centreY_ - focalY_ * c.z / c.y;
    }
}

void WorldView::drawNode(ElementInstance* node)
{
    Mesh* mesh = node ? node->mesh() : nullptr;
    if (!mesh || !mesh->hasRecord())
        return;
    const bool cameraSpace = node->flags & ElementInstance::CameraSpace;
    // The planes in the record are in the node's own space, so the eye is moved there once instead
    // of turning each normal into the world. For a camera-space node the eye is the origin.
    const Vector3 eye = cameraSpace ? node->inverseWorld * Vector3() : node->inverseWorld * eye_;
    const MeshRecord& record = mesh->record();
    std::vector<MeshTriangle>& triangles = mesh->getTriangles();
    const int triangleCount = static_cast<int>(triangles.size());
    for (Material& material : mesh->getMaterials()) {
        rasterizer_->setMaterial(material);
        const bool blended = material.flags & Material::Blended;
        const bool textured = material.isTextured();
        const int first = material.firstTriangle;
        // The end is cut to the triangles that exist. The count on the next line includes
        // triangles that the tests below then leave out, back faces among them.
        const int last = std::min(first + int(material.triangleCount), triangleCount);
        counts_.triangles += std::max(0, last - first);
        for (int t = first; t < last; ++t) {
            MeshTriangle& triangle = triangles[std::size_t(t)];
            // t counts the mesh's triangles, while source names the triangle in the record that
            // holds the flags, plane and texture coordinates. The two need not be equal, so source
            // has its own range test.
            const int source = triangle.source;
            if (source < 0 || source >= record.triangleCount)
                continue;
            const std::uint32_t flags = record.triangleFlags(source);
            if (flags & worlddrawing::TriangleCollisionBox)
                continue;
            const std::uint8_t* bytes = record.triangle(source);
            if (!(flags & worlddrawing::TriangleDoubleSided)) {
                const Vector3 normal(worlddrawing::loadF32(bytes + worlddrawing::TrianglePlane),
                                     worlddrawing::loadF32(bytes + worlddrawing::TrianglePlane + 4),
                                     worlddrawing::loadF32(bytes + worlddrawing::TrianglePlane + 8));
                // With normal (0, 0, 1) and offset -10, an eye at height 15 gives 5 and sees the
                // face; at height 10 it gives 0 and does not. Asking for not greater than 0 also
                // drops planes that yield NaN.
                if (!(normal.dot(eye) + worlddrawing::loadF32(bytes + worlddrawing::TrianglePlane + 12) > 0.0f)) {
                    ++counts_.backFaces;
                    continue;
                }
            }
            const std::size_t vertexCount = mesh->getVertices().size();
            if (std::size_t(triangle.corners[0].vertex) >= vertexCount ||
                std::size_t(triangle.corners[1].vertex) >= vertexCount ||
                std::size_t(triangle.corners[2].vertex) >= vertexCount)
                continue;
            RasterVertex r[3];
            // The first corner's flag decides for all three.
            const bool specular = triangle.corners[0].specularFlag != 0;
            for (int c = 0; c < 3; ++c) {
                const MeshCorner& corner = triangle.corners[c];
                const MeshVertex& v = mesh->getVertices()[std::size_t(corner.vertex)];
                r[c].x = v.screenX;
                r[c].depth = v.depth;
                r[c].y = v.screenY;
                r[c].red = corner.colour[0];
                r[c].green = corner.colour[1];
                r[c].blue = corner.colour[2];
                // In a blended material each corner has its own alpha; otherwise the material's
                // alpha covers the triangle.
                r[c].alpha = blended ? corner.colour[3] : material.alpha;
                if (textured) {
                    r[c].u = worlddrawing::loadF32(bytes + std::size_t(c) * worlddrawing::CornerSize + MeshBuffer::CornerU);
                    r[c].v = worlddrawing::loadF32(bytes + std::size_t(c) * worlddrawing::CornerSize + MeshBuffer::CornerV);
                }
                if (specular) {
                    r[c].overbright = 1;
                    r[c].specularRed = corner.specular[0];
                    r[c].specularGreen = corner.specular[1];
                    r[c].specularBlue = corner.specular[2];
                }
            }
            const int code = rasterizer_->queueTriangle(r[0], r[1], r[2], drawFlags_);
            // 0 means nothing is left to do. With another code the positions are replaced by
            // camera-space ones, with z in the y field, because clipping has to come before the
            // division by depth. Colours and texture coordinates stay as set above.
            if (code == 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                const MeshVertex& v = mesh->getVertices()[std::size_t(triangle.corners[c].vertex)];
                const Vector3 p = cameraSpace ? v.world : worldToCamera_ * v.world;
                r[c].x = p.x;
                r[c].depth = p.y;
                r[c].y = p.z;
            }
            rasterizer_->clipTriangle(r[0], r[1], r[2], code);
        }
    }
}

void WorldView::drawWater(Element& element)
{
    ElementInstance* root = element.root();
    Mesh* mesh = root ? root->mesh() : nullptr;
    if (!water_ || !rasterizer_ || !mesh || !mesh->hasRecord())
        return;
    const MeshRecord& record = mesh->record();
    // Both flags must be set; one of them alone does not make a water mesh.
    if ((record.flags & (MeshBuffer::FlagTerrain | MeshBuffer::FlagWater)) !=
        (MeshBuffer::FlagTerrain | MeshBuffer::FlagWater))
        return;
    int bitmap = 49, frameMask = 15, baseAlpha = 128;
    // Bits 7 and 8 of the element's flags choose the look; 0 and 3 share the defaults. For case 2
    // the mask of 0 holds the frame at 0, and alpha 255 turns off the change with distance below.
    switch ((element.flags >> 7) & 3) {
    case 1:
        bitmap = 22;
        baseAlpha = 192;
        break;
    case 2:
        bitmap = 43;
        frameMask = 0;
        baseAlpha = 255;
        break;
    default:
        break;
    }
    if (bitmap == 49) {
        const int frame = static_cast<int>(water_->clock()) & frameMask;
        // Many elements and frames pass here with the same value, so a message is written when it
        // changes.
        if (frame != loggedWaterFrame_) {
            loggedWaterFrame_ = frame;
            logMessage("water: bitmap 49 frame %d", frame);
        }
    }
    float scale[3] = {1.0f, 1.0f, 1.0f};
    if (LightManager* lights = lightManager_ ? lightManager_ : ::lightManager)
        lights->getColourScale(scale[0], scale[1], scale[2]);
    const bool alwaysDrawn = record.flags & MeshBuffer::FlagWaterMarker;
    const std::vector<MeshVertex>& vertices = mesh->getVertices();
    const std::vector<MeshTriangle>& triangles = mesh->getTriangles();
    for (int t = 0; t < static_cast<int>(triangles.size()); ++t) {
        const MeshTriangle& triangle = triangles[std::size_t(t)];
        if (triangle.source < 0 || triangle.source >= record.triangleCount)
            continue;
        bool inRange = true;
        for (const MeshCorner& corner : triangle.corners)
            inRange = inRange && std::size_t(corner.vertex) < vertices.size();
        if (!inRange)
            continue;
        const std::uint8_t* bytes = record.triangle(triangle.source);

        Material& material = waterMaterials_.emplace_back();
        material.bitmapId = static_cast<std::uint16_t>(bitmap);
        material.flags = 0;
        material.firstTriangle = 0;
        material.triangleCount = 1;
        // Two triangles in a row share a frame and the next pair is 13 further on: at clock 5,
        // triangles 0 and 1 show frame 5, and triangles 2 and 3 show 18 & 15 = 2.
        material.frame = static_cast<std::uint8_t>(static_cast<int>((t / 2) * 13 + water_->clock()) & frameMask);
        if (bitmap == 22) {
            // Here the record supplies the texture, replacing the bitmap and frame set above. Keys
            // from 8000 on use frame 0.
            const std::int32_t key = detail::loadI32(bytes + MeshBuffer::TriangleTexture);
            material.bitmapId = static_cast<std::uint16_t>(key);
            material.frame = key >= 8000 ? 0 : bytes[MeshBuffer::TriangleType];
        }
        Vector3 corner[3];
        for (int c = 0; c < 3; ++c)
            corner[c] = vertices[std::size_t(triangle.corners[c].vertex)].world;
        int alpha = baseAlpha;
        if (baseAlpha < 255) {
            // Water grows more opaque with horizontal distance from the eye: a base of 128 gives
            // 178 at 500 units and reaches 255 at 1270. The first corner's distance serves the
            // whole triangle, so its alpha is even.
            const float h = std::hypot(corner[0].x - eye_.x, corner[0].y - eye_.y);
            alpha = static_cast<int>(std::min(255.0f, static_cast<float>(baseAlpha) + 0.1f * h));
        }
        material.alpha = material.baseAlpha = static_cast<std::uint8_t>(alpha);

        bool below = alwaysDrawn;
        for (Vector3& p : corner) {
            // A tile of 128 units spans 8 table entries, so the waves repeat every 8 tiles. x =
            // 1300 is tile 10; with a phase of 0.5 that gives 84, and 84 & 63 = 20. The mask also
            // brings negative indexes into 0 to 63.
            const int ix = static_cast<int>((static_cast<int>(p.x) / 128 + water_->phaseX()) * 8.0f);
            const int iy = static_cast<int>((static_cast<int>(p.y) / 128 + water_->phaseY()) * 8.0f);
            const float surface = water_->waterHeight(p.x, p.y) +
                                  water_->waveAmplitude(p.x, p.y) *
                                      water_->wave((ix & 63) + (iy & 63) * WaterSurface::WaveTableSize);
            // One corner at or under the surface is enough to draw the triangle. The comparison
            // has to come before the next line, which replaces the ground height with the surface
            // height.
            below = below || p.z <= surface;
            p.z = surface;
        }
        if (!below)
            continue;
        if ((corner[2] - corner[0]).cross(corner[1] - corner[0]).dot(eye_ - corner[0]) < 0.0f)
            std::swap(corner[1], corner[2]);

        RasterVertex r[3];
        for (int c = 0; c < 3; ++c) {
            // These are world coordinates, not pixels: the depth field takes y and the y field
            // takes z, as drawTriangleWorld is given them.
            r[c].x = corner[c].x;
            r[c].depth = corner[c].y;
            r[c].y = corner[c].z;
            r[c].alpha = static_cast<float>(alpha);
            r[c].u = worlddrawing::loadF32(bytes + std::size_t(c) * worlddrawing::CornerSize + MeshBuffer::CornerU);
            r[c].v = worlddrawing::loadF32(bytes + std::size_t(c) * worlddrawing::CornerSize + MeshBuffer::CornerV);
            float colour[3] = {255.0f, 255.0f, 255.0f};
            if (bitmap == 22) {
                for (int k = 0; k < 3; ++k)
                    colour[k] = scale[k];
            } else if (bitmap == 49) {
                // f is the distance along x plus that along y, divided by 800, so 400 units give
                // 0.5 and double the eye's light before it is averaged with the scale. Directly at
                // the eye f is 0 and the division is skipped for full brightness.
                const float f = (std::fabs(corner[c].x - eye_.x) + std::fabs(corner[c].y - eye_.y)) * 0.00125f;
                for (int k = 0; k < 3; ++k)
                    colour[k] = f > 0.0f ? std::min(255.0f, (eyeLight_[k] / f + scale[k]) * 0.5f) : 255.0f;
                // Blue is held to green's level, so this has to follow the loop that sets both.
                colour[2] = std::min(colour[2], colour[1]);
            }
            r[c].red = std::trunc(colour[0]);
            r[c].green = std::trunc(colour[1]);
            r[c].blue = std::trunc(colour[2]);
        }
        rasterizer_->setMaterial(material);
        ++counts_.waterTriangles;
        if (waterNormalsDebug) {
            // The corner swap above has turned the winding towards the eye, so these lines stand
            // on the side the water is seen from.
            Vector3 normal = (corner[2] - corner[0]).cross(corner[1] - corner[0]);
            normal.normalize();
            for (const Vector3& p : corner)
                drawDebugLine(p, p + normal * 30.0f, 0xFFFF00FFu);
        }
        const int code = rasterizer_->drawTriangleWorld(r[0], r[1], r[2], Rasterizer::DrawToFarClip);
        if (code != 0)
            rasterizer_->drawTriangleWorldClipped(r[0], r[1], r[2], code);
    }
}

void WorldView::drawDebugLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    if (!rasterizer_)
        return;
    // A code other than 0 hands the line to the clipping form, the same two steps as for water
    // triangles.
    const int code = rasterizer_->drawLineWorld(a, b, colour);
    if (code != 0)
        rasterizer_->drawLineWorldClipped(a, b, colour, code);
}

void WorldView::drawRing(const Vector3& centre, const Vector3& axisA, const Vector3& axisB, float radius,
                         std::uint32_t colour)
{
    // Sixteen steps of 22.5 degrees make a full turn, so the last segment ends where the first
    // began. The axes must be perpendicular and of unit length for the ring to be a circle of the
    // given radius.
    constexpr float step = 0.39269909f; // 22.5 degrees
    Vector3 previous = centre + axisA * radius;
    for (int i = 1; i <= 16; ++i) {
        const float angle = step * static_cast<float>(i);
        const Vector3 next = centre + (axisA * std::cos(angle) + axisB * std::sin(angle)) * radius;
        drawDebugLine(previous, next, colour);
        previous = next;
    }
}

void WorldView::drawFacingCircle(const Vector3& centre, float radius, std::uint32_t colour)
{
    // In the plane facing the camera: the camera's right and up axes in world space.
    const Vector3 right = cameraToWorld_ * Vector3(1, 0, 0) - eye_;
    // The matrix also moves points to the eye's position, so subtracting the eye leaves the bare
    // axis direction.
    const Vector3 up = cameraToWorld_ * Vector3(0, 0, 1) - eye_;
    drawRing(centre, right, up, radius, colour);
}

void WorldView::drawDebugShapes(Element& element)
{
    if (debugBoundingCircles)
        drawFacingCircle(element.getWorldCentre(), element.radius, 0xFF0088FFu);
    if (drawCollisionCylinders && hasCylinder_ && hasCylinder_(element)) {
        const Vector3 base = element.getPosition();
        const Vector3 top = base + Vector3(0, 0, element.cylinderHeight);
        const Vector3 east(1, 0, 0), north(0, 1, 0);
        drawRing(base, east, north, element.cylinderRadius, 0xAAAAAAAAu);
        drawRing(top, east, north, element.cylinderRadius, 0xAAAAAAAAu);
        for (int i = 0; i < 8; ++i) {
            // Steps of 45 degrees meet every second corner of the 16-sided rings, so the upright
            // lines join them exactly.
            const float angle = 0.78539816f * static_cast<float>(i);
            const Vector3 offset = (east * std::cos(angle) + north * std::sin(angle)) * element.cylinderRadius;
            drawDebugLine(base + offset, top + offset, 0xAAAAAAAAu);
        }
    }
}
