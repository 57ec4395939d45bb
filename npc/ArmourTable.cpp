/*
 * Keeps which armour set the avatar wears on each piece and makes its model, its items and its
 * bonuses follow. Item types and body nodes are looked up in fixed tables, and a look changes by
 * exchanging meshes between the avatar's model and a temporary model of a set. The functions that
 * wear, take off or dress update wornArmourSets and the meshes piece by piece, then call
 * finishLookChange once and hand the sets to applyArmourSet for the bonuses. Loading restores only
 * the set numbers, so looks and bonuses have to be applied afterwards.
 */
#include "npc/ArmourTable.h"

#include <algorithm>
#include <memory>

#include "core/Random.h"
#include "core/RegistryManager.h"
#include "core/SaveStream.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/Type.h"

std::array<int, ArmourPieces> wornArmourSets{};

namespace armourtable {

// Item types by set (rows) and piece (columns); 0 where the set has no such piece.
constexpr int ArmourTypes[ArmourSets][ArmourPieces] = {
    {0, 0, 0, 0, 0, 0},
    {4634, 4633, 4635, 4631, 4632, 4882},
    {4629, 4628, 4630, 4624, 4626, 4625},
    {4616, 4639, 4644, 4636, 4638, 4637},
    {4622, 4621, 4623, 4618, 4620, 4619},
    {4758, 4757, 4759, 4754, 4756, 4755},
    {4752, 4751, 4753, 4748, 4750, 4749},
    {5424, 5423, 5425, 5420, 5422, 5421},
    {0, 4780, 4793, 4779, 4779, 4778},
    {0, 4957, 4958, 4957, 4957, 4958},
    {0, 5108, 5109, 5106, 4900, 5107},
    {0, 0, 0, 0, 0, 5216},
};


// Rows with fewer than four names end in empty entries, which the loops over them test for before
// any lookup. The row order is the piece numbering used by all the tables here.
constexpr RegistryName PieceNodes[ArmourPieces][4] = {
    {"HEAD"},
    {"LEFT_FOREARM", "RIGHT_FOREARM", "LEFT_HAND", "RIGHT_HAND"},
    {"LEFT_THIGH", "RIGHT_THIGH"},
    {"LEFT_BICEP", "RIGHT_BICEP"},
    {"TORSO", "WAIST", "NECK"},
    {"LEFT_SHIN", "RIGHT_SHIN", "LEFT_FOOT", "RIGHT_FOOT"},
};

// The appearance of each set's model; set 0's is the bare body.
constexpr int SetModels[ArmourSets] = {3225, 3028, 3193, 3192, 3190, 1008, 3223, 3595, 3224, 3191, 3222, 3460};

constexpr std::uint32_t WornBlockVersion = 1;

// A set's model, or null when its appearance has no record.
Element* buildSetModel(int appearance)
{
    Element::Header header;
    return Element::readHeader(appearance, header) ? getAppearanceElement(appearance) : nullptr;
}

// The avatar's shown model, or null.
Element* shownAvatarModel()
{
    Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    return Item::isLive(avatar) ? avatar->getElement() : nullptr;
}

// The model builders are called through these two pointers, which setArmourModelSources can
// replace. A model from modelSource belongs to the caller, while the one from avatarModel is the
// shown body and is never deleted here.
ArmourModelSource modelSource = buildSetModel;
AvatarModelSource avatarModel = shownAvatarModel;

// The body nodes of the piece exchange their meshes with the model's nodes of the same numbers.
void swapPieceNodes(Element& body, Element& model, int piece)
{
    if (!registryManager)
        return;
    for (const RegistryName name : PieceNodes[piece]) {
        const int node = name ? registryManager->getNumber(name) : 0;
        // A number of 0 stands for a name without a node, so that node keeps its mesh.
        if (node == 0)
            continue;
        ElementInstance* worn = body.findNode(node, nullptr, 0);
        ElementInstance* shown = model.findNode(node, nullptr, 0);
        // This is an exchange, not a copy: the temporary model leaves with the body's former
        // meshes, and a second swap of the same piece with the same model would put them back.
        if (worn && shown)
            worn->swapMeshes(*shown);
    }
}

// After the avatar's model changed: its nodes are stale and its body takes the new shape.
void finishLookChange(Element& body)
{
    body.invalidateNodes();
    Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    if (Item::isLive(avatar))
        ItemHandle(avatar).rebuildPhysicsBody(true);
}

constexpr std::int32_t RemovedHeight = 20000;
constexpr std::int32_t TakenOffHeight = 30000;

// Every (piece, set) row of the type, in table order.
template <typename Visit>
void forEachRowOf(int type, Visit visit)
{
    // Sets start at 1, and type 0 matches nothing, since 0 also fills the gaps of later rows. Type
    // 4779 visits (3, 8) and (4, 8), one item that covers two pieces.
    for (int piece = 0; piece < ArmourPieces; ++piece)
        for (int set = 1; set < ArmourSets; ++set)
            if (type != 0 && ArmourTypes[set][piece] == type)
                visit(piece, set);
}

// Clears the worn set of every piece the type covers; those pieces of the body, when shown, take
// the bare model's meshes.
void takeOffType(int type, Element* body, Element* bare)
{
    // The visited set is ignored: a piece is cleared because the type covers it. The record
    // changes even when no body is shown.
    forEachRowOf(type, [&](int piece, int) {
        wornArmourSets[piece] = 0;
        if (body && bare)
            swapPieceNodes(*body, *bare, piece);
    });
}

// The body's nodes of the piece take the meshes of the set's model.
void showSetPiece(Element& body, int set, int piece)
{
    // The temporary model is freed on return, together with the meshes the body gave up. When no
    // model can be made the look stays as it is.
    if (std::unique_ptr<Element> model(modelSource(SetModels[set])); model)
        swapPieceNodes(body, *model, piece);
}

} // namespace armourtable

int getArmourType(int piece, int set)
{
    // There are two answers for "no piece": numbers out of range give NoArmourType, while a gap in
    // the table gives 0, which applyArmourSetLook tests for.
    if (piece < 0 || piece >= ArmourPieces || set < 0 || set >= ArmourSets)
        return NoArmourType;
    return armourtable::ArmourTypes[set][piece];
}

bool isArmourType(int type)
{
    bool found = false;
    armourtable::forEachRowOf(type, [&](int, int) { found = true; });
    return found;
}

int armourPieceOfNode(int node)
{
    if (!registryManager || node < 0)
        return -1;
    // The first piece that holds the node wins. Node 0 matches no piece, because names without a
    // number also read as 0.
    for (int piece = 0; piece < ArmourPieces; ++piece)
        for (const RegistryName name : armourtable::PieceNodes[piece])
            if (name && node != 0 && registryManager->getNumber(name) == node)
                return piece;
    return -1;
}

// The item must be of an armour type: it is destroyed before the table is searched, and a type
// without rows would leave nothing worn in its place.
void wearArmourPiece(ItemHandle& item, std::vector<ItemHandle>& removed)
{
    Item* piece = item.get();
    if (!Item::isLive(piece))
        return;
    // Type, place and orientation are copied now, because the item is gone before the replaced
    // pieces are made at its place.
    const int type = piece->type();
    WorldPoint at = piece->getWorldPosition();
    const Quaternion orientation = piece->getOrientation();
    item.destroy();
    item.release();
    Element* body = armourtable::avatarModel();
    // One bare model serves all the pieces taken off below, as each piece swaps only its own
    // nodes.
    std::unique_ptr<Element> bare(body ? armourtable::modelSource(armourtable::SetModels[0]) : nullptr);
    int height = armourtable::RemovedHeight;
    armourtable::forEachRowOf(type, [&](int p, int set) {
        const int worn = wornArmourSets[p];
        // One old item can cover several pieces, and taking it off clears them all, so it is given
        // back once. Wearing 4957 (pieces 1, 3 and 4) over a full set 8 returns 4780 at height
        // 20000 and 4779 at 21000; at piece 4 nothing is worn any more.
        if (worn != 0) {
            const int wornType = getArmourType(p, worn);
            armourtable::takeOffType(wornType, body, bare.get());
            at.z = height;
            height += 1000;
            ItemHandle made = createItemAt(wornType, at, orientation, Item::flagSolid);
            if (made.get()) {
                removed.push_back(made);
                // The caller's handle ends on the last item given back, or stays released when
                // there was none.
                item = made;
            }
        }
        if (body)
            armourtable::showSetPiece(*body, set, p);
        // Recorded after the old item came off, since takeOffType sets this same entry to 0.
        wornArmourSets[p] = set;
    });
    if (body)
        armourtable::finishLookChange(*body);
    applyArmourSet(wornArmourSets);
}

bool takeOffArmourAt(int node, const WorldPoint& position, ItemHandle& out)
{
    const int piece = armourPieceOfNode(node);
    // The test on piece comes first, so -1 is never used as an index.
    const int worn = piece >= 0 ? wornArmourSets[piece] : 0;
    if (worn == 0)
        return false;
    const int type = getArmourType(piece, worn);
    Element* body = armourtable::avatarModel();
    std::unique_ptr<Element> bare(body ? armourtable::modelSource(armourtable::SetModels[0]) : nullptr);
    armourtable::takeOffType(type, body, bare.get());
    if (body)
        armourtable::finishLookChange(*body);
    WorldPoint at = position;
    at.z = armourtable::TakenOffHeight;
    // The armour is already off at this point, so a false result can also mean that no item could
    // be made.
    out = createItemOfType(type, at, Item::flagSolid);
    applyArmourSet(wornArmourSets);
    return out.get() != nullptr;
}

void setArmourModelSources(ArmourModelSource sets, AvatarModelSource avatar)
{
    armourtable::modelSource = sets ? sets : armourtable::buildSetModel;
    armourtable::avatarModel = avatar ? avatar : armourtable::shownAvatarModel;
}

// Changes looks and worn sets only: the replaced pieces are not given back as items.
void applyArmourSetLook(int set)
{
    if (set < 0 || set >= ArmourSets)
        return;
    Element* body = armourtable::avatarModel();
    Element* model = body ? armourtable::modelSource(armourtable::SetModels[set]) : nullptr;
    for (int piece = 0; piece < ArmourPieces; ++piece) {
        if (model)
            armourtable::swapPieceNodes(*body, *model, piece);
        // Runs even without a body or model. Set 11 has boots alone, so it leaves 0, 0, 0, 0, 0,
        // 11, although all six pieces took that model's meshes.
        wornArmourSets[piece] = getArmourType(piece, set) != 0 ? set : 0;
    }
    // Deleted only after the loop, because the six pieces share this one model.
    delete model;
    if (body)
        armourtable::finishLookChange(*body);
    applyArmourSet(wornArmourSets);
}

// Touches meshes only, neither the worn sets nor the bonuses. Pieces with set 0 are skipped and
// not made bare, so the body must be bare beforehand.
void reapplyAvatarArmourLooks()
{
    Element* body = armourtable::avatarModel();
    if (!body)
        return;
    for (int piece = 0; piece < ArmourPieces; ++piece) {
        const int set = wornArmourSets[piece];
        if (set <= 0 || set >= ArmourSets)
            continue;
        // Built anew for each piece, as each may be worn from a different set.
        Element* model = armourtable::modelSource(armourtable::SetModels[set]);
        if (model)
            armourtable::swapPieceNodes(*body, *model, piece);
        delete model;
    }
    armourtable::finishLookChange(*body);
}

void saveWornArmour()
{
    SaveStream::writeU32(armourtable::WornBlockVersion);
    for (int set : wornArmourSets)
        SaveStream::writeI32(set);
}

bool loadWornArmour()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || version != armourtable::WornBlockVersion)
        return false;
    // Read into a local array first, so a short block or a bad number halfway through leaves the
    // worn sets untouched.
    std::array<int, ArmourPieces> sets{};
    for (int& set : sets) {
        std::int32_t value = 0;
        if (!SaveStream::readI32(value) || value < 0 || value >= ArmourSets)
            return false;
        set = value;
    }
    wornArmourSets = sets;
    return true;
}
