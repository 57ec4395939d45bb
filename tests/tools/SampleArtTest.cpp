#include "tools/SampleArt.h"

#include "core/FlexFile.h"
#include "core/Matrix34.h"
#include "render/BitmapInfo.h"
#include "render/Material.h"
#include "scene/AppearanceRecord.h"
#include "scene/BitmapManager.h"
#include "scene/ElementInstance.h"
#include "scene/MeshRecord.h"
#include "scene/MeshBuffer.h"
#include "scene/StoredBitmap.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/MeshShapes.h"
#include "tools/SampleArtWriter.h"
#include "tools/SkeletonSource.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> entryOf(const std::string& path, int index)
{
    FlexFile archive(path.c_str(), win::GENERIC_READ, 0, 1);
    const FlexEntry entry = archive.getEntry(index);
    if (!archive.isOpen() || entry.offset < 0 || entry.size <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size));
    if (archive.readEntry(index, bytes.data(), entry.size, 0) != entry.size)
        return {};
    return bytes;
}

constexpr const char* smallArt = R"({
  "cellTexture": {"size": 32, "mipLevels": 2},
  "bitmaps": [
    {"id": 1, "width": 16, "frames": 2, "mipLevels": 2, "surfaceFlags": 256, "pattern": "grass", "colours": [[40, 120, 30], [90, 160, 60]]},
    {"id": 4001, "width": 16, "height": 32, "mipLevels": 1, "keyed": true, "pattern": "leaves", "colours": [[0, 200, 0]]}
  ],
  "appearances": [
    {"id": 7, "levels": [[{"shape": "box", "centre": [0, 0, 10], "size": [20, 30, 20], "bitmap": 1}]]},
    {"id": 9, "lodDistances": [600], "levels": [
      [{"shape": "cylinder", "size": [10, 10, 100], "bitmap": 1}, {"shape": "cross", "centre": [0, 0, 60], "size": [80, 80, 80], "bitmap": 4001}],
      [{"shape": "cone", "size": [60, 60, 140], "sides": 4, "colour": [10, 90, 20]}]]}
  ]
})";

constexpr const char* smallWorld = R"({"types": [], "maps": [
  {"number": 3, "label": "Test", "width": 16, "height": 16, "baseHeight": 100, "waterHeight": 0,
   "hills": [{"x": 8, "y": 8, "radius": 6, "height": 1500}],
   "textureBands": [{"below": 1000, "index": 1}, {"index": 1}]}]})";

// The files written from a small source are what the game's readers accept: bitmaps with their
// infos, mip levels and colour keys in all three archives, a palette, appearance records with
// checked mesh records and level-of-detail thresholds, and the cells' terrain textures.
TEST(SampleArt, WritesFilesTheGameReads)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parse(smallArt, error)) << error;
    ASSERT_TRUE(world.parse(smallWorld, error)) << error;
    testsupport::TempDir game;
    ASSERT_TRUE(SampleArtWriter::write(art, world, game.path(), error)) << error;
    const std::string folder = game.path() + "/static/";

    {
        std::FILE* f = std::fopen((folder + "sorn.pal").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::vector<std::uint8_t> bytes(2048);
        const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ASSERT_EQ(size, 1024u);
        EXPECT_EQ(bytes[254 * 4 + 0], 255); // the colour key's entry: magenta
        EXPECT_EQ(bytes[254 * 4 + 1], 0);
        EXPECT_EQ(bytes[255 * 4 + 1], 255);
    }

    struct Set {
        const char* bitmaps;
        const char* infos;
        bool sixteen;
    };
    for (const Set& set : {Set{"bitmapsh.flx", "sdInfo.flx", false}, Set{"bitmap16.flx", "sdInfo16.flx", true},
                           Set{"bitmapC.flx", "sdInfoC.flx", true}}) {
        SCOPED_TRACE(set.bitmaps);
        BitmapManager bitmaps(folder + set.bitmaps, folder + set.infos);
        const BitmapInfoSource& infos = bitmaps;
        const BitmapInfo* grass = infos.getInfo(1);
        ASSERT_NE(grass, nullptr);
        EXPECT_EQ(grass->log2Width, 4);
        EXPECT_EQ(grass->mipLevels, 2);
        EXPECT_EQ(grass->frameCount, 2);
        EXPECT_EQ(grass->texels16, set.sixteen ? 1 : 0);
        EXPECT_EQ(grass->noColourKey, 1);
        EXPECT_EQ(grass->frameFlagByte, 0x01) << "surface flags 0x100, as the flag byte";
        const std::size_t texel = set.sixteen ? 2 : 1;
        // Level 1 onward: 8 x 8 then 4 x 4 texels.
        EXPECT_EQ(bitmaps.readFrameMip(1, 1, 1).size(), (64u + 16u) * texel);
        const BitmapInfo* leaves = infos.getInfo(4001);
        ASSERT_NE(leaves, nullptr);
        EXPECT_EQ(leaves->noColourKey, 0);
        EXPECT_EQ(leaves->frameFlagByte, 0);
        EXPECT_EQ(leaves->log2Height, 5);
        const std::vector<std::uint8_t> texels = bitmaps.readFrameMip(4001, 0, 0);
        ASSERT_EQ(texels.size(), (16u * 32u + 8u * 16u) * texel);
        int holes = 0;
        for (std::size_t i = 0; i < 16u * 32u; ++i) {
            const unsigned value = set.sixteen ? texels[2 * i] | texels[2 * i + 1] << 8 : texels[i];
            holes += value == (set.sixteen ? 0xF81Fu : 254u);
        }
        EXPECT_GT(holes, 0) << "the leaves have holes";
        EXPECT_LT(holes, 16 * 32);
        EXPECT_EQ(infos.getInfo(2), nullptr);
    }

    const std::vector<std::uint8_t> tree = entryOf(folder + "sappear.flx", 9);
    AppearanceRecord record;
    ASSERT_TRUE(record.parse(tree)) << record.error();
    ASSERT_EQ(record.nodeCount(), 1);
    ASSERT_EQ(record.lodCount(), 2);
    Element element;
    record.applyHeader(element);
    EXPECT_EQ(element.lodThresholds[0], 600 * 600);
    EXPECT_EQ(element.levelForDistance(599 * 599), 0);
    EXPECT_EQ(element.levelForDistance(601 * 601), 1);
    for (int level = 0; level < 2; ++level) {
        const std::uint32_t offset = record.meshOffset(0, level);
        ASSERT_NE(offset, 0u);
        MeshRecord mesh;
        ASSERT_TRUE(MeshRecord::parse(std::span<const std::uint8_t>(tree).subspan(offset), mesh)) << level;
        std::set<int> bitmaps;
        for (int m = 0; m < mesh.materialCount; ++m) {
            Material material;
            ASSERT_TRUE(material.read(std::span<const std::uint8_t>(mesh.materials + 24 * m, 24)));
            bitmaps.insert(material.bitmapId);
            EXPECT_EQ(material.alpha, 255);
            // Keyed leaves keep their colour key; the rest are drawn without one.
            EXPECT_EQ(material.flags & Material::NoColourKey, material.bitmapId == 4001 ? 0u : 1u);
        }
        const std::set<int> expected = level == 0 ? std::set<int>{1, 4001} : std::set<int>{Material::Untextured};
        EXPECT_EQ(bitmaps, expected);
        // Every face points away from the model's axis.
        for (int t = 0; t < mesh.triangleCount && level == 1; ++t) {
            const Vector3 a = mesh.position(mesh.cornerIndex(t, 0)), b = mesh.position(mesh.cornerIndex(t, 1)),
                          c = mesh.position(mesh.cornerIndex(t, 2));
            const Vector3 outward = (c - a).cross(b - a);
            const Vector3 middle = (a + b + c) * (1.0f / 3.0f);
            EXPECT_GT(outward.dot(middle - Vector3(0, 0, middle.z)) + outward.z * (middle.z > 1 ? 1 : -1), 0.0f) << t;
        }
    }
    EXPECT_TRUE(entryOf(folder + "sappear.flx", 8).empty());

    // Four cells of 8 x 8 tiles, each a 32 x 32 bitmap with two mip levels.
    for (const char* name : {"texture8.3", "texture16.3"}) {
        for (int cell = 0; cell < 4; ++cell) {
            const std::vector<std::uint8_t> bytes = entryOf(folder + name, cell);
            BitmapInfo info;
            ASSERT_TRUE(StoredBitmap::describe(bytes, info)) << name << " " << cell;
            EXPECT_EQ(info.width, 32u);
            EXPECT_EQ(info.mipLevels, 2);
        }
        EXPECT_TRUE(entryOf(folder + name, 4).empty());
    }
}

TEST(SampleArt, RefusesBadSources)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{", "malformed JSON"},
        {R"({"bitmaps": [{"id": 1, "width": 48, "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[0]: width and height must be powers of two"},
        {R"({"bitmaps": [{"id": 1, "pattern": "plaid", "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[0].pattern: \"plaid\" is no known pattern"},
        {R"({"bitmaps": [{"id": 1, "colours": [[1, 2, 3]]}, {"id": 1, "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[1]: bitmap 1 is listed twice"},
        {R"({"bitmaps": [{"id": 1, "width": 16, "mipLevels": 5, "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[0].mipLevels: 5 is outside 0..4"},
        {R"({"bitmaps": [{"id": 1, "surfaceFlags": 300, "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[0].surfaceFlags: must be a multiple of 256"},
        {R"({"bitmaps": [{"id": 1, "surfaceFlags": 65536, "colours": [[1, 2, 3]]}], "appearances": []})",
         "bitmaps[0].surfaceFlags: 65536 is outside 0..65280"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "levels": [[{"size": [1, 1, 1], "bitmap": 5}]]}]})",
         "appearances[0]: uses bitmap 5, which is not listed"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "levels": [[{"shape": "torus", "size": [1, 1, 1]}]]}]})",
         "appearances[0].levels[0][0].shape: \"torus\" is no known shape"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "levels": [[{"size": [1, 1, 1]}], [{"size": [1, 1, 1]}]]}]})",
         "appearances[0].lodDistances: must give one distance fewer than there are levels"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "levels": [[{"size": [1, 0, 1]}]]}]})",
         "appearances[0].levels[0][0].size: must be positive"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "levels": [[{"shape": "quad", "size": [1, 1, 1], "window": [0.5, 0, 0.25, 1]}]]}]})",
         "appearances[0].levels[0][0].window: must have u0 < u1 and v0 < v1"},
        {R"({"bitmaps": [], "appearances": [{"id": 8000, "levels": [[{"size": [1, 1, 1]}]]}]})",
         "appearances[0].id: 8000 is outside 0..7999"},
        // Jointed nodes: each after its parent, ids once, bitmaps listed.
        {R"({"bitmaps": [], "appearances": [{"id": 1, "nodes": [{"id": 20, "parent": 0}, {"id": 21, "parent": 22}]}]})",
         "appearances[0].nodes[1].parent: must be 0 for the first node only, else an earlier node's id"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "nodes": [{"id": 20, "parent": 0}, {"id": 20, "parent": 20}]}]})",
         "appearances[0].nodes[1].id: is listed twice"},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "nodes": [{"id": 20, "parent": 0, "turn": {"axis": "w", "degrees": 90}}]}]})",
         "appearances[0].nodes[0].turn.axis: is not \"x\", \"y\" or \"z\""},
        {R"({"bitmaps": [], "appearances": [{"id": 1, "nodes": [{"id": 20, "parent": 0, "shapes": [{"size": [1, 1, 1], "bitmap": 5}]}]}]})",
         "appearances[0]: uses bitmap 5, which is not listed"},
    };
    for (const Case& c : cases) {
        SampleArt art;
        std::string error;
        EXPECT_FALSE(art.parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_TRUE(art.bitmaps.empty() && art.appearances.empty());
    }
}

// The avatar's appearance is jointed on the sample skeleton: one node per bone, with the bone's
// number, parent and offset, so the humanoid's clips turn its parts.
TEST(SampleArt, TheAvatarsAppearanceStandsOnTheSampleSkeleton)
{
    SampleArt art;
    SampleWorld world;
    SkeletonSource humanoid;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(humanoid.parseFile(SAMPLE_HUMANOID_SOURCE, error)) << error;
    const SampleWorld::ItemType* avatar = world.findType(0);
    ASSERT_NE(avatar, nullptr);
    const SampleArt::Appearance* look = nullptr;
    for (const SampleArt::Appearance& a : art.appearances)
        if (a.id == avatar->appearance)
            look = &a;
    ASSERT_NE(look, nullptr);
    // The skeleton's bones, then the equipment hard points (nodes without meshes).
    ASSERT_GT(look->nodes.size(), humanoid.bones.size());
    for (std::size_t n = humanoid.bones.size(); n < look->nodes.size(); ++n)
        EXPECT_EQ(look->nodes[n].name.rfind("HARD_", 0), 0u) << look->nodes[n].name;
    for (std::size_t n = 0; n < humanoid.bones.size(); ++n) {
        const SkeletonSource::Bone& bone = humanoid.bones[n];
        const SampleArt::Node& node = look->nodes[n];
        EXPECT_EQ(node.nameId, bone.number) << bone.name;
        EXPECT_EQ(node.parentNameId, bone.parent < 0 ? 0 : humanoid.bones[std::size_t(bone.parent)].number) << bone.name;
        EXPECT_EQ(node.offset, bone.offset) << bone.name;
    }

    // Written, the record's nodes carry those numbers and the model stands on the ground.
    const std::size_t index = static_cast<std::size_t>(look - art.appearances.data());
    const std::vector<std::uint8_t> bytes = SampleArtWriter::appearanceRecord(art, static_cast<int>(index));
    AppearanceRecord record;
    ASSERT_TRUE(record.parse(bytes)) << record.error();
    ASSERT_EQ(record.nodeCount(), static_cast<int>(look->nodes.size()));
    for (std::size_t n = 0; n < humanoid.bones.size(); ++n) {
        ElementInstance node;
        record.readNode(static_cast<int>(n), node);
        EXPECT_EQ(node.nameId, humanoid.bones[n].number);
    }
    EXPECT_GT(record.header().cylinderHeight, 90.0f);
}

// A blow's sphere lies on the hand's hard point's z axis at the weapon's reach: the weapon hand's
// hard point is written turned half round x, so that its z axis runs down the hand, and the sword
// it holds has its blade along +z, over the reach of its weapon row (30).
TEST(SampleArt, TheWeaponHandsHardPointRunsAlongTheSwordsBlade)
{
    SampleArt art;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    // The record reads the bytes in place: they are kept here.
    std::vector<std::uint8_t> bytes[2];
    const auto record = [&](int id, std::vector<std::uint8_t>& kept, AppearanceRecord& out) {
        for (std::size_t i = 0; i < art.appearances.size(); ++i)
            if (art.appearances[i].id == id) {
                kept = SampleArtWriter::appearanceRecord(art, static_cast<int>(i));
                return out.parse(kept);
            }
        return false;
    };
    AppearanceRecord humanoid, sword;
    ASSERT_TRUE(record(87, bytes[0], humanoid));
    ASSERT_TRUE(record(88, bytes[1], sword));
    bool found = false;
    for (int n = 0; n < humanoid.nodeCount(); ++n) {
        ElementInstance node;
        humanoid.readNode(n, node);
        if (node.nameId != 31)
            continue;
        found = true;
        const Vector3 z = node.getOrientation().toMatrix() * Vector3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(z.z, -1.0f, 1e-4f);
    }
    EXPECT_TRUE(found) << "no HARD_1 node";
    EXPECT_GE(sword.header().vectorB.z, 0.0f);
    EXPECT_GT(sword.header().vectorC.z, 30.0f);
}

// A model of one node has a root that no name finds: neither a registered name (a pick over a
// sword would otherwise read the name of a bone) nor an unregistered one, which looks for 0.
TEST(SampleArt, OneNodeModelsHaveRootsNoNameFinds)
{
    SampleArt art;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::set<int> named{0};
    for (const SampleTexts::Name& name : texts.registry)
        named.insert(name.number);
    int checked = 0;
    for (std::size_t index = 0; index < art.appearances.size(); ++index) {
        if (!art.appearances[index].nodes.empty())
            continue;
        const std::vector<std::uint8_t> bytes = SampleArtWriter::appearanceRecord(art, static_cast<int>(index));
        AppearanceRecord record;
        ASSERT_TRUE(record.parse(bytes)) << record.error();
        ASSERT_EQ(record.nodeCount(), 1);
        ElementInstance root;
        record.readNode(0, root);
        EXPECT_FALSE(named.count(root.nameId)) << "appearance " << art.appearances[index].id << " root " << root.nameId;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Every lidded container type of the sample world has a lid node named "Hinge_L" in the registry,
// so that its lid swings instead of snapping open.
TEST(SampleArt, LiddedContainersCarryTheRegisteredHingeNode)
{
    SampleArt art;
    SampleWorld world;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    int hinge = 0;
    for (const SampleTexts::Name& name : texts.registry)
        if (name.name == "Hinge_L")
            hinge = name.number;
    ASSERT_NE(hinge, 0);
    int checked = 0;
    for (int lidded : {1221, 1887, 590, 1888, 3321}) {
        const SampleWorld::ItemType* type = world.findType(lidded);
        if (!type)
            continue;
        bool found = false;
        for (const SampleArt::Appearance& look : art.appearances)
            if (look.id == type->appearance)
                for (const SampleArt::Node& node : look.nodes)
                    found = found || node.nameId == hinge;
        EXPECT_TRUE(found) << lidded;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The furniture NPCs use stands them, seats them and lays them at hard point 133 of its model.
TEST(SampleArt, FurnitureCarriesItsStandingPoint)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    for (int furniture : {605, 551, 546}) {
        const SampleWorld::ItemType* type = world.findType(furniture);
        ASSERT_NE(type, nullptr) << furniture;
        bool found = false;
        for (const SampleArt::Appearance& look : art.appearances)
            if (look.id == type->appearance)
                for (const SampleArt::AttachPoint& point : look.attachPoints)
                    found = found || point.kind == 133;
        EXPECT_TRUE(found) << furniture;
    }
}

// The look the sample world gives an item type, or null when the type or its look is missing.
const SampleArt::Appearance* lookOfType(const SampleArt& art, const SampleWorld& world, int number)
{
    const SampleWorld::ItemType* type = world.findType(number);
    if (!type)
        return nullptr;
    for (const SampleArt::Appearance& look : art.appearances)
        if (look.id == type->appearance)
            return &look;
    return nullptr;
}

// A wound's blood splat is solid and dropped a unit above the whole unit under the bleeding body
// (z 1014.4: at 1015). It lies flat with its top within that whole unit (1014 to 1015), so the body
// standing there steps onto it by less than a unit once instead of rising with every bite.
TEST(SampleArt, BloodSplatsLieFlatUnderTheUnitTheyAreDroppedFrom)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    for (int splat : {1322, 1324, 1325}) {
        const SampleArt::Appearance* look = lookOfType(art, world, splat);
        ASSERT_TRUE(look && !look->levels.empty()) << splat;
        const auto mesh = MeshShapes::build(look->levels[0], 0, {});
        EXPECT_LT(mesh->maximum.z, 0.0f) << splat;
        EXPECT_GT(mesh->maximum.z, -1.0f) << splat;
        EXPECT_LE(mesh->maximum.z - mesh->minimum.z, 1.0f) << splat;
    }
}

// What a wound or a death leaves (pools, stains, splats, the torso's spray, a blow's spark) has a
// look of its own, small and low, instead of the 40-unit block an item without one is drawn as.
TEST(SampleArt, BodyEffectsHaveSmallLooksOfTheirOwn)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    for (int effect : {3759, 1322, 1324, 1325, 2654, 2658, 3770, 5656}) {
        const SampleArt::Appearance* look = lookOfType(art, world, effect);
        ASSERT_TRUE(look && !look->levels.empty()) << effect;
        const auto mesh = MeshShapes::build(look->levels[0], 0, {});
        EXPECT_LE(mesh->maximum.z - mesh->minimum.z, 10.0f) << effect;
    }
}

// Every item the sample world places has a look of its own instead of the 40-unit block drawn for
// an item without one (appearance 0), which stands solid where it lies. A look that is never drawn
// is passable too: a marker or timer neither shows nor stops a character.
TEST(SampleArt, NoPlacedItemIsDrawnAsTheFallBackBlock)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::set<int> checked;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items) {
            if (!checked.insert(item.type).second)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << item.type << " on map " << map.number);
            const SampleWorld::ItemType* type = world.findType(item.type);
            const SampleArt::Appearance* look = nullptr;
            for (const SampleArt::Appearance& a : art.appearances)
                if (type && type->appearance != 0 && a.id == type->appearance)
                    look = &a;
            if (!look) {
                ADD_FAILURE() << "drawn as the fall-back block";
                continue;
            }
            for (const std::vector<ShapeSpec>& level : look->levels) {
                const auto mesh = MeshShapes::build(level, 0, {});
                for (int t = 0; t < mesh->triangleCount(); ++t) {
                    const auto flags = MeshBuffer::field<std::uint32_t>(mesh->getTriangle(t), MeshBuffer::TriangleFlags);
                    if (flags & 0x8) {
                        EXPECT_TRUE(flags & 0x10) << "an unseen triangle stops characters";
                    }
                }
            }
        }
}

// Every texel the merchant list's button face shows lies where a click settles the trade
// (u 128..160, v 92..144), so the whole button presses: a face shows only texels between its corners'.
TEST(SampleArt, TheMerchantButtonFaceIsAllClickable)
{
    SampleArt art;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    const SampleArt::Appearance* list = nullptr;
    for (const SampleArt::Appearance& look : art.appearances)
        if (look.id == 293)
            list = &look;
    ASSERT_TRUE(list && !list->levels.empty());
    int corners = 0;
    for (const ShapeSpec& shape : list->levels[0]) {
        if (shape.bitmap != 6861)
            continue;
        const auto mesh = MeshShapes::build({shape}, 0, {});
        for (int t = 0; t < mesh->triangleCount(); ++t)
            for (int c = 0; c < 3; ++c, ++corners) {
                const std::uint8_t* corner = mesh->getCorner(t, c);
                const int u = int(std::trunc(MeshBuffer::field<float>(corner, MeshBuffer::CornerU) * 256.0f));
                const int v = int(std::trunc(MeshBuffer::field<float>(corner, MeshBuffer::CornerV) * 256.0f));
                EXPECT_TRUE(u >= 128 && u <= 160 && v > 91 && v <= 144) << "texel " << u << ", " << v;
            }
    }
    EXPECT_GT(corners, 0);
}

// A material is marked faceted (each corner lit by its own face) only when all its triangles are
// flat: a box's top under a light overhead is then lit whatever side shares its corners.
TEST(SampleArt, MaterialsOfFlatFacesAloneAreFaceted)
{
    ShapeSpec box;
    box.shape = "box";
    box.size = Vector3(10, 10, 10);
    box.flat = true;
    ShapeSpec drum = box;
    drum.shape = "cylinder";
    drum.flat = false;
    const struct {
        std::vector<ShapeSpec> shapes;
        bool faceted;
    } cases[] = {{{box}, true}, {{drum}, false}, {{box, drum}, false}};
    for (const auto& c : cases) {
        const auto mesh = MeshShapes::build(c.shapes, 0, {});
        ASSERT_EQ(mesh->materialCount(), 1);
        Material m;
        ASSERT_TRUE(m.read(std::span<const std::uint8_t>(mesh->getMaterials(), Material::StoredSize)));
        EXPECT_EQ((m.flags & Material::Faceted) != 0, c.faceted) << c.shapes.size() << " shapes, " << c.shapes[0].shape;
        EXPECT_TRUE(m.flags & Material::NoColourKey);
    }
}

// The shipped sources agree: every item type's appearance and every terrain texture the maps use
// exists in the art.
TEST(SampleArt, TheSampleWorldHasArtForEveryTypeAndTerrain)
{
    SampleArt art;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::set<int> appearances;
    for (const SampleArt::Appearance& a : art.appearances)
        appearances.insert(a.id);
    EXPECT_TRUE(appearances.count(0)) << "the fall-back appearance";
    for (const SampleWorld::ItemType& type : world.types)
        EXPECT_TRUE(appearances.count(type.appearance)) << type.name << " has no appearance " << type.appearance;
    // The models the effects hang on bones: the fire's empty node and the flourish's five hand models.
    for (int hung : {1206, 2606, 1141, 281, 2901, 2861})
        EXPECT_TRUE(appearances.count(hung)) << "no appearance " << hung;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::TextureBand& band : map.textureBands)
            EXPECT_NE(art.findBitmap(band.index), nullptr) << "map " << map.number << " texture " << band.index;
    // The cellar's creeper stands on growing ground, all round it as far as it spits (400 units).
    const SampleWorld::Map* ridge = nullptr;
    for (const SampleWorld::Map& map : world.maps)
        if (map.number == 2)
            ridge = &map;
    ASSERT_NE(ridge, nullptr);
    bool creeper = false;
    for (const SampleNpcs::Npc& npc : world.npcs) {
        if (npc.map != 2 || npc.creatureType != 19 || npc.number == 45) // 45: the young creeper template
            continue;
        creeper = true;
        for (int tx = (npc.x - 400) / 128; tx <= (npc.x + 400) / 128; ++tx) {
            for (int ty = (npc.y - 400) / 128; ty <= (npc.y + 400) / 128; ++ty) {
                const SampleArt::Bitmap* ground = art.findBitmap(ridge->textureOf(tx, ty, ridge->heightAt(tx, ty)));
                ASSERT_NE(ground, nullptr);
                EXPECT_EQ(ground->surfaceFlags & 0x100u, 0x100u) << "tile " << tx << ", " << ty;
            }
        }
    }
    EXPECT_TRUE(creeper);
    // The water the world view draws: lake, murky water and lava surfaces.
    for (int water : {49, 22, 43})
        EXPECT_NE(art.findBitmap(water), nullptr) << water;
}

} // namespace
