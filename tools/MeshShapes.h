#pragma once
// Simple solids for the sample world's appearances, added to a mesh record being built: boxes,
// cylinders and cones, rough rocks, gable roofs, upright quads and flat sheets facing up or down, each
// textured with one bitmap (or flat coloured) and wound so that their faces point outward; and sky domes, seen from inside,
// coloured in bands from rim to top.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vector3.h"
#include "tools/TextureGenerator.h"

class MeshBuffer;

struct ShapeSpec {
    std::string shape = "box"; // box, cylinder, cone, rock, roof, quad, cross, dome, sheet, undersheet
    Vector3 centre;            // box, rock, dome, sheet, undersheet: centre; cylinder, cone, roof, quad, cross: base centre
    Vector3 size{1, 1, 1};     // full extent in x, y, z (cylinder and cone: diameter in x and y)
    int sides = 8;             // cylinder, cone, rock
    double topScale = 1.0;     // cylinder: top radius over bottom radius
    int bitmap = -1;           // -1: untextured
    int frame = 0;
    Rgb colour{255, 255, 255};
    // dome: the colour at its rim, blended band by band to `colour` at the top; the rim bends
    // down below the centre's height by a tenth of the radius so that it can fade out there
    Rgb horizonColour{255, 255, 255};
    bool flat = false;         // faces take their own normal
    bool doubleSided = false;  // no back-face test
    bool passable = false;     // characters pass through it and touch it (a contact region)
    bool unseen = false;       // never drawn: its triangles only give the look its bounds
    int seed = 1;              // rock
    double roughness = 0.25;   // rock
    double repeat = 1.0;       // texture repeats across a face or around a cylinder (at most 1)
    // quad, cross: the part of the texture a face shows, u0, v0, u1, v1 (v0 at the top edge)
    std::array<double, 4> window{0, 0, 1, 1};
};

class MeshShapes {
public:
    static const std::vector<std::string>& names();
    // Triangles the shape needs at most.
    static int triangleCount(const ShapeSpec& spec);
    static void add(MeshBuffer& buffer, const ShapeSpec& spec);
    // A packed record of the shapes: triangles sorted into one material per bitmap (alpha 255,
    // keyed bitmaps with the colour key in force), normals, bounds and index lists; flags added
    // to the record's flags. A billboard's card turns about the vertical to face the eye, so its
    // corners take upward normals, which the turn leaves alone: with the card's own normals it
    // would turn its shadowed side to an eye that looks toward the sun.
    // materialFlags are added to every material's flags (0x100: drawn at its own colour, unlit).
    static std::unique_ptr<MeshBuffer> build(const std::vector<ShapeSpec>& shapes, std::uint32_t flags,
                                             const std::vector<int>& keyedBitmaps, std::uint32_t materialFlags = 0);
};
