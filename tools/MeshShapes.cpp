#include "tools/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/Material.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"

namespace {

struct Uv {
    float u = 0, v = 0;
};

constexpr double twoPi = 2.0 * std::numbers::pi;

// Record flags of the billboards that turn to face the eye (the node flags' values).
constexpr std::uint32_t billboardFlags = ElementInstance::FullBillboard | ElementInstance::UprightBillboard;

// Adds the triangle a, b, c whose outward side sees them counter-clockwise ((b - a) x (c - a)
// points out); the record keeps the other order.
void face(MeshBuffer& buffer, const ShapeSpec& spec, const Vector3& a, const Vector3& b, const Vector3& c, Uv ua,
          Uv ub, Uv uc)
{
    std::uint8_t* t = buffer.addTriangle(a, c, b);
    if (!t)
        return;
    const Uv uvs[3] = {ua, uc, ub};
    for (int k = 0; k < 3; ++k) {
        std::uint8_t* corner = t + k * MeshBuffer::CornerSize;
        MeshBuffer::setField(corner, MeshBuffer::CornerU, std::clamp(uvs[k].u, 0.0f, 1.0f));
        MeshBuffer::setField(corner, MeshBuffer::CornerV, std::clamp(uvs[k].v, 0.0f, 1.0f));
    }
    std::uint32_t flags = 0;
    if (spec.flat)
        flags |= MeshBuffer::TriangleFlat;
    if (spec.doubleSided)
        flags |= 0x400;
    if (spec.passable)
        flags |= 0x10;
    if (spec.unseen)
        flags |= 0x8;
    MeshBuffer::setField(t, MeshBuffer::TriangleFlags, flags);
    MeshBuffer::setField(t, MeshBuffer::TriangleTexture, static_cast<std::int32_t>(spec.bitmap));
    const bool textured = spec.bitmap >= 0;
    t[MeshBuffer::TriangleColour] = textured ? 255 : spec.colour.r;
    t[MeshBuffer::TriangleColour + 1] = textured ? 255 : spec.colour.g;
    t[MeshBuffer::TriangleColour + 2] = textured ? 255 : spec.colour.b;
    t[MeshBuffer::TriangleType] = static_cast<std::uint8_t>(spec.frame);
}

void quad(MeshBuffer& buffer, const ShapeSpec& spec, const Vector3& a, const Vector3& b, const Vector3& c,
          const Vector3& d, Uv low, Uv high)
{
    // a, b, c, d counter-clockwise seen from outside; a at texture (low.u, high.v), c at (high.u, low.v).
    face(buffer, spec, a, b, c, {low.u, high.v}, high, {high.u, low.v});
    face(buffer, spec, a, c, d, {low.u, high.v}, {high.u, low.v}, low);
}

void quad(MeshBuffer& buffer, const ShapeSpec& spec, const Vector3& a, const Vector3& b, const Vector3& c,
          const Vector3& d, float repeatU = 1.0f, float repeatV = 1.0f)
{
    quad(buffer, spec, a, b, c, d, Uv{0, 0}, Uv{repeatU, repeatV});
}

// True when every triangle of the run takes its own face normal: lighting such a material per
// corner keeps a light straight above from leaving a box's top dark at corners it shares with sides.
bool allFlat(const MeshBuffer& buffer, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        if (!(MeshBuffer::field<std::uint32_t>(buffer.getTriangle(i), MeshBuffer::TriangleFlags) &
              MeshBuffer::TriangleFlat))
            return false;
    return count > 0;
}

void box(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const Vector3 h = spec.size * 0.5f;
    const Vector3& o = spec.centre;
    auto p = [&](int sx, int sy, int sz) { return Vector3(o.x + sx * h.x, o.y + sy * h.y, o.z + sz * h.z); };
    const auto r = static_cast<float>(std::min(1.0, spec.repeat));
    quad(buffer, spec, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), r, r); // south
    quad(buffer, spec, p(1, 1, -1), p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), r, r);     // north
    quad(buffer, spec, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), r, r);     // east
    quad(buffer, spec, p(-1, 1, -1), p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), r, r); // west
    quad(buffer, spec, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), r, r);     // top
    quad(buffer, spec, p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), p(-1, -1, -1), r, r); // bottom
}

void cylinder(MeshBuffer& buffer, const ShapeSpec& spec, double topScale)
{
    const int n = std::max(3, spec.sides);
    const Vector3& o = spec.centre;
    const double rx = spec.size.x * 0.5, ry = spec.size.y * 0.5;
    auto ring = [&](int i, double scale, float z) {
        const double a = twoPi * i / n;
        return Vector3(o.x + static_cast<float>(rx * scale * std::cos(a)), o.y + static_cast<float>(ry * scale * std::sin(a)),
                       o.z + z);
    };
    const float height = spec.size.z;
    const auto repeat = static_cast<float>(std::min(1.0, spec.repeat));
    const Vector3 top = o + Vector3(0, 0, height);
    for (int i = 0; i < n; ++i) {
        const float u0 = repeat * static_cast<float>(i) / n, u1 = repeat * static_cast<float>(i + 1) / n;
        const Vector3 b0 = ring(i, 1.0, 0), b1 = ring(i + 1, 1.0, 0);
        if (topScale > 0.0) {
            const Vector3 t0 = ring(i, topScale, height), t1 = ring(i + 1, topScale, height);
            face(buffer, spec, b0, b1, t1, {u0, 1}, {u1, 1}, {u1, 0});
            face(buffer, spec, b0, t1, t0, {u0, 1}, {u1, 0}, {u0, 0});
            ShapeSpec cap = spec;
            cap.flat = true;
            face(buffer, cap, top, t0, t1, {0.5f, 0.5f}, {0.5f, 0}, {1, 0});
        } else {
            face(buffer, spec, b0, b1, top, {u0, 1}, {u1, 1}, {(u0 + u1) / 2, 0});
        }
        ShapeSpec cap = spec;
        cap.flat = true;
        face(buffer, cap, o, b1, b0, {0.5f, 0.5f}, {1, 1}, {0.5f, 1});
    }
}

// A sphere of `sides` bands whose radius varies with a smooth random bump per vertex.
void rock(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const int bands = std::max(3, spec.sides / 2);
    const int segments = std::max(4, spec.sides);
    const Vector3 h = spec.size * 0.5f;
    auto bump = [&](int i, int j) {
        if (j == 0 || j == bands)
            i = 0; // the poles are single points
        const double phase = spec.seed * 1.7;
        const int k = i % segments;
        return 1.0 + spec.roughness * (std::sin(k * 2.3 + j * 1.3 + phase) * 0.6 + std::cos(k * 1.1 - j * 2.9 + phase) * 0.4);
    };
    auto point = [&](int i, int j) {
        const double theta = std::numbers::pi * j / bands; // from the bottom pole
        const double phi = twoPi * (i % segments) / segments;
        const double r = bump(i, j);
        return Vector3(spec.centre.x + static_cast<float>(h.x * r * std::sin(theta) * std::cos(phi)),
                       spec.centre.y + static_cast<float>(h.y * r * std::sin(theta) * std::sin(phi)),
                       spec.centre.z - static_cast<float>(h.z * r * std::cos(theta)));
    };
    for (int j = 0; j < bands; ++j) {
        for (int i = 0; i < segments; ++i) {
            const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
            const float v0 = 1.0f - static_cast<float>(j) / bands, v1 = 1.0f - static_cast<float>(j + 1) / bands;
            const Vector3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            if (j > 0)
                face(buffer, spec, a, b, c, {u0, v0}, {u1, v0}, {u1, v1});
            if (j < bands - 1)
                face(buffer, spec, a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
        }
    }
}

// A sky dome of `sides` segments round and sides / 2 bands from a rim ring a tenth of the radius
// below the centre up to the top, faces turned inward, each band flat coloured between the horizon
// colour and the top colour.
void dome(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const int bands = std::max(2, spec.sides / 2);
    const int segments = std::max(4, spec.sides);
    const Vector3 h = spec.size * 0.5f;
    auto point = [&](int i, int j) {
        // j = 0 is the rim, a little below the horizon; j = bands is the top.
        const double lift = -0.1 + 1.1 * j / bands;
        const double elevation = std::asin(std::clamp(lift, -1.0, 1.0));
        const double phi = twoPi * (i % segments) / segments;
        return Vector3(spec.centre.x + static_cast<float>(h.x * std::cos(elevation) * std::cos(phi)),
                       spec.centre.y + static_cast<float>(h.y * std::cos(elevation) * std::sin(phi)),
                       spec.centre.z + static_cast<float>(h.z * 2.0 * std::sin(elevation)));
    };
    for (int j = 0; j < bands; ++j) {
        ShapeSpec band = spec;
        const double t = (j + 0.5) / bands;
        auto mix = [t](std::uint8_t low, std::uint8_t high) {
            return static_cast<std::uint8_t>(std::lround(low + (high - low) * t));
        };
        band.colour = {mix(spec.horizonColour.r, spec.colour.r), mix(spec.horizonColour.g, spec.colour.g),
                       mix(spec.horizonColour.b, spec.colour.b)};
        band.bitmap = -1;
        for (int i = 0; i < segments; ++i) {
            const Vector3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            // Counter-clockwise seen from inside.
            face(buffer, band, a, c, b, {0, 1}, {1, 0}, {1, 1});
            if (j < bands - 1)
                face(buffer, band, a, d, c, {0, 1}, {0, 0}, {1, 0});
        }
    }
}

// A gable roof over the box of size x by y, ridge along x, height z, overhanging nothing.
void roof(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const Vector3& o = spec.centre;
    const float hx = spec.size.x / 2, hy = spec.size.y / 2, z = spec.size.z;
    const Vector3 sw = o + Vector3(-hx, -hy, 0), se = o + Vector3(hx, -hy, 0), ne = o + Vector3(hx, hy, 0),
                  nw = o + Vector3(-hx, hy, 0), rw = o + Vector3(-hx, 0, z), re = o + Vector3(hx, 0, z);
    const auto r = static_cast<float>(std::min(1.0, spec.repeat));
    quad(buffer, spec, sw, se, re, rw, r, r);
    quad(buffer, spec, ne, nw, rw, re, r, r);
    ShapeSpec gable = spec;
    gable.flat = true;
    face(buffer, gable, se, ne, re, {0, 1}, {1, 1}, {0.5f, 0});
    face(buffer, gable, nw, sw, rw, {0, 1}, {1, 1}, {0.5f, 0});
}

// An upright quad facing south (-y), or two crossed ones.
void uprightQuad(MeshBuffer& buffer, const ShapeSpec& spec, bool crossed)
{
    const Vector3& o = spec.centre;
    const float hx = spec.size.x / 2, z = spec.size.z;
    const auto& w = spec.window;
    const Uv low{static_cast<float>(w[0]), static_cast<float>(w[1])};
    const Uv high{static_cast<float>(w[2]), static_cast<float>(w[3])};
    quad(buffer, spec, o + Vector3(-hx, 0, 0), o + Vector3(hx, 0, 0), o + Vector3(hx, 0, z), o + Vector3(-hx, 0, z), low, high);
    if (crossed)
        quad(buffer, spec, o + Vector3(0, -hx, 0), o + Vector3(0, hx, 0), o + Vector3(0, hx, z), o + Vector3(0, -hx, z), low,
             high);
}

// A flat quad facing up (+z): texture u runs along +x, v from the north (+y) edge to the south.
void sheet(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const Vector3& o = spec.centre;
    const float hx = spec.size.x / 2, hy = spec.size.y / 2;
    quad(buffer, spec, o + Vector3(-hx, -hy, 0), o + Vector3(hx, -hy, 0), o + Vector3(hx, hy, 0), o + Vector3(-hx, hy, 0));
}

// The same quad facing down (-z), its texture mirrored: u runs from the +x edge to the -x edge, so
// that turned over about the y axis it reads as the sheet above does.
void undersheet(MeshBuffer& buffer, const ShapeSpec& spec)
{
    const Vector3& o = spec.centre;
    const float hx = spec.size.x / 2, hy = spec.size.y / 2;
    quad(buffer, spec, o + Vector3(hx, -hy, 0), o + Vector3(-hx, -hy, 0), o + Vector3(-hx, hy, 0), o + Vector3(hx, hy, 0));
}

} // namespace

const std::vector<std::string>& MeshShapes::names()
{
    static const std::vector<std::string> shapes = {"box", "cylinder", "cone", "rock", "roof", "quad", "cross", "dome", "sheet", "undersheet"};
    return shapes;
}

int MeshShapes::triangleCount(const ShapeSpec& spec)
{
    const int n = std::max(3, spec.sides);
    if (spec.shape == "box")
        return 12;
    if (spec.shape == "cylinder")
        return 4 * n;
    if (spec.shape == "cone")
        return 2 * n;
    if (spec.shape == "rock")
        return 2 * std::max(4, spec.sides) * std::max(3, spec.sides / 2);
    if (spec.shape == "roof")
        return 6;
    if (spec.shape == "dome")
        return 2 * std::max(4, spec.sides) * std::max(2, spec.sides / 2);
    return spec.shape == "cross" ? 4 : 2;
}

void MeshShapes::add(MeshBuffer& buffer, const ShapeSpec& spec)
{
    if (spec.shape == "box")
        box(buffer, spec);
    else if (spec.shape == "cylinder")
        cylinder(buffer, spec, spec.topScale);
    else if (spec.shape == "cone")
        cylinder(buffer, spec, 0.0);
    else if (spec.shape == "rock")
        rock(buffer, spec);
    else if (spec.shape == "roof")
        roof(buffer, spec);
    else if (spec.shape == "dome")
        dome(buffer, spec);
    else if (spec.shape == "sheet")
        sheet(buffer, spec);
    else if (spec.shape == "undersheet")
        undersheet(buffer, spec);
    else
        uprightQuad(buffer, spec, spec.shape == "cross");
}

std::unique_ptr<MeshBuffer> MeshShapes::build(const std::vector<ShapeSpec>& shapes, std::uint32_t flags,
                                              const std::vector<int>& keyedBitmaps, std::uint32_t materialFlags)
{
    int capacity = 0;
    for (const ShapeSpec& spec : shapes)
        capacity += triangleCount(spec);
    auto buffer = MeshBuffer::withCapacity(std::max(capacity, 1));
    for (const ShapeSpec& spec : shapes)
        add(*buffer, spec);
    buffer->sortByMaterial();
    for (int i = 0; i < buffer->materialCount(); ++i) {
        std::uint8_t* stored = buffer->getMaterials() + i * MeshBuffer::MaterialSize;
        Material m;
        m.read(std::span<const std::uint8_t>(stored, Material::StoredSize));
        const bool keyed = std::find(keyedBitmaps.begin(), keyedBitmaps.end(), m.bitmapId) != keyedBitmaps.end();
        m.flags = (keyed ? 0 : Material::NoColourKey) | materialFlags;
        if (allFlat(*buffer, m.firstTriangle, m.triangleCount))
            m.flags |= Material::Faceted;
        m.baseAlpha = m.alpha = 255;
        m.write(std::span<std::uint8_t, Material::StoredSize>(stored, Material::StoredSize));
    }
    buffer->classifyTriangles();
    buffer->computeBounds(true);
    if (flags & billboardFlags) {
        for (int i = 0; i < buffer->triangleCount(); ++i)
            for (int c = 0; c < 3; ++c) {
                std::uint8_t* corner = buffer->getCorner(i, c);
                MeshBuffer::setField(corner, MeshBuffer::CornerNormal, 0.0f);
                MeshBuffer::setField(corner, MeshBuffer::CornerNormal + 4, 0.0f);
                MeshBuffer::setField(corner, MeshBuffer::CornerNormal + 8, 1.0f);
            }
    }
    buffer->sortIndexLists();
    buffer->flags |= flags;
    return buffer;
}
