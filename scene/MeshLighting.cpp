// LightManager::lightMesh: the lit corner colours of one node's mesh from the manager's lights,
// the ambient colour, the element tint and the water around the element.

#include "scene/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/ElementInstance.h"

namespace {

constexpr std::uint32_t Tinted = 0x01;
constexpr std::uint32_t Faceted = 0x02;
constexpr std::uint32_t Shiny = 0x80;
constexpr std::uint32_t UnlitMaterial = 0x100;
constexpr std::uint32_t WholeMesh = 0x200;
constexpr std::uint32_t TwoSided = 0x400;
constexpr std::uint32_t WaterMesh = 0x100;

constexpr std::uint32_t Done = 0x08;
constexpr std::uint32_t OutOfReach = 0x04;

enum { Unbounded, Dynamic, StaticSum, High };

// 0..255, truncated; not-a-number (from damaged records) as 0.
std::uint8_t clampByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

// The colour a triangle's tinted material multiplies with: the triangle's flat colour.
void materialColour(const MeshRecord& r, int triangle, float out[3])
{
    const std::uint8_t* t = r.triangle(triangle) + 112;
    for (int c = 0; c < 3; ++c)
        out[c] = t[c];
}

// The fourth element totals the weights beside the weighted colour, so the combining step can
// later turn the sum into a mean. A colour negated for a Negative light lowers the sum yet still
// raises the weight.
void add(float sums[4], const float colour[3], float w)
{
    for (int c = 0; c < 3; ++c)
        sums[c] += w * colour[c];
    sums[3] += w;
}

// Uses only the 3x3 part of the matrix, so no translation enters; it suits directions and would
// give wrong results for points.
Vector3 turn(const Matrix34& m, const Vector3& v)
{
    return Vector3(m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                   m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                   m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z);
}

} // namespace

// Colours each corner without looking at any light: the base, white or the triangle's own colour
// when its material is Tinted, times the tint. The highlight is cleared too, on the corners and in
// the triangle's flag, so nothing from an earlier lit pass stays behind.
void LightManager::flatPath(ElementInstance& node, float tint[3])
{
    Mesh& mesh = *node.mesh();
    const MeshRecord& r = mesh.record();
    for (MeshTriangle& t : mesh.getTriangles()) {
        const Material* m = mesh.materialOf(t.source);
        float base[3] = {255.0f, 255.0f, 255.0f};
        if (m && (m->flags & Tinted))
            materialColour(r, t.source, base);
        for (MeshCorner& c : t.corners) {
            for (int k = 0; k < 3; ++k) {
                c.colour[k] = clampByte(base[k] * tint[k]);
                c.specular[k] = 0;
            }
        }
        t.corners[0].specularFlag = 0;
    }
}

// Takes one light sample at the node's position, with the record's radius, and spreads it over all
// corners, so normals play no part. Triangles counted as flat ignore the sample and get base times
// tint as in flatPath. The result is 3 for each triangle that did use the sample.
int LightManager::wholeMeshPath(ElementInstance& node, const std::list<LightListEntry>& lights, float tint[3])
{
    Mesh& mesh = *node.mesh();
    const MeshRecord& r = mesh.record();
    float colour[3];
    float highlight[3];
    computeLightAt(node.worldPosition, r.radius, colour, highlight, &lights);
    int work = 0;
    for (MeshTriangle& t : mesh.getTriangles()) {
        const Material* m = mesh.materialOf(t.source);
        const std::uint32_t mf = m ? m->flags : 0;
        const bool flat = (mf & UnlitMaterial) || flatOverride || (mesh.flags & Mesh::Unlit);
        float base[3] = {255.0f, 255.0f, 255.0f};
        if (mf & Tinted)
            materialColour(r, t.source, base);
        for (MeshCorner& c : t.corners)
            for (int k = 0; k < 3; ++k) {
                if (flat) {
                    c.colour[k] = clampByte(base[k] * tint[k]);
                    c.specular[k] = 0;
                } else {
                    // The sampled colour is already on the 0..255 scale, so the base is brought
                    // down to a factor first: light 200, tint 1 and base 128 give 200 * 128 / 255
                    // = 100.39, stored as 100.
                    c.colour[k] = clampByte(colour[k] * tint[k] * ((mf & Tinted) ? base[k] / 255.0f : 1.0f));
                    c.specular[k] = clampByte(highlight[k]);
                }
            }
        if (!flat)
            work += 3;
    }
    return work;
}

// Chooses between the whole-mesh path, the flat path and full corner lighting. The full path
// clears the scratch, adds the unbounded lights, then the point lights, and finally combines the
// sums into corner colours. Static point lights are kept in a row of their own and saved on the
// corners, so a mesh flagged LitBefore reuses them. The result is a work count, in the full path
// one per triangle for each light that passed the reach tests.
int LightManager::lightMesh(ElementInstance& node, const std::list<LightListEntry>& lights, float tintR, float tintG,
                            float tintB, int itemType, int waterState, float waterLevel, float waterDepth)
{
    Mesh* meshPtr = node.mesh();
    if (!meshPtr || !meshPtr->hasRecord() || meshPtr->record().triangleCount == 0)
        return 0;
    Mesh& mesh = *meshPtr;
    const MeshRecord& r = mesh.record();
    float tint[3] = {tintR, tintG, tintB};
    const Material* firstMaterial = mesh.materialOf(0);
    const bool waterMesh = r.flags & WaterMesh;
    // The scratch holds ScratchSize vertices and corners; a larger mesh is lit as a whole.
    const bool tooLarge = r.positionCount > ScratchSize || 3 * r.triangleCount > ScratchSize;
    // This test comes before the scratch is touched, since the code below indexes it by vertex and
    // by 3 * triangle + corner without further checks. Only the first material is asked for
    // WholeMesh, and it decides for the entire mesh. Water meshes escape the quality 0 rule but
    // not the others.
    if ((lightQuality == 0 && !waterMesh) || (lightQuality == 1 && r.radius < 400.0f && itemType != 0) ||
        (firstMaterial && (firstMaterial->flags & WholeMesh)) || tooLarge)
        return wholeMeshPath(node, lights, tint);
    if (flatOverride || (mesh.flags & Mesh::Unlit)) {
        flatPath(node, tint);
        return 0;
    }

    const bool litBefore = mesh.flags & Mesh::LitBefore;
    const int T = r.triangleCount;
    const int P = r.positionCount;
    // The scratch is reused from mesh to mesh, so the entries this mesh will use must be zeroed or
    // its sums would start from the previous mesh's light.
    for (int i = 0; i < P; ++i) {
        std::memset(vertexScratch_[i].sums, 0, sizeof vertexScratch_[i].sums);
        vertexScratch_[i].state = 0;
        vertexScratch_[i].cosine = 0.0f;
        vertexScratch_[i].distance = 0.0f;
    }
    std::vector<std::uint32_t> materialFlags(T, 0);
    for (int i = 0; i < T; ++i) {
        const Material* m = mesh.materialOf(i);
        materialFlags[i] = m ? m->flags : 0;
        for (int c = 0; c < 3; ++c) {
            CornerScratch& cs = cornerScratch_[3 * i + c];
            std::memset(cs.sums, 0, sizeof cs.sums);
            cs.vertex = r.cornerIndex(i, c);
            // A shared corner gathers light in its vertex's sums, once per light for all triangles
            // meeting there. A Faceted one keeps its own sums and normal, which leaves the edge
            // hard, unless smoothAll overrides it.
            cs.shared = !((materialFlags[i] & Faceted) && !smoothAll);
            cs.cosine = 0.0f;
        }
    }
    // The shared vertex normal: the normal of the first corner that uses the vertex.
    std::vector<Vector3> vertexNormal(P);
    std::vector<bool> normalSet(P, false);
    for (int i = 0; i < T; ++i)
        for (int c = 0; c < 3; ++c) {
            const int v = r.cornerIndex(i, c);
            if (!normalSet[v]) {
                vertexNormal[v] = r.cornerNormal(i, c);
                normalSet[v] = true;
            }
        }
    // Expects a unit direction in mesh space, the space of the record's normals. TwoSided surfaces
    // take the absolute value, so light from behind at -0.6 counts as 0.6.
    auto cosineOf = [&](int i, int c, const Vector3& direction) {
        const CornerScratch& cs = cornerScratch_[3 * i + c];
        float d = (cs.shared ? vertexNormal[cs.vertex] : r.cornerNormal(i, c)).dot(direction);
        if (materialFlags[i] & TwoSided)
            d = std::fabs(d);
        return d;
    };
    // Both the adding loops and the combining step fetch their sums here, so they agree on where a
    // corner's light lies.
    auto sumsOf = [&](int i, int c) -> float(*)[4] {
        CornerScratch& cs = cornerScratch_[3 * i + c];
        return cs.shared ? vertexScratch_[cs.vertex].sums : cs.sums;
    };
    int work = 0;

    // Unbounded lights.
    for (const LightListEntry& e : ambientList_) {
        const LightSource& l = *e.light;
        float colour[3];
        // Negative lights take colour away: the sign is changed here, and the weights stay
        // positive.
        for (int k = 0; k < 3; ++k)
            colour[k] = (l.flags & LightSource::Negative) ? -static_cast<float>(l.colour[k]) : l.colour[k];
        // Done holds for one light only; left set, it would make the next light skip the shared
        // vertices.
        for (int v = 0; v < P; ++v)
            vertexScratch_[v].state = 0;
        // Turning the light into mesh space once avoids transforming every normal. The direction
        // is measured from the node's position, so the whole mesh sees the light from one side.
        Vector3 direction = turn(node.inverseWorld, l.position - node.worldPosition);
        direction.normalize();
        for (int i = 0; i < T; ++i) {
            ++work;
            // Skipped before any vertex is marked Done, so a lit triangle sharing the vertex can
            // still light it.
            if (materialFlags[i] & UnlitMaterial)
                continue;
            for (int c = 0; c < 3; ++c) {
                CornerScratch& cs = cornerScratch_[3 * i + c];
                if (cs.shared && (vertexScratch_[cs.vertex].state & Done))
                    continue;
                // Marked before the brightness test, so a vertex facing away is not tried again.
                // The first lit triangle to reach a shared vertex therefore settles its TwoSided
                // and Shiny treatment for this light.
                if (cs.shared)
                    vertexScratch_[cs.vertex].state |= Done;
                const float d = cosineOf(i, c, direction);
                // Falloff lets light wrap past the edge: with falloff 1 and a cosine of 0, M is
                // 0.5, and the factor 1.5 below lifts it to 0.75. With falloff 0, M is the plain
                // cosine.
                float M = (l.falloff + d) / (l.falloff + 1.0f);
                if (M <= 0.0f)
                    continue;
                M = std::min(M * 1.5f, 1.0f);
                float(*sums)[4] = sumsOf(i, c);
                add(sums[Unbounded], colour, M);
                if (highlightEnabled && (l.flags & LightSource::Highlight))
                    add(sums[High], colour, M);
                if (highlightEnabled && (materialFlags[i] & Shiny)) {
                    // The highlight begins at a cosine of 0.8 and climbs steeply: 0.84 gives s =
                    // 0.2 and a weight of 0.6, and the weight is full from about 0.867.
                    float s = (d - 0.8f) * 5.0f;
                    if (s >= 0.0f)
                        add(sums[High], colour, std::min(s * 3.0f, 1.0f));
                }
            }
        }
    }

    // Point lights.
    int taken = 0;
    for (const LightListEntry& e : lights) {
        if (taken >= maxCount || !pointLightsEnabled)
            break;
        // Counted before the tests below, so ambient, static and distant entries also use up
        // places of maxCount, and the order of the list matters.
        ++taken;
        const LightSource& l = *e.light;
        if (l.isAmbient())
            continue;
        const bool isStatic = l.flags & LightSource::Static;
        // The corners' saved static sums already hold these lights; adding them again would be
        // wasted work, as the combining step reads the saved sums instead.
        if (isStatic && litBefore)
            continue;
        float colour[3];
        for (int k = 0; k < 3; ++k)
            colour[k] = (l.flags & LightSource::Negative) ? -static_cast<float>(l.colour[k]) : l.colour[k];
        const float R = effectiveRadius(l);
        // A cheap sphere test in world space first; the box test below, in mesh space, is tighter
        // for long or flat meshes.
        if ((l.position - node.worldCentre).length() - r.radius > R)
            continue;
        const Vector3 lp = node.inverseWorld * l.position;
        if (lp.x < r.boxMinimum.x - R || lp.y < r.boxMinimum.y - R || lp.z < r.boxMinimum.z - R ||
            lp.x > r.boxMaximum.x + R || lp.y > r.boxMaximum.y + R || lp.z > r.boxMaximum.z + R)
            continue;
        // Distance and direction are worked out once per vertex and serve shared and faceted
        // corners alike. Assigning the state also clears the previous light's Done.
        for (int v = 0; v < P; ++v) {
            VertexScratch& vs = vertexScratch_[v];
            Vector3 toLight = lp - r.position(v);
            const float squared = toLight.lengthSquared();
            vs.state = 0;
            if (squared > R * R) {
                vs.state = OutOfReach;
                continue;
            }
            vs.distance = std::sqrt(squared);
            toLight.normalize();
            vs.direction = toLight;
        }
        for (int i = 0; i < T; ++i) {
            ++work;
            if (materialFlags[i] & UnlitMaterial)
                continue;
            for (int c = 0; c < 3; ++c) {
                CornerScratch& cs = cornerScratch_[3 * i + c];
                VertexScratch& vs = vertexScratch_[cs.vertex];
                if (vs.state & OutOfReach)
                    continue;
                // Faceted corners do not look at Done, since each has sums of its own to fill even
                // where they meet at one vertex.
                if (cs.shared) {
                    if (vs.state & Done)
                        continue;
                    vs.state |= Done;
                }
                const float d = cosineOf(i, c, vs.direction);
                const float M = (l.falloff + d) / (l.falloff + 1.0f);
                if (M <= 0.0f)
                    continue;
                // Strength falls in a line to 0 at R and reaches 1.5 at distance 50; closer in it
                // is squared, up to 5.5. With R = 250, distance 150 gives 0.75, and distance 0
                // gives 1.875, squared to about 3.52. A reach of 50 or less uses 5.5 throughout,
                // which also keeps the divisor above zero.
                float V = R - 50.0f > 0.0f ? 1.5f * (R - vs.distance) / (R - 50.0f) : 5.5f;
                V = std::max(V, 0.0f);
                if (V > 1.5f)
                    V = std::min(V * V, 5.5f);
                const float w = std::min(V * M, 1.0f);
                float(*sums)[4] = sumsOf(i, c);
                add(sums[isStatic ? StaticSum : Dynamic], colour, w);
                if (highlightEnabled && (l.flags & LightSource::Highlight))
                    add(sums[High], colour, w);
                if (highlightEnabled && (materialFlags[i] & Shiny)) {
                    const float h = V * (d - 0.8f) * 5.0f;
                    if (h >= 0.0f)
                        add(sums[High], colour, std::min(h, 1.0f));
                }
            }
        }
    }

    // Combine.
    const float uniformWater = waterState == 1 && waterDepth > 0.0f ? std::max(1.0f - waterDepth * 0.004f, 0.1f) : 1.0f;
    for (int i = 0; i < T; ++i) {
        MeshTriangle& t = mesh.getTriangles()[i];
        float base[3] = {255.0f, 255.0f, 255.0f};
        const bool tinted = materialFlags[i] & Tinted;
        if (tinted)
            materialColour(r, i, base);
        bool highlight = false;
        for (int c = 0; c < 3; ++c) {
            MeshCorner& corner = t.corners[c];
            if (materialFlags[i] & UnlitMaterial) {
                for (int k = 0; k < 3; ++k) {
                    corner.colour[k] = clampByte(base[k] * tint[k]);
                    corner.specular[k] = 0;
                }
                continue;
            }
            float(*sums)[4] = sumsOf(i, c);
            float staticSums[4];
            if (litBefore)
                std::copy_n(corner.staticSums, 4, staticSums);
            else
                std::copy_n(sums[StaticSum], 4, staticSums);
            float unbounded[4];
            std::copy_n(sums[Unbounded], 4, unbounded);
            // Overlapping lights become a weighted mean, while a total of 1 or less stays as it
            // is, so weak light remains dim. Red 200 at weight 1 and red 100 at weight 0.5 sum to
            // 250 over 1.5, giving about 167.
            if (unbounded[3] > 1.0f)
                for (int k = 0; k < 3; ++k)
                    unbounded[k] /= unbounded[3];
            float point[4];
            // Static and moving lights are joined before the division so that they share one
            // limit.
            for (int k = 0; k < 4; ++k)
                point[k] = staticSums[k] + sums[Dynamic][k];
            if (point[3] > 1.0f)
                for (int k = 0; k < 3; ++k)
                    point[k] /= point[3];
            float high[4];
            std::copy_n(sums[High], 4, high);
            if (high[3] > 1.0f)
                for (int k = 0; k < 3; ++k)
                    high[k] /= high[3];
            if (high[3] > 0.0f)
                highlight = true;
            // Water dims only the ambient and unbounded light, not the point lights. State 1 uses
            // one factor for the mesh; state 2 works per corner from its depth below waterLevel,
            // and only where an unbounded light reached it. Depth 100 gives 0.6, and from 225 on
            // the factor rests at 0.1.
            float f = uniformWater;
            if (waterState == 2) {
                f = 1.0f;
                if (unbounded[3] > 0.0f) {
                    const float depth = waterLevel - mesh.getVertices()[corner.vertex].world.z;
                    if (depth > 0.0f)
                        f = std::max(1.0f - depth * 0.004f, 0.1f);
                }
            }
            for (int k = 0; k < 3; ++k) {
                // Negative lights can push the sum below zero, so it is limited before the tint
                // and base scale it.
                const float lit = std::clamp(point[k] + (static_cast<float>(ambientColour[k]) + unbounded[k]) * f,
                                             0.0f, 255.0f);
                corner.colour[k] = clampByte(lit * tint[k] * (tinted ? base[k] / 255.0f : 1.0f));
                corner.specular[k] = clampByte(high[k]);
            }
            // Saved before any division, because a later call adds its own moving lights to these
            // sums and their weight.
            if (!litBefore)
                std::copy_n(sums[StaticSum], 4, corner.staticSums);
        }
        t.corners[0].specularFlag = highlight ? 1 : 0;
    }
    return work;
}
