#pragma once
// The sample world's drawable content as its readable source describes it (data/sample-art.json):
// procedural texture bitmaps and appearances built from simple solids, one level of detail each.
// SampleArtWriter turns it into the game's bitmap, bitmap-info, palette, appearance and terrain
// texture files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/MeshShapes.h"
#include "tools/TextureGenerator.h"

class SampleArt {
public:
    struct Bitmap {
        int id = 0;
        std::string note;
        int width = 64;
        int height = 64;
        int frames = 1;
        int mipLevels = 0;
        bool keyed = false; // transparent where the pattern leaves holes
        // The ground's surface flags where this is a terrain texture (0x100: plants grow there);
        // multiples of 0x100, carried as the frames' flag byte.
        std::uint32_t surfaceFlags = 0;
        TextureSpec texture;
    };
    // A node of a jointed appearance: its registry number (a bone of the skeleton its clips turn),
    // its parent's number (0 for the root), its offset from the parent, its turn about one of the
    // parent's axes (a hard point whose z axis must run along what it holds) and its solids, placed
    // relative to the node.
    struct Node {
        std::string name;
        int nameId = 0;
        int parentNameId = 0;
        Vector3 offset;
        char turnAxis = 'x';
        float turnDegrees = 0.0f;
        std::vector<ShapeSpec> shapes;
    };
    // A named point of the model (a seat, a muzzle), found by its kind.
    struct AttachPoint {
        int kind = 0;
        Vector3 at;
    };
    struct Appearance {
        int id = 0;
        std::string note;
        // Either one node with levels of detail, or jointed nodes of one level.
        std::vector<Node> nodes;
        std::vector<std::vector<ShapeSpec>> levels; // level-of-detail meshes, finest first
        std::vector<int> lodDistances;              // where each level but the last ends (units)
        std::vector<AttachPoint> attachPoints;      // on the finest level
        std::string billboard;                      // "", "full" or "upright"
        std::string collision = "mesh";             // "mesh", "cylinder" or "sphere"
        bool unlit = false;                         // drawn at its own colours, whatever the light
        float mass = 0.0f;
    };

    // Reads and checks the JSON text. False, with a message naming the offending entry in error.
    bool parse(std::string_view json, std::string& error);
    bool parseFile(const std::string& path, std::string& error);

    const Bitmap* findBitmap(int id) const;

    // Size and mip levels of each cell's pre-rendered terrain texture.
    int cellTextureSize = 64;
    int cellTextureMipLevels = 3;
    std::vector<Bitmap> bitmaps;
    std::vector<Appearance> appearances;
};
