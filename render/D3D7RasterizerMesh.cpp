// The Direct3D 7 back end's direct mesh path: a node's visible triangles written straight from its
// projected vertices into the batches, the translucent pool or the device, without the pipeline's
// clipping, when the mesh's box lies inside the guard band.
#include "render/D3D7Rasterizer.h"

#include "platform/gfx/Device.h"
#include "render/D3D7FogTable.h"
#include "render/DirectMesh.h"
#include "render/FrameCounters.h"
#include "render/Material.h"

#include <algorithm>
#include <cmath>

using namespace gfx;

// Returns 0 if the box is out of sight, 1 if the mesh can be drawn without clipping, and 2 if it
// must go through the pipeline. On a screen 800 wide with a guard band from -1000 to 2000, a box
// spanning 700 to 900 gives 1, 810 to 900 gives 0, and 700 to 2100 gives 2, if it passes the other
// limits.
int D3D7Rasterizer::classifyMeshBox(const DirectMesh& mesh) const
{
    const RasterView* v = view();
    if (!v)
        return 2;
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minDepth = 0, maxDepth = 0;
    // The three low bits of i pick minimum or maximum for x, y and z, which runs through the eight
    // corners.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 4 ? mesh.boxMaximum.x : mesh.boxMinimum.x,
                             i & 2 ? mesh.boxMaximum.y : mesh.boxMinimum.y,
                             i & 1 ? mesh.boxMaximum.z : mesh.boxMinimum.z);
        // In camera space y is the depth, and z points up, hence the subtraction for the screen's
        // y.
        const Vector3 c = mesh.nodeToCamera * corner;
        const float x = v->focalX * c.x / c.y + v->centreX;
        const float y = v->centreY - v->focalY * c.z / c.y;
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
            minDepth = maxDepth = c.y;
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        minDepth = std::min(minDepth, c.y);
        maxDepth = std::max(maxDepth, c.y);
    }
    const float nearLimit = nearClipDistance();
    const float farLimit = mesh.drawFlags == DrawToFarClip ? farClipDistance() : middleClipDistance();
    // A box across the near limit may have corners behind the eye, whose projected positions mean
    // nothing. It is sorted out before the screen bounds are looked at.
    if (maxDepth > nearLimit && minDepth < nearLimit)
        return 2;
    // Rejection measures against the screen, not the guard band: a box wholly between the two
    // shows nothing.
    if (maxX < 0.0f || maxDepth < nearLimit || maxY < 0.0f || minX > float(screenWidth()) || minDepth > farLimit ||
        minY > float(screenHeight()))
        return 0;
    // Without a guard band the screen takes its place.
    const float left = guardBand_ ? guardLeft_ : 0.0f;
    const float top = guardBand_ ? guardTop_ : 0.0f;
    const float right = guardBand_ ? guardRight_ : float(screenWidth());
    const float bottom = guardBand_ ? guardBottom_ : float(screenHeight());
    if (minX > left && minY > top && minDepth > nearLimit && maxX < right && maxY < bottom && maxDepth < farLimit)
        return 1;
    return 2;
}

// True means the mesh is dealt with, even if nothing was drawn; false asks for the pipeline
// instead. False is returned only before the first triangle, so the pipeline never repeats part of
// a mesh.
bool D3D7Rasterizer::drawMeshDirect(DirectMesh& mesh)
{
    if (!ready())
        return true;
    const int box = classifyMeshBox(mesh);
    if (box == 2)
        return false;
    if (box == 0)
        return true;
    const int vertexCount = mesh.vertexCount();
    // More vertices than this path accepts are left to the pipeline, before the tables below are
    // sized.
    if (vertexCount > DirectMeshVertices)
        return false;

    // Triangles share vertices, so the reciprocal depth and fog are worked out once per vertex and
    // looked up for each corner.
    meshRhw_.resize(std::size_t(vertexCount));
    meshFog_.resize(std::size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const float depth = mesh.projected(i).y;
        meshRhw_[std::size_t(i)] = 1.0f / (depth != 0.0f ? depth : 0.0625f);
        const int fog = fogTable_ ? fogTable_->getFogValue(depth * fogScale_) : 255;
        meshFog_[std::size_t(i)] = std::uint32_t(std::clamp(fog, 0, 255)) << 24;
    }

    DirectMeshTriangle triangle;
    for (int g = 0; g < mesh.groupCount(); ++g) {
        Material& material = mesh.groupMaterial(g);
        // The bucket, translucency and material state read below belong to this material, so it
        // has to be set first. A group left without a bucket is skipped and the next one tried.
        setMaterial(material);
        if (!currentBucket() || !ready())
            continue;
        const bool translucent = isTranslucentState();
        // Highlights are drawn only over opaque, unkeyed texels, as the pipeline settles them.
        const bool overbright = !translucent && ((material.flags & Material::TexelFormatBits) >> 2) != 1 &&
                                !(currentBucket()->flags & MaterialBucket::ColourKeyed);
        const bool blended = materialState() & StateBlended;
        const bool textured = materialState() & StateTextured;
        const int first = material.firstTriangle;
        // The material's range is cut to the triangles the mesh has: from 10 with a count of 8 in
        // a mesh of 15, it ends at 15. A range starting beyond the end gives a negative
        // difference, which counts as zero.
        const int last = std::min(first + int(material.triangleCount), mesh.triangleCount());
        frameCounters.directTriangles += std::uint32_t(std::max(0, last - first));
        for (int t = first; t < last; ++t) {
            if (!mesh.triangle(t, triangle) || (triangle.faceFlags & DirectMeshTriangle::NeverDrawn))
                continue;
            const DirectMeshCorner* corners = triangle.corners;
            // Corner numbers index the projected vertices and both tables, so a triangle with one
            // out of range is skipped before any lookup.
            bool inRange = true;
            for (int c = 0; c < 3; ++c)
                inRange = inRange && corners[c].vertex >= 0 && corners[c].vertex < vertexCount;
            if (!inRange)
                continue;
            // A one-sided triangle needs the eye strictly in front of its plane; one seen exactly
            // edge on is turned away too.
            if (!(triangle.faceFlags & DirectMeshTriangle::DoubleSided) && !(triangle.plane.distance(mesh.eye) > 0.0f)) {
                ++frameCounters.turnedAway;
                continue;
            }
            Vector3 p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = mesh.projected(corners[c].vertex);
            if (fillMode() == 2) {
                if (!bucketStateApplied()) {
                    applyBucketState(0);
                    markBucketStateApplied();
                }
                // Projected points already have the depth in y and the screen's y in z, as
                // emitLine wants them.
                for (int c = 0; c < 3; ++c)
                    emitLine(p[c], p[(c + 1) % 3], fillColour());
                frameCounters.polygons += 1;
                frameCounters.vertices += 3;
                continue;
            }
            ScreenVertex* target = nullptr;
            if (fillMode() == 1) {
                target = scratch_.data();
            } else if (translucent) {
                // The pool or the frame's records are used up: the rest of the mesh is dropped.
                if (translucentRecordsInUse() >= TranslucentRecordCount || poolUsed_ + 3 > PoolVertices - 1)
                    return true;
                // The place is only borrowed until fileTranslucent accepts the triangle; poolUsed_
                // moves on after that.
                target = &pool_[std::size_t(poolUsed_)];
            } else {
                target = allocate(currentBucket()->batches, 3);
                // Without a batch the rest of the mesh is dropped. Returning false here would draw
                // the earlier triangles twice.
                if (!target)
                    return true;
            }
            for (int c = 0; c < 3; ++c) {
                const DirectMeshCorner& corner = corners[c];
                ScreenVertex& out = target[c];
                const std::size_t vertex = std::size_t(corner.vertex);
                out.x = p[c].x;
                out.y = p[c].z;
                out.rhw = meshRhw_[vertex];
                out.z = 1.0f - out.rhw;
                // Blended materials take the alpha of each corner, others one alpha for the whole
                // material. The fade follows each corner's own depth, so a long triangle can fade
                // along its length.
                const float alpha = fadedAlpha(p[c].y, blended ? corner.colour[3] : material.alpha);
                out.diffuse = (std::uint32_t(std::lround(alpha)) & 0xFFu) << 24 | std::uint32_t(corner.colour[0]) << 16 |
                              std::uint32_t(corner.colour[1]) << 8 | corner.colour[2];
                out.specular = meshFog_[vertex];
                out.u = textured ? corner.u : 0.0f;
                out.v = textured ? corner.v : 0.0f;
            }
            if (fillMode() == 1) {
                if (!bucketStateApplied()) {
                    applyBucketState(0);
                    markBucketStateApplied();
                }
                // scratch_ is overwritten by the next triangle, so this one is drawn at once.
                drawTriangleFan(3, target);
                frameCounters.polygons += 1;
                frameCounters.vertices += 3;
                continue;
            }
            frameCounters.vertices += 3;
            if (translucent) {
                // The record is filed by its nearest corner, as in emitPolygonFrom.
                const float nearest = std::min({p[0].y, p[1].y, p[2].y});
                if (fileTranslucent(3, target, nearest, BinRounding::Nearest))
                    poolUsed_ += 3;
                continue;
            }
            if (overbright && triangle.highlight) {
                ScreenVertex* copy = allocate(overbright_, 3);
                // Running out of batches here costs only the highlight, as the triangle itself is
                // already filed.
                if (!copy)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    copy[c] = target[c];
                    // Keeps the faded alpha and takes the colour from the corner's highlight, so
                    // the second pass fades together with the face.
                    copy[c].diffuse = (target[c].diffuse & 0xFF000000u) | std::uint32_t(corners[c].highlight[0]) << 16 |
                                      std::uint32_t(corners[c].highlight[1]) << 8 | corners[c].highlight[2];
                }
            }
        }
    }
    return true;
}
