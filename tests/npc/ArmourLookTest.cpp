// The avatar's armour looks (body nodes swapping meshes with a set's model), pieces worn and taken
// off in a world of items, and the worn-set block.

#include "npc/ArmourTable.h"

#include <cstdio>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "core/RegistryManager.h"
#include "core/SaveStream.h"
#include "platform/win/Profile.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/TempDir.h"
#include "npc/NPCDataManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"

namespace {

// Registry numbers of the body nodes, one or more per piece.
const struct {
    const char* name;
    int number;
    int piece;
} BodyNodes[] = {
    {"HEAD", 11, 0}, {"LEFT_HAND", 12, 1}, {"RIGHT_THIGH", 13, 2}, {"LEFT_BICEP", 14, 3},
    {"TORSO", 15, 4}, {"NECK", 16, 4}, {"RIGHT_FOOT", 17, 5},
};
constexpr int RootNode = 99;
constexpr int BodyMeshes = -1;

// Which model made each mesh: an appearance, or BodyMeshes.
std::map<const Mesh*, int> madeBy;
std::vector<int> modelsAsked;
Element* body = nullptr;

Element* modelOf(int appearance)
{
    auto* element = new Element;
    auto root = new ElementInstance;
    root->nameId = RootNode;
    element->addNode(root);
    for (const auto& node : BodyNodes) {
        auto* instance = new ElementInstance;
        instance->nameId = node.number;
        instance->parentNameId = RootNode;
        auto mesh = std::make_unique<Mesh>();
        madeBy[mesh.get()] = appearance;
        instance->setMeshChain(std::move(mesh));
        element->addNode(instance);
    }
    element->rebuildFlatOrder();
    return element;
}

Element* setModel(int appearance)
{
    modelsAsked.push_back(appearance);
    return appearance == 3028 ? nullptr : modelOf(appearance);   // set 1's appearance has no record
}

class ArmourLook : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::string text;
        for (const auto& node : BodyNodes)
            text += std::to_string(node.number) + " " + node.name + "\r\n";
        registry_.loadText(text);
        madeBy.clear();
        modelsAsked.clear();
        body_.reset(modelOf(BodyMeshes));
        body = body_.get();
        setArmourModelSources(setModel, [] { return body; });
        wornArmourSets.fill(0);
    }
    void TearDown() override
    {
        setArmourModelSources(nullptr, nullptr);
        wornArmourSets.fill(0);
        NpcWorld::TearDown();
    }

    // The model whose mesh each body node now shows, in BodyNodes order.
    std::vector<int> shown() const
    {
        std::vector<int> models;
        for (const auto& node : BodyNodes)
            models.push_back(madeBy[body_->findNode(node.number, nullptr, 0)->mesh()]);
        return models;
    }

    RegistryManager registry_;
    std::unique_ptr<Element> body_;
};

TEST_F(ArmourLook, AWholeSetDressesEveryPieceAndTheWornSetsFollowTheSetsRows)
{
    const struct {
        int set;
        std::array<int, ArmourPieces> worn;
        int model;   // shown on every node after, BodyMeshes for none
    } cases[] = {
        {3, {3, 3, 3, 3, 3, 3}, 3192},
        {8, {0, 8, 8, 8, 8, 8}, 3224},   // set 8 has no helmet: the piece is bare
        {0, {0, 0, 0, 0, 0, 0}, 3225},   // the bare body of a new game
        {1, {1, 1, 1, 1, 1, 1}, 3225},   // a set without a model keeps the look
        {12, {1, 1, 1, 1, 1, 1}, 3225},  // no such set: nothing changes
        {-1, {1, 1, 1, 1, 1, 1}, 3225},
    };
    for (const auto& c : cases) {
        applyArmourSetLook(c.set);
        EXPECT_EQ(wornArmourSets, c.worn) << "set " << c.set;
        EXPECT_EQ(shown(), std::vector<int>(std::size(BodyNodes), c.model)) << "set " << c.set;
    }
}

TEST_F(ArmourLook, AfterALoadEachPieceShowsItsWornSet)
{
    wornArmourSets = {3, 0, 0, 7, 5, 0};
    reapplyAvatarArmourLooks();
    EXPECT_EQ(shown(), (std::vector<int>{3192, BodyMeshes, BodyMeshes, 3595, 1008, 1008, BodyMeshes}));
    EXPECT_EQ(modelsAsked, (std::vector<int>{3192, 3595, 1008}));
    EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{3, 0, 0, 7, 5, 0}));
}

TEST_F(ArmourLook, WearingAndTakingOffPiecesChangesTheLook)
{
    const int B = BodyMeshes;
    std::vector<ItemHandle> removed;
    ItemHandle chest(make(*map->itemStore(), 4638, 1200, 1200));
    wearArmourPiece(chest, removed);
    EXPECT_EQ(shown(), (std::vector<int>{B, B, B, B, 3192, 3192, B}));
    // Type 4957 covers gauntlets, vambraces and chest: the worn set-3 chest turns bare, then all
    // three show set 9.
    ItemHandle gauntlets(make(*map->itemStore(), 4957, 1300, 1300));
    wearArmourPiece(gauntlets, removed);
    EXPECT_EQ(shown(), (std::vector<int>{B, 3191, B, 3191, 3191, 3191, B}));
    ItemHandle off;
    ASSERT_TRUE(takeOffArmourAt(15, WorldPoint(1000, 1000, 0), off));
    EXPECT_EQ(shown(), (std::vector<int>{B, 3225, B, 3225, 3225, 3225, B}));
    EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{}));
}

TEST_F(ArmourLook, WithoutAnAvatarModelOnlyTheWornSetsChange)
{
    setArmourModelSources(setModel, [] { return static_cast<Element*>(nullptr); });
    wornArmourSets = {4, 4, 4, 4, 4, 4};
    applyArmourSetLook(0);
    reapplyAvatarArmourLooks();
    EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{}));
    EXPECT_TRUE(modelsAsked.empty());
}

TEST(WornArmourBlock, RoundTripsAndRefusesAnotherVersionOrAnUnknownSet)
{
    auto blockOf = [](std::uint32_t version, std::array<std::int32_t, ArmourPieces> sets) {
        std::FILE* file = std::tmpfile();
        SaveStreamScope scope(file);
        SaveStream::writeU32(version);
        for (std::int32_t set : sets)
            SaveStream::writeI32(set);
        std::rewind(file);
        return file;
    };
    wornArmourSets = {2, 0, 11, 0, 6, 1};
    std::FILE* saved = std::tmpfile();
    {
        SaveStreamScope scope(saved);
        saveWornArmour();
        EXPECT_FALSE(SaveStream::error);
    }
    EXPECT_EQ(std::ftell(saved), 28);
    std::rewind(saved);
    wornArmourSets.fill(0);
    {
        SaveStreamScope scope(saved);
        EXPECT_TRUE(loadWornArmour());
    }
    std::fclose(saved);
    EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{2, 0, 11, 0, 6, 1}));

    const struct {
        const char* what;
        std::uint32_t version;
        std::array<std::int32_t, ArmourPieces> sets;
    } refused[] = {{"version 2", 2, {}}, {"set 12", 1, {0, 0, 12, 0, 0, 0}}, {"set -1", 1, {0, 0, 0, 0, 0, -1}}};
    for (const auto& c : refused) {
        std::FILE* file = blockOf(c.version, c.sets);
        SaveStreamScope scope(file);
        EXPECT_FALSE(loadWornArmour()) << c.what;
        std::fclose(file);
        EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{2, 0, 11, 0, 6, 1})) << c.what;
    }
    wornArmourSets.fill(0);
}

} // namespace

TEST(ArmourDefence, TheWornSetsAddTheirDefenceAndADrawStaysWithinTheMaxima)
{
    const std::array<int, ArmourPieces> saved = wornArmourSets;
    struct Case {
        const char* name;
        std::array<int, ArmourPieces> sets;
        int defence;
    };
    const Case cases[] = {
        {"nothing", {0, 0, 0, 0, 0, 0}, 0},
        {"the full set 6", {6, 6, 6, 6, 6, 6}, 75},
        // One item of set 9 covers gauntlets, vambraces and chest: 0 + 0 + 5.
        {"set 9's three-piece item", {0, 9, 0, 9, 9, 0}, 5},
        {"mixed", {3, 1, 7, 2, 4, 11}, 6 + 1 + 3 + 4 + 15 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wornArmourSets = c.sets;
        EXPECT_EQ(getArmourDefence(0), c.defence);
        for (int draw = 0; draw < 20; ++draw) {
            const int rolled = getArmourDefence(1);
            EXPECT_GE(rolled, 0);
            EXPECT_LE(rolled, c.defence);
        }
    }
    EXPECT_EQ(getBestArmourTotal(), 75);
    // Without the avatar's combatant the shield gives nothing.
    EXPECT_EQ(getShieldDefence(0), 0);
    wornArmourSets = saved;
}

TEST(ArmourDefence, DefenseDataWritesDecimalRangesAndReadsThemBack)
{
    testsupport::TempDir folder;
    const std::string original = folder.file("original.ini");
    const std::string edited = folder.file("edited.ini");
    ASSERT_TRUE(saveDefenseData(original.c_str()));
    // Every row is written as two decimals, a zero minimum included.
    char value[32] = {};
    win::getPrivateProfileString("DefenseData", "4_6", "", value, sizeof value, original.c_str());
    EXPECT_STREQ(value, "0,25");
    win::getPrivateProfileString("DefenseData", "0_0", "", value, sizeof value, original.c_str());
    EXPECT_STREQ(value, "0,0");

    // A range read back is drawn from; a missing row reads as none and a number past a byte is cut
    // to 255.
    const std::array<int, ArmourPieces> saved = wornArmourSets;
    ASSERT_TRUE(win::writePrivateProfileString("DefenseData", "4_6", "20,25", edited.c_str()));
    ASSERT_TRUE(win::writePrivateProfileString("DefenseData", "0_6", "3,900", edited.c_str()));
    loadDefenseData(edited.c_str());
    wornArmourSets = {6, 6, 6, 6, 6, 6};
    EXPECT_EQ(getArmourDefence(0), 25 + 255);
    for (int draw = 0; draw < 20; ++draw)
        EXPECT_GE(getArmourDefence(1), 20 + 3);
    loadDefenseData(original.c_str());
    EXPECT_EQ(getArmourDefence(0), 75);
    wornArmourSets = saved;
}
