/*
 * Turns a JSON description of bitmaps and appearances into checked records, refusing the whole
 * source at the first error. Small readers fetch one value each, test its type and range and pass
 * along a path such as "bitmaps[2].colours[0]", so that a message names the exact spot. Larger
 * ones build a bitmap, a shape, detail levels or jointed nodes from them, and the public parse
 * runs these over the lists, then checks what spans entries: repeated ids and shapes that name an
 * unlisted bitmap. Errors travel as exceptions and become a false result with a text only at that
 * outermost call.
 */
#include "tools/SampleArt.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/JsonSource.h"

namespace {

using namespace jsonsource;

// Both ends of the range are allowed. The readers carry on after fail as if the value were good,
// so they depend on fail leaving by exception.
double number(const Json& value, const std::string& where, double low, double high)
{
    if (!value.is_number())
        fail(where, "is not a number");
    const double v = value.get<double>();
    // Written as a negated in-range test because comparisons with NaN are false: a NaN would be
    // refused here, while v < low || v > high would let it through.
    if (!(v >= low && v <= high))
        fail(where, "is outside " + std::to_string(low) + ".." + std::to_string(high));
    return v;
}

// The fallback is returned as it is, without the range test, so callers must pass one that suits
// them. A key that is present with null is not absent: it reaches number and fails there.
double optionalNumber(const Json& object, const char* key, const std::string& where, double low, double high,
                      double fallback)
{
    return object.contains(key) ? number(object[key], where + "." + key, low, high) : fallback;
}

bool optionalBool(const Json& object, const char* key, const std::string& where, bool fallback)
{
    // The test must come before object[key], since indexing a const JSON object with a missing key
    // is not allowed.
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_boolean())
        fail(where + "." + key, "is not true or false");
    return object[key].get<bool>();
}

std::string optionalText(const Json& object, const char* key, const std::string& where, std::string fallback)
{
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_string())
        fail(where + "." + key, "is not a text");
    return object[key].get<std::string>();
}

// Returns a reference into the parsed tree, not a copy, so it is usable only while the root
// document in parse lives.
const Json& array(const Json& object, const char* key, const std::string& where)
{
    const Json& value = field(object, key, where);
    if (!value.is_array())
        fail(where + "." + key, "is not a list");
    return value;
}

// Each part is held to 0..255 before the cast, so narrowing to eight bits loses nothing.
Rgb colour(const Json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 3)
        fail(where, "is not [red, green, blue]");
    return {static_cast<std::uint8_t>(integer(value[0], where, 0, 255)),
            static_cast<std::uint8_t>(integer(value[1], where, 0, 255)),
            static_cast<std::uint8_t>(integer(value[2], where, 0, 255))};
}

Vector3 vector3(const Json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 3)
        fail(where, "is not [x, y, z]");
    return Vector3(static_cast<float>(number(value[0], where, -1e5, 1e5)),
                   static_cast<float>(number(value[1], where, -1e5, 1e5)),
                   static_cast<float>(number(value[2], where, -1e5, 1e5)));
}

// v & (v - 1) clears the lowest set bit, so only a power of two leaves zero: 64 & 63 is 0, but 48
// & 47 is 32. Zero and negatives are ruled out first.
bool powerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Rounds down: 64 gives 6, 100 would also give 6, and 1 gives 0. Callers test for a power of two
// first, so for them the result is exact.
int log2Of(int v)
{
    int n = 0;
    while ((1 << (n + 1)) <= v)
        ++n;
    return n;
}

SampleArt::Bitmap parseBitmap(const Json& entry, const std::string& where)
{
    SampleArt::Bitmap b;
    b.id = integer(field(entry, "id", where), where + ".id", 0, 7999);
    b.note = optionalText(entry, "note", where, "");
    b.width = optionalInteger(entry, "width", where, 1, 256, 64);
    // A missing height takes the width just read, so width has to be parsed first and a lone width
    // makes a square.
    b.height = optionalInteger(entry, "height", where, 1, 256, b.width);
    if (!powerOfTwo(b.width) || !powerOfTwo(b.height))
        fail(where, "width and height must be powers of two");
    b.frames = optionalInteger(entry, "frames", where, 1, 64, 1);
    // The shorter side sets the limit, so halving never takes it below one pixel: 64 x 16 allows
    // min(6, 4) = 4 levels.
    b.mipLevels = optionalInteger(entry, "mipLevels", where, 0, std::min(log2Of(b.width), log2Of(b.height)), 0);
    b.keyed = optionalBool(entry, "keyed", where, false);
    const int surface = optionalInteger(entry, "surfaceFlags", where, 0, 0xFF00, 0);
    // Only whole multiples of 0x100 pass, which keeps the low byte zero: 0x300 is accepted, 0x180
    // is not.
    if (surface % 0x100 != 0)
        fail(where + ".surfaceFlags", "must be a multiple of 256");
    b.surfaceFlags = static_cast<std::uint32_t>(surface);
    b.texture.pattern = optionalText(entry, "pattern", where, "noise");
    const auto& known = TextureGenerator::patterns();
    if (std::find(known.begin(), known.end(), b.texture.pattern) == known.end())
        fail(where + ".pattern", "\"" + b.texture.pattern + "\" is no known pattern");
    const Json& colours = array(entry, "colours", where);
    // The list is required and must hold at least one colour, so a parsed texture has one to draw
    // with.
    if (colours.empty())
        fail(where + ".colours", "is empty");
    for (std::size_t i = 0; i < colours.size(); ++i)
        b.texture.colours.push_back(colour(colours[i], where + ".colours[" + std::to_string(i) + "]"));
    b.texture.scale = optionalNumber(entry, "scale", where, 1, 256, 4);
    // Without a seed the id supplies one, so bitmaps sharing a pattern still get different seeds,
    // and the same source gives the same seeds on each run.
    b.texture.seed = optionalInteger(entry, "seed", where, 0, 1 << 20, b.id + 1);
    return b;
}

// Reads the shape's name first because later defaults depend on it. Only size is required; a field
// that does not apply to the named shape is still range checked and stored.
ShapeSpec parseShape(const Json& entry, const std::string& where)
{
    ShapeSpec s;
    s.shape = optionalText(entry, "shape", where, "box");
    const auto& known = MeshShapes::names();
    if (std::find(known.begin(), known.end(), s.shape) == known.end())
        fail(where + ".shape", "\"" + s.shape + "\" is no known shape");
    if (entry.contains("centre"))
        s.centre = vector3(entry["centre"], where + ".centre");
    s.size = vector3(field(entry, "size", where), where + ".size");
    // Tested after the conversion to float, so a tiny positive number that rounds to zero, such as
    // 1e-60, is refused as well.
    if (s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0)
        fail(where + ".size", "must be positive");
    s.sides = optionalInteger(entry, "sides", where, 3, 32, 8);
    s.topScale = optionalNumber(entry, "topScale", where, 0, 10, 1);
    // Only the range is checked here; parse looks up whether the bitmap is listed. -1 stands for
    // untextured.
    s.bitmap = optionalInteger(entry, "bitmap", where, -1, 7999, -1);
    s.frame = optionalInteger(entry, "frame", where, 0, 255, 0);
    if (entry.contains("colour"))
        s.colour = colour(entry["colour"], where + ".colour");
    // Falls back to the colour settled just above, so a dome given one colour has no blend; keep
    // this after the colour is read.
    s.horizonColour = entry.contains("horizonColour") ? colour(entry["horizonColour"], where + ".horizonColour") : s.colour;
    // Boxes and roofs get a normal per face unless the source says otherwise; in the same way,
    // quads and crosses below are double sided by default.
    s.flat = optionalBool(entry, "flat", where, s.shape == "box" || s.shape == "roof");
    s.doubleSided = optionalBool(entry, "doubleSided", where, s.shape == "quad" || s.shape == "cross");
    s.passable = optionalBool(entry, "passable", where, false);
    s.unseen = optionalBool(entry, "unseen", where, false);
    s.seed = optionalInteger(entry, "seed", where, 0, 1 << 20, 1);
    s.roughness = optionalNumber(entry, "roughness", where, 0, 0.9, 0.25);
    s.repeat = optionalNumber(entry, "repeat", where, 0.01, 1, 1);
    if (entry.contains("window")) {
        const Json& w = entry["window"];
        if (!w.is_array() || w.size() != 4)
            fail(where + ".window", "is not [u0, v0, u1, v1]");
        for (std::size_t i = 0; i < 4; ++i)
            s.window[i] = number(w[i], where + ".window", 0, 1);
        // Strict comparison keeps the window from being empty or mirrored: [0, 0.5, 0.5, 1]
        // passes, [0.5, 0, 0.5, 1] does not.
        if (s.window[0] >= s.window[2] || s.window[1] >= s.window[3])
            fail(where + ".window", "must have u0 < u1 and v0 < v1");
    }
    return s;
}

// Fills the levels, their switching distances and the attach points of an appearance without
// nodes. The 4000 triangle limit applies to each level separately, not to their sum.
void parseLevels(SampleArt::Appearance& a, const Json& entry, const std::string& where)
{
    const Json& levels = array(entry, "levels", where);
    if (levels.empty() || levels.size() > 4)
        fail(where + ".levels", "must hold one to four levels");
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const std::string at = where + ".levels[" + std::to_string(l) + "]";
        if (!levels[l].is_array() || levels[l].empty())
            fail(at, "is not a list of shapes");
        std::vector<ShapeSpec> shapes;
        int triangles = 0;
        for (std::size_t k = 0; k < levels[l].size(); ++k) {
            shapes.push_back(parseShape(levels[l][k], at + "[" + std::to_string(k) + "]"));
            // triangleCount gives an upper bound, so the limit is tested against the most the
            // level could need.
            triangles += MeshShapes::triangleCount(shapes.back());
        }
        if (triangles > 4000)
            fail(at, "needs more than 4000 triangles");
        a.levels.push_back(std::move(shapes));
    }
    if (entry.contains("lodDistances")) {
        const Json& d = array(entry, "lodDistances", where);
        for (std::size_t i = 0; i < d.size(); ++i)
            a.lodDistances.push_back(integer(d[i], where + ".lodDistances[" + std::to_string(i) + "]", 1, 40000));
    }
    // Three levels need two distances, and a single level needs none, so lodDistances may then be
    // left out. Adding one on the left avoids subtracting from an unsigned size.
    if (a.lodDistances.size() + 1 != a.levels.size())
        fail(where + ".lodDistances", "must give one distance fewer than there are levels");
    if (entry.contains("attach")) {
        const Json& points = array(entry, "attach", where);
        if (points.size() > 16)
            fail(where + ".attach", "must hold at most 16 points");
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string at = where + ".attach[" + std::to_string(i) + "]";
            SampleArt::AttachPoint point;
            point.kind = integer(field(points[i], "kind", at), at + ".kind", 0, 255);
            point.at = vector3(field(points[i], "at", at), at + ".at");
            a.attachPoints.push_back(point);
        }
    }
    if (!std::is_sorted(a.lodDistances.begin(), a.lodDistances.end()))
        fail(where + ".lodDistances", "must rise");
}

// Jointed nodes: the first is the root (parent 0), each later one names an earlier node as parent.
void parseNodes(SampleArt::Appearance& a, const Json& nodes, const std::string& where)
{
    if (nodes.empty() || nodes.size() > 64)
        fail(where, "must hold one to 64 nodes");
    std::set<int> known;
    int triangles = 0;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const std::string at = where + "[" + std::to_string(n) + "]";
        SampleArt::Node node;
        node.name = optionalText(nodes[n], "name", at, "");
        node.nameId = integer(nodes[n], "id", at, 1, 65535);
        node.parentNameId = integer(nodes[n], "parent", at, 0, 65535);
        // The first node must have parent 0 and no other may. Since the node's own id is not in
        // known yet, a node cannot name itself or a later one, so parents precede their children
        // and no cycle can form. With ids 5 then 7, node 7 may name 5 but not 7.
        if ((n == 0) != (node.parentNameId == 0) || (n > 0 && !known.count(node.parentNameId)))
            fail(at + ".parent", "must be 0 for the first node only, else an earlier node's id");
        // Inserted only after the parent test, which relies on known holding earlier nodes alone.
        if (!known.insert(node.nameId).second)
            fail(at + ".id", "is listed twice");
        if (nodes[n].contains("offset"))
            node.offset = vector3(nodes[n]["offset"], at + ".offset");
        if (nodes[n].contains("turn")) {
            const Json& turn = nodes[n]["turn"];
            const std::string axis = optionalText(turn, "axis", at + ".turn", "");
            // A missing axis arrives as an empty text and fails here too, so axis[0] below reads a
            // real letter.
            if (axis != "x" && axis != "y" && axis != "z")
                fail(at + ".turn.axis", "is not \"x\", \"y\" or \"z\"");
            node.turnAxis = axis[0];
            node.turnDegrees = static_cast<float>(number(field(turn, "degrees", at + ".turn"), at + ".turn.degrees",
                                                         -360.0, 360.0));
        }
        if (nodes[n].contains("shapes")) {
            const Json& shapes = array(nodes[n], "shapes", at);
            for (std::size_t k = 0; k < shapes.size(); ++k) {
                node.shapes.push_back(parseShape(shapes[k], at + ".shapes[" + std::to_string(k) + "]"));
                triangles += MeshShapes::triangleCount(node.shapes.back());
            }
        }
        a.nodes.push_back(std::move(node));
    }
    // Unlike the limit for levels, this one covers all nodes together.
    if (triangles > 4000)
        fail(where, "need more than 4000 triangles");
}

SampleArt::Appearance parseAppearance(const Json& entry, const std::string& where)
{
    SampleArt::Appearance a;
    a.id = integer(field(entry, "id", where), where + ".id", 0, 7999);
    a.note = optionalText(entry, "note", where, "");
    // Nodes take precedence: when they are present, levels, lodDistances and attach are not read
    // and those lists stay empty.
    if (entry.contains("nodes"))
        parseNodes(a, array(entry, "nodes", where), where + ".nodes");
    else
        parseLevels(a, entry, where);
    a.billboard = optionalText(entry, "billboard", where, "");
    a.unlit = optionalBool(entry, "unlit", where, false);
    if (a.billboard != "" && a.billboard != "full" && a.billboard != "upright")
        fail(where + ".billboard", "is neither \"full\" nor \"upright\"");
    a.collision = optionalText(entry, "collision", where, "mesh");
    if (a.collision != "mesh" && a.collision != "cylinder" && a.collision != "sphere")
        fail(where + ".collision", "is not \"mesh\", \"cylinder\" or \"sphere\"");
    a.mass = static_cast<float>(optionalNumber(entry, "mass", where, 0, 1e6, 0));
    return a;
}

} // namespace

// Builds everything in a local object and moves it over this one only at the end, so a failed
// parse leaves the earlier contents untouched. On success error is not written, so callers should
// go by the return value.
bool SampleArt::parse(std::string_view text, std::string& error)
{
    SampleArt parsed;
    try {
        const Json root = Json::parse(text);
        if (!root.is_object())
            fail("the source", "is not an object");
        if (root.contains("cellTexture")) {
            const Json& cell = root["cellTexture"];
            parsed.cellTextureSize = optionalInteger(cell, "size", "cellTexture", 8, 256, 64);
            if (!powerOfTwo(parsed.cellTextureSize))
                fail("cellTexture.size", "must be a power of two");
            // The default of 3 is not range checked, but it fits every permitted size: the
            // smallest, 8, has log2 3.
            parsed.cellTextureMipLevels =
                optionalInteger(cell, "mipLevels", "cellTexture", 0, log2Of(parsed.cellTextureSize), 3);
        }
        std::set<int> ids;
        // Bitmaps must be read before appearances, whose shapes are looked up among them below.
        const Json& bitmaps = array(root, "bitmaps", "the source");
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            const std::string where = "bitmaps[" + std::to_string(i) + "]";
            parsed.bitmaps.push_back(parseBitmap(bitmaps[i], where));
            if (!ids.insert(parsed.bitmaps.back().id).second)
                fail(where, "bitmap " + std::to_string(parsed.bitmaps.back().id) + " is listed twice");
        }
        // Bitmaps and appearances are numbered separately, so the same number may occur once in
        // each list.
        ids.clear();
        const Json& appearances = array(root, "appearances", "the source");
        for (std::size_t i = 0; i < appearances.size(); ++i) {
            const std::string where = "appearances[" + std::to_string(i) + "]";
            parsed.appearances.push_back(parseAppearance(appearances[i], where));
            const Appearance& a = parsed.appearances.back();
            if (!ids.insert(a.id).second)
                fail(where, "appearance " + std::to_string(a.id) + " is listed twice");
            // Gathers the shape lists of levels and nodes so one loop can check both. The pointers
            // lead into the appearance just added and are used before the next one is appended,
            // which could move it.
            std::vector<const std::vector<ShapeSpec>*> shapeLists;
            for (const auto& level : a.levels)
                shapeLists.push_back(&level);
            for (const Node& node : a.nodes)
                shapeLists.push_back(&node.shapes);
            for (const std::vector<ShapeSpec>* shapes : shapeLists)
                for (const ShapeSpec& s : *shapes)
                    if (s.bitmap >= 0 && !parsed.findBitmap(s.bitmap))
                        fail(where, "uses bitmap " + std::to_string(s.bitmap) + ", which is not listed");
        }
    } catch (const Json::exception& e) {
        // Covers text that is not valid JSON as well as library errors raised while values are
        // being read.
        error = std::string("malformed JSON: ") + e.what();
        return false;
    } catch (const SourceError& e) {
        error = e.what();
        return false;
    }
    *this = std::move(parsed);
    return true;
}

// Reads the whole file into memory before parsing. If it cannot be opened, the object keeps its
// contents, as after a failed parse.
bool SampleArt::parseFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

// A linear search that gives null for an unknown id. The pointer leads into this object's own
// list, so do not keep it across a later successful parse, which replaces that list.
const SampleArt::Bitmap* SampleArt::findBitmap(int id) const
{
    for (const Bitmap& b : bitmaps)
        if (b.id == id)
            return &b;
    return nullptr;
}
