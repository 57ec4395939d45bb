// The sample world's armour: every piece type of the twelve sets is an item with a look, and each
// set's model carries meshes on the body's nodes of the pieces the set has, under the body's node
// numbers, so that wearing a piece exchanges them with the body's.

#include "core/RegistryManager.h"
#include "npc/ArmourTable.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleRegistry.h"
#include "tools/SampleTexts.h"
#include "tools/SampleArt.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The set models' appearances, set 0 (the bare body) first.
constexpr int SetModels[ArmourSets] = {3225, 3028, 3193, 3192, 3190, 1008, 3223, 3595, 3224, 3191, 3222, 3460};

const SampleArt::Appearance* appearance(const SampleArt& art, int id)
{
    for (const SampleArt::Appearance& look : art.appearances)
        if (look.id == id)
            return &look;
    return nullptr;
}

TEST(SampleArmour, EveryPieceOfTheTwelveSetsIsAnItemAndShowsOnTheBody)
{
    SampleArt art;
    SampleWorld world;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    RegistryManager registry;
    registry.loadText(sampleRegistryText(texts));
    const SampleArt::Appearance* body = appearance(art, world.findType(0)->appearance);
    ASSERT_NE(body, nullptr);
    for (int set = 0; set < ArmourSets; ++set) {
        const SampleArt::Appearance* model = appearance(art, SetModels[set]);
        ASSERT_NE(model, nullptr) << "set " << set;
        for (const SampleArt::Node& node : model->nodes) {
            const auto own = std::find_if(body->nodes.begin(), body->nodes.end(),
                                          [&](const SampleArt::Node& n) { return n.name == node.name; });
            ASSERT_NE(own, body->nodes.end()) << "set " << set << " " << node.name;
            EXPECT_EQ(node.nameId, own->nameId) << "set " << set << " " << node.name;
        }
        for (int piece = 0; piece < ArmourPieces; ++piece) {
            const int type = getArmourType(piece, set);
            if (type == 0)
                continue;
            const SampleWorld::ItemType* item = world.findType(type);
            ASSERT_NE(item, nullptr) << "type " << type;
            EXPECT_NE(appearance(art, item->appearance), nullptr) << "type " << type;
            const auto shown = std::count_if(model->nodes.begin(), model->nodes.end(), [&](const SampleArt::Node& n) {
                return armourPieceOfNode(n.nameId) == piece && !n.shapes.empty();
            });
            EXPECT_GT(shown, 0) << "set " << set << " piece " << piece << " has nothing to show";
        }
    }
}

} // namespace
