/*
 * Takes triangles and lines from world or camera space to the back end's emit functions. The plain
 * draw calls project and classify: a primitive that fits is emitted and one wholly beyond a single
 * edge is dropped, both giving 0; otherwise the crossed planes come back and nothing is drawn. The
 * caller hands those bits to a clipping call, which cuts the primitive and emits what is left.
 * View, clip distances, screen size and current bucket are shared state and must be set
 * beforehand. The other virtual-style defaults serve back ends that lack a feature.
 */
#include "render/Rasterizer.h"

#include <cmath>
#include <span>

namespace {

// Read when no view is set: identity transform, unit focal lengths, centre at the origin.
const RasterView defaultView;

// The planes of the camera-space triangle clipper, in the order they are taken.
constexpr int cameraClipOrder[] = {Rasterizer::OutNear, Rasterizer::OutMiddle, Rasterizer::OutFar,
                                   Rasterizer::OutLeft, Rasterizer::OutRight,  Rasterizer::OutTop,
                                   Rasterizer::OutBottom};
// Triangles already in screen space are cut at the four screen edges alone; depth bits in their
// plane mask have no effect.
constexpr int screenClipOrder[] = {Rasterizer::OutLeft, Rasterizer::OutRight, Rasterizer::OutTop,
                                   Rasterizer::OutBottom};
// Lines are not cut at the middle plane, so that bit is ignored for them.
constexpr int lineClipOrder[] = {Rasterizer::OutNear, Rasterizer::OutFar,  Rasterizer::OutLeft,
                                 Rasterizer::OutRight, Rasterizer::OutTop, Rasterizer::OutBottom};

} // namespace

Rasterizer::Rasterizer() = default;

Rasterizer::~Rasterizer() = default;

// The fade ends at the fade distance and starts one fade length before it: distance 1000 and
// length 200 give a start of 800. A distance of 0 switches it off.
void Rasterizer::setFadeDistance(float distance)
{
    if (distance != fadeDistance_)
        fadeDistance_ = distance;
    fadeStart_ = fadeDistance_ - fadeLength_;
    fadeEnabled_ = distance != 0.0f;
}

void Rasterizer::setFadeLength(float length)
{
    if (length != fadeLength_)
        fadeLength_ = length;
    // The start depends on both values, so either setter has to work it out again.
    fadeStart_ = fadeDistance_ - fadeLength_;
    fadeEnabled_ = length != 0.0f;
}

void Rasterizer::setFarClipDistance(float distance) { farClip_ = distance; }

void Rasterizer::setMiddleClipDistance(float distance) { middleClip_ = distance; }

void Rasterizer::setNearClipDistance(float distance) { nearClip_ = distance; }

// The width and height are also the right and bottom limits used by classify and by the
// screen-space clipping.
void Rasterizer::setDisplayMode(int width, int height, int depth)
{
    screenWidth_ = width;
    screenHeight_ = height;
    screenDepth_ = depth;
}

// Only the Glide card has a gamma ramp of its own; the other back ends draw with the desktop's.
bool Rasterizer::supportsGamma() { return false; }

// Without a gamma ramp (supportsGamma false) there is nothing to set.
void Rasterizer::setGamma(float, float, float) {}

// Reports 1, the gamma that changes nothing, in keeping with setGamma having no effect.
void Rasterizer::getGamma(float& red, float& green, float& blue) { red = green = blue = 1.0f; }

void Rasterizer::setMaterialOverride(bool on) { materialOverride_ = on; }

// Only a Direct3D device brackets a frame in a scene; the other back ends draw straight away.
void Rasterizer::beginScene() {}

// As beginScene: no scene to close outside a Direct3D device.
void Rasterizer::endScene() {}

// Only the Direct3D back ends take a whole mesh at once; false: the caller draws it polygon by polygon.
bool Rasterizer::drawMeshDirect(DirectMesh&) { return false; }

// The transform and projection are read through the pointer on every call, so the view must
// outlive its use here. The planes are copies: after they change in the view, setView has to be
// called again. A null view leaves the earlier planes in place.
void Rasterizer::setView(const RasterView* view)
{
    view_ = view;
    if (view) {
        for (int i = 0; i < RasterView::PlaneCount; ++i)
            planes_[i] = view->planes[i];
    }
    fillColour_ = 0xFFFFFFFF;
}

void Rasterizer::toCamera(const RasterVertex& world, RasterVertex& camera) const
{
    const Matrix34& m = (view_ ? *view_ : defaultView).worldToCamera;
    // Copies colours, alpha and texture coordinates along; the position is then replaced. Since it
    // is first read into locals, both arguments may be the same vertex.
    camera = world;
    const float x = world.x;
    const float y = world.depth; // a world-space vertex holds x, y, z in the three position fields
    const float z = world.y;
    camera.x = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
    camera.depth = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
    camera.y = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
}

// Turns a camera-space vertex into pixel coordinates in place and leaves its depth alone. With
// focal length 320, centre (320, 240) and a vertex at x 50, y 50, depth 100, the result is x = 160
// + 320 = 480 and y = 240 - 160 = 80.
void Rasterizer::project(RasterVertex& vertex) const
{
    const RasterView& v = view_ ? *view_ : defaultView;
    // A depth of exactly 0 is replaced for the division only; the vertex keeps its 0, so classify
    // still sees the real depth.
    const float depth = vertex.depth == 0.0f ? 0.0625f : vertex.depth;
    const float inverse = 1.0f / depth;
    vertex.x = v.focalX * vertex.x * inverse + v.centreX;
    vertex.y = v.centreY - v.focalY * vertex.y * inverse;
}

// The same projection for a plain vector, whose y component is the depth and whose z is the
// height.
Vector3 Rasterizer::projectPoint(const Vector3& camera) const
{
    const RasterView& v = view_ ? *view_ : defaultView;
    const float depth = camera.y == 0.0f ? 0.0625f : camera.y;
    return Vector3(v.focalX * camera.x / depth + v.centreX, camera.y, v.centreY - v.focalY * camera.z / depth);
}

// Gives 0 when the vertices are all inside, -1 when they share an outside bit and nothing can be
// visible, and otherwise the union of their bits, which names the planes to clip against. One
// vertex off the left and another off the top share no bit, so the result is OutLeft | OutTop.
// OutMiddle is not tested here; a caller who wants that plane has to add it.
int Rasterizer::classify(const RasterVertex* const* vertices, int count, float left, float top, float right,
                         float bottom, float farLimit) const
{
    int any = 0;
    int all = OutLeft | OutRight | OutTop | OutBottom | OutNear | OutFar;
    for (int i = 0; i < count; ++i) {
        const RasterVertex& v = *vertices[i];
        int out = 0;
        if (v.depth >= 0.0f) {
            // The comparisons ask for inside and set the bit otherwise, so a NaN coordinate counts
            // as outside.
            out |= v.x >= left ? 0 : OutLeft;
            out |= v.x <= right ? 0 : OutRight;
            out |= v.y >= top ? 0 : OutTop;
            out |= v.y <= bottom ? 0 : OutBottom;
            out |= v.depth <= farLimit ? 0 : OutFar;
            out |= v.depth >= nearClip_ ? 0 : OutNear;
        } else {
            // Behind the eye the projection mirrors the edges.
            out |= v.x < left ? 0 : OutLeft;
            out |= v.x > right ? 0 : OutRight;
            out |= v.y < top ? 0 : OutTop;
            out |= v.y > bottom ? 0 : OutBottom;
            out |= OutNear;
        }
        any |= out;
        all &= out;
    }
    // With a count of 0 the shared bits keep their starting value, so the result is -1.
    return all != 0 ? -1 : any;
}

// Expects projected ends as projectPoint returns them, with the depth in y.
int Rasterizer::classifyLine(const Vector3& a, const Vector3& b) const
{
    RasterVertex va;
    RasterVertex vb;
    va.x = a.x;
    va.depth = a.y;
    va.y = a.z;
    vb.x = b.x;
    vb.depth = b.y;
    vb.y = b.z;
    const RasterVertex* both[2] = {&va, &vb};
    return classify(both, 2, 0.0f, 0.0f, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_),
                    farClip_);
}

// Settles the state bits for one primitive and returns its alpha: -1 means that each vertex brings
// its own, any other value holds for the whole primitive. Reads the current bucket, so callers
// check first that there is one.
float Rasterizer::settlePrimitive(const RasterVertex& first)
{
    if (first.overbright != 0)
        state_ |= StateOverbright;
    else
        state_ &= ~StateOverbright;
    if (state_ & StateTranslucent) {
        // Translucent primitives get no overbright pass, whatever their first vertex says; further
        // down the same holds for colour-keyed buckets.
        state_ &= ~StateOverbright;
        if (state_ & StateBlended)
            return -1.0f;
        if (state_ & StateConstantAlpha)
            return static_cast<float>(currentBucket_->alpha);
        return 255.0f;
    }
    if (currentBucket_->flags & MaterialBucket::ColourKeyed)
        state_ &= ~StateOverbright;
    return 255.0f;
}

// When three blended corners have the same alpha, that value becomes the constant: -1 with corners
// of 128 each turns into 128. The clipper then has no alpha to interpolate.
float Rasterizer::settleClipped(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const float alpha = settlePrimitive(a);
    if (alpha < 0.0f && a.alpha == b.alpha && b.alpha == c.alpha)
        return a.alpha;
    return alpha;
}

// Takes projected vertices. 0 means that the caller has nothing more to do, whether the triangle
// was emitted or dropped; a positive result means it was not drawn and has to be clipped against
// those planes.
int Rasterizer::queueTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags)
{
    const RasterVertex* vertices[3] = {&a, &b, &c};
    const int code = classify(vertices, 3, 0.0f, 0.0f, static_cast<float>(screenWidth_),
                              static_cast<float>(screenHeight_), farLimit(drawFlags));
    if (code != 0)
        return code < 0 ? 0 : code;
    // Without a selected bucket there is nothing to file the triangle under.
    if (currentBucket_)
        emitTriangle(a, b, c, settlePrimitive(a));
    return 0;
}

int Rasterizer::drawTriangleCamera(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                   int drawFlags)
{
    // Projection works on copies because clipTriangle still needs the camera-space corners if this
    // attempt reports planes to cut.
    RasterVertex screen[3] = {a, b, c};
    for (RasterVertex& v : screen)
        project(v);
    return queueTriangle(screen[0], screen[1], screen[2], drawFlags);
}

int Rasterizer::drawTriangleWorld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                  int drawFlags)
{
    RasterVertex screen[3];
    toCamera(a, screen[0]);
    toCamera(b, screen[1]);
    toCamera(c, screen[2]);
    for (RasterVertex& v : screen)
        project(v);
    return queueTriangle(screen[0], screen[1], screen[2], drawFlags);
}

// Takes the same world vertices again, with the planes drawTriangleWorld returned. A mask of 0
// makes clipTriangle try the unclipped path first.
void Rasterizer::drawTriangleWorldClipped(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                          int planes)
{
    RasterVertex camera[3];
    toCamera(a, camera[0]);
    toCamera(b, camera[1]);
    toCamera(c, camera[2]);
    clipTriangle(camera[0], camera[1], camera[2], planes);
}

// The signed distance to a plane, zero or more on the inside: a near distance of 10 and a depth of
// 4 give -6. The four side planes are treated as passing through the eye, so no offset is added.
// Left and right use the x and depth parts of the normal, top and bottom the depth and height
// parts.
float Rasterizer::clipDistance(int plane, const RasterVertex& v) const
{
    switch (plane) {
    case OutNear:
        return v.depth - nearClip_;
    case OutMiddle:
        return middleClip_ - v.depth;
    case OutFar:
        return farClip_ - v.depth;
    case OutLeft:
        return planes_[RasterView::Left].normal.x * v.x + planes_[RasterView::Left].normal.y * v.depth;
    case OutRight:
        return planes_[RasterView::Right].normal.x * v.x + planes_[RasterView::Right].normal.y * v.depth;
    case OutTop:
        return planes_[RasterView::Top].normal.y * v.depth + planes_[RasterView::Top].normal.z * v.y;
    default:
        return planes_[RasterView::Bottom].normal.y * v.depth + planes_[RasterView::Bottom].normal.z * v.y;
    }
}

float Rasterizer::clipDistance(int plane, const Vector3& p) const
{
    RasterVertex v;
    v.x = p.x;
    v.depth = p.y;
    v.y = p.z;
    return clipDistance(plane, v);
}

// Mixes the position and whatever the current state draws with; the other fields are copied from
// the first vertex. The state bits must therefore be settled before clipping starts.
void Rasterizer::lerpInto(RasterVertex& out, const RasterVertex& from, const RasterVertex& to, float t,
                          bool perVertexAlpha) const
{
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    out = from;
    out.x = mix(from.x, to.x);
    out.depth = mix(from.depth, to.depth);
    out.y = mix(from.y, to.y);
    if (state_ & StateColour) {
        out.red = mix(from.red, to.red);
        out.green = mix(from.green, to.green);
        out.blue = mix(from.blue, to.blue);
    }
    if (perVertexAlpha)
        out.alpha = mix(from.alpha, to.alpha);
    if (state_ & StateOverbright) {
        out.specularRed = mix(from.specularRed, to.specularRed);
        out.specularGreen = mix(from.specularGreen, to.specularGreen);
        out.specularBlue = mix(from.specularBlue, to.specularBlue);
    }
    if (state_ & StateTextured) {
        out.u = mix(from.u, to.u);
        out.v = mix(from.v, to.v);
    }
}

// Cuts the polygon at one plane, reading one of its two vertex buffers and writing the other.
// False means that nothing is left.
bool Rasterizer::clipAgainst(int plane, bool perVertexAlpha, ClipPolygon& polygon, bool screenSpace) const
{
    const RasterVertex* source = polygon.vertex[polygon.side];
    RasterVertex* target = polygon.vertex[polygon.side ^ 1];
    const int count = polygon.count;
    float distance[MaxClipVertices];
    int inside = 0;
    for (int i = 0; i < count; ++i) {
        distance[i] = screenSpace ? screenDistance(plane, source[i]) : clipDistance(plane, source[i]);
        inside += distance[i] >= 0.0f ? 1 : 0;
    }
    if (inside == 0)
        return false;
    // An uncut polygon stays in its present buffer, so the side must not be flipped here.
    if (inside == count)
        return true;
    int out = 0;
    // Starting with the last vertex as the previous one includes the edge that closes the polygon.
    int previous = count - 1;
    for (int current = 0; current < count && out < MaxClipVertices; previous = current++) {
        const float dc = distance[current];
        const float dp = distance[previous];
        if (dc >= 0.0f) {
            if (dp < 0.0f) {
                // The edge crosses the plane, so the two distances differ in sign and the divisor
                // is not zero. With 3 at the current vertex and -1 at the previous one, t = 3 / 4,
                // three quarters of the way back to the previous vertex. The crossing goes in
                // before the current vertex to keep the winding order.
                lerpInto(target[out++], source[current], source[previous], dc / (dc - dp), perVertexAlpha);
                // The crossing may have taken the last free slot, so room is checked again before
                // the current vertex is added.
                if (out == MaxClipVertices)
                    break;
            }
            target[out++] = source[current];
        } else if (dp >= 0.0f) {
            lerpInto(target[out++], source[current], source[previous], dc / (dc - dp), perVertexAlpha);
        }
    }
    polygon.count = out;
    // The buffer just written becomes the source for the next plane and, after the last one, for
    // the emit call.
    polygon.side ^= 1;
    return out > 0;
}

float Rasterizer::screenDistance(int plane, const RasterVertex& v) const
{
    switch (plane) {
    case OutLeft:
        return v.x;
    case OutRight:
        return static_cast<float>(screenWidth_) - v.x;
    case OutTop:
        return v.y;
    default:
        return static_cast<float>(screenHeight_) - v.y;
    }
}

// With a mask of 0 the whole triangle is tried first, and clipping follows only if that names
// planes. True means that a clipped polygon was emitted, so false also stands for a triangle drawn
// whole.
bool Rasterizer::clipTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes)
{
    if (planes == 0) {
        planes = drawTriangleCamera(a, b, c, 0);
        if (planes == 0)
            return false;
    }
    return clipAndEmit(a, b, c, planes, false);
}

// The counterpart of clipTriangle for vertices that are already projected.
bool Rasterizer::clipPolygon(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes)
{
    if (planes == 0) {
        planes = queueTriangle(a, b, c, 0);
        if (planes == 0)
            return false;
    }
    return clipAndEmit(a, b, c, planes, true);
}

bool Rasterizer::clipAndEmit(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes,
                             bool screenSpace)
{
    if (!currentBucket_)
        return false;
    ClipPolygon polygon;
    polygon.vertex[0][0] = a;
    polygon.vertex[0][1] = b;
    polygon.vertex[0][2] = c;
    polygon.count = 3;
    // Comes before the cuts because lerpInto reads the state bits settled here, and a negative
    // alpha tells it to interpolate the vertex alphas.
    const float alpha = settleClipped(a, b, c);
    const std::span<const int> order = screenSpace ? std::span<const int>(screenClipOrder)
                                                   : std::span<const int>(cameraClipOrder);
    for (int plane : order) {
        if ((planes & plane) && !clipAgainst(plane, alpha < 0.0f, polygon, screenSpace))
            return false;
    }
    // The last argument tells the back end which space the vertices are in: 1 for camera space, 0
    // for already projected ones.
    emitPolygon(polygon.count, polygon.vertex[polygon.side], alpha, screenSpace ? 0 : 1);
    return true;
}

// Follows the return rule of queueTriangle, but lines need no current bucket.
int Rasterizer::queueLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    const int code = classifyLine(a, b);
    if (code != 0)
        return code < 0 ? 0 : code;
    emitLine(a, b, colour);
    return 0;
}

int Rasterizer::drawLineCamera(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    return queueLine(projectPoint(a), projectPoint(b), colour);
}

int Rasterizer::drawLineWorld(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    const Matrix34& m = (view_ ? *view_ : defaultView).worldToCamera;
    return drawLineCamera(m * a, m * b, colour);
}

void Rasterizer::drawLineWorldClipped(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes)
{
    const Matrix34& m = (view_ ? *view_ : defaultView).worldToCamera;
    clipLine3D(m * a, m * b, colour, planes);
}

// Shortens the line plane by plane in camera space, each cut working on the ends left by the one
// before.
void Rasterizer::clipLine3D(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes)
{
    if (planes == 0) {
        planes = drawLineCamera(a, b, colour);
        if (planes == 0)
            return;
    }
    Vector3 ends[2] = {a, b};
    for (int plane : lineClipOrder) {
        if (!(planes & plane))
            continue;
        const float da = clipDistance(plane, ends[0]);
        const float db = clipDistance(plane, ends[1]);
        // Both ends are outside the same plane, so nothing of the line remains. The negated tests
        // make a NaN distance count as outside too.
        if (!(da >= 0.0f) && !(db >= 0.0f))
            return;
        // Moves the outer end to the crossing: distances of -2 and 6 give t = -2 / -8 = 0.25, a
        // quarter of the way to the other end.
        if (da < 0.0f)
            ends[0] = ends[0] + (ends[1] - ends[0]) * (da / (da - db));
        else if (db < 0.0f)
            ends[1] = ends[1] + (ends[0] - ends[1]) * (db / (db - da));
    }
    const RasterView& v = view_ ? *view_ : defaultView;
    Vector3 screen[2];
    // An end that is not in front of the eye has no usable projection and is put at the view's
    // centre instead.
    for (int i = 0; i < 2; ++i)
        screen[i] = ends[i].y > 0.0f ? projectPoint(ends[i]) : Vector3(v.centreX, ends[i].y, v.centreY);
    emitLine(screen[0], screen[1], colour);
}

void Rasterizer::clipLine2D(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes)
{
    // With a mask of 0 the whole line is tried first; a result of 0 means it was drawn or dropped
    // and the work is done.
    if (planes == 0 && drawLineCamera(a, b, colour) == 0)
        return;
    // Bounds on the camera-space x (component x) and y (component z).
    const float width = static_cast<float>(screenWidth_);
    const float height = static_cast<float>(screenHeight_);
    Vector3 ends[2] = {a, b};
    // The four bounds are taken in turn whatever bits the mask holds, and each trims the ends the
    // previous one left.
    for (int bound = 0; bound < 4; ++bound) {
        auto distance = [&](const Vector3& p) {
            switch (bound) {
            case 0:
                return p.x;
            case 1:
                return width - p.x;
            case 2:
                return p.z;
            default:
                return height - p.z;
            }
        };
        const float da = distance(ends[0]);
        const float db = distance(ends[1]);
        if (!(da >= 0.0f) && !(db >= 0.0f))
            return;
        if (da < 0.0f)
            ends[0] = ends[0] + (ends[1] - ends[0]) * (da / (da - db));
        else if (db < 0.0f)
            ends[1] = ends[1] + (ends[0] - ends[1]) * (db / (db - da));
    }
    emitLine(projectPoint(ends[0]), projectPoint(ends[1]), colour);
}

// Fans come from bucket records, which only the back ends that record them (Glide, Direct3D) hold.
void Rasterizer::drawTriangleFan(int, const void*) {}

// A back end that draws each line as it comes (the software one) has no lines waiting.
void Rasterizer::flushLines() {}

// A back end that keeps no bucket records (the software one) has no bucket state to apply.
void Rasterizer::applyBucketState(int) {}

// Only the DirectX back ends keep compressed bitmaps as surfaces to read back; others have none.
std::vector<std::uint8_t> Rasterizer::readBitmapFrame(int, int) { return {}; }

// A back end without a screen of its own (the software one draws into a canvas) saves no picture.
bool Rasterizer::saveScreenshot(const char*) { return false; }

// As saveScreenshot: no screen to capture without a device of its own.
std::vector<std::uint8_t> Rasterizer::captureScreen(bool) { return {}; }

// Only the full-screen back ends (Glide, Direct3D) have a full-screen mode to leave.
void Rasterizer::Sleep() {}

// As Sleep: nothing to take back without a full-screen mode.
void Rasterizer::Wake() {}
