/*
 * Creates, removes and scales the flames of a light in one of three forms picked from its
 * LightTypeInfo: a world effect, nodes attached to the light's own model, or separate flame items.
 * createFlames and removeFlames test the forms in the same order, so removal looks for what
 * creation made. No list of flames is kept: nodes are found again by the name id flameNodeName,
 * items by searching around the model's flame spots. The node form changes the light's model, so
 * attaching and detaching both end by rebuilding the physics body and marking the model stale.
 */
#include "usecode/Flames.h"

#include "core/RegistryManager.h"
#include "effects/WorldEffects.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/LightSources.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <memory>
#include <vector>

namespace {

constexpr int flameSpotKind = 50;
constexpr std::uint32_t flameNodeFlag = 8;
constexpr std::uint32_t creationFlags = 4;
constexpr int flameEffectNumber = 6;
// removeFlames searches for this base type when the light uses the effect form, since
// startFlameEffect keeps no handle to what it started.
constexpr int flameParticleType = 4239;
constexpr std::size_t maxFlameItems = 20;
constexpr std::size_t maxScaledItems = 10;
constexpr std::size_t perSpot = 510;
constexpr float spotReach = 2.0f;
// attachSubtree's answer for a subtree it did not take.
constexpr std::uint32_t noAttachment = 0xFFFFFFFEu;

Element* modelOf(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->element(item) : nullptr;
}

// Marks every node of the model stale (a placement set again does that).
void markStale(Element& model)
{
    model.setScale(model.getScale());
}

// Marking comes before the update, so that flame spots read afterwards follow the model's present
// placement.
void refreshModel(Element& model)
{
    markStale(model);
    model.update();
}

// An unknown type answers -1, so a search for flame type -1 would match items of unknown type;
// removeFlames tests for -1 before it searches.
int baseOf(int type)
{
    const Type* t = Type::get(type);
    return t ? t->baseType : -1;
}

void startFlameEffect(Item* item)
{
    // Only entries 1 and 2 of the parameters depend on the type: 749 passes 20 and 1, 750 passes 8
    // and 1, and a type not listed keeps 1 and 0.
    float size = 1.0f;
    float strength = 0.0f;
    switch (item->type()) {
    case 749: case 1525: case 1681: case 1683: case 1701:
        size = 20.0f;
        strength = 1.0f;
        break;
    case 750: case 2127: case 3143:
        size = 8.0f;
        strength = 1.0f;
        break;
    default:
        break;
    }
    const float parameters[12] = {-1.0f, size, strength, -1.0f, -1.0f, -1.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    createWorldEffectItemToItem(flameEffectNumber, 0, item, item, parameters);
}

void destroyCollected(int type, Item* item)
{
    Item* found[maxFlameItems] = {};
    const std::size_t n = collectFlameItems(type, found, item, maxFlameItems);
    UsecodeWorld* world = usecodeWorld();
    for (std::size_t i = 0; i < n && world; ++i)
        world->destroyItem(found[i]);
}

// Makes one item per flame spot and stops at flameCount or at the last spot, whichever comes
// first: a count of 4 on a model with 2 spots makes 2 items.
void createFlameItems(Item* item, const LightTypeInfo& info)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = modelOf(item);
    if (!world || !model)
        return;
    refreshModel(*model);
    MeshAttachPoint spot(item, flameSpotKind, 0);
    for (int i = 0; i < info.flameCount && spot.isValid(); ++i) {
        // The casts cut towards zero, so a spot at x 10.9 places its flame at 10 and one at -10.9
        // at -10.
        const Vector3 at = spot.getPosition();
        world->createItem(info.flameType, WorldPoint(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.z)),
                          spot.getTransform(), creationFlags);
        spot = findNextAttachPoint(item, spot);
    }
}

} // namespace

void createFlames(Item* item)
{
    if (!Item::isLive(item))
        return;
    const LightTypeInfo info = getLightTypeInfo(item);
    if (info.flameEffect)
        startFlameEffect(item);
    else if (info.flameNodes)
        attachFlameNodes(item);
    else
        createFlameItems(item, info);
}

void removeFlames(Item* item)
{
    if (!Item::isLive(item))
        return;
    const LightTypeInfo info = getLightTypeInfo(item);
    if (info.flameEffect)
        destroyCollected(flameParticleType, item);
    else if (info.flameNodes)
        detachFlameNodes(item);
    else if (info.flameType != -1)
        destroyCollected(info.flameType, item);
}

void attachFlameNodes(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = modelOf(item);
    if (!world || !model || !Item::isLive(item))
        return;
    const LightTypeInfo info = getLightTypeInfo(item);
    const Type* flameType = Type::get(info.flameType);
    if (!flameType)
        return;
    refreshModel(*model);
    MeshAttachPoint spot(item, flameSpotKind, 0);
    // The registry is asked for the torch node only when the model has no flame spot; with a spot,
    // or without a registry, the number stays 0.
    const int torchNode = spot.isValid() || !registryManager ? 0 : registryManager->getNumber("NODE_TORCHFLAME");
    // Taken once before the loop, because spot moves on with each flame and may become invalid;
    // the choice of parent must stay the same for the whole light.
    const bool withSpots = spot.isValid();
    for (int i = 0; i < info.flameCount; ++i) {
        std::unique_ptr<Element> flame(world->makeModel(flameType->defaultAppearance));
        // The flame's root is taken out of a temporary model, which is then destroyed. From here
        // until attachSubtree succeeds the node belongs to this function.
        ElementInstance* node = flame && flame->root() ? flame->detachNode(flame->root(), true) : nullptr;
        flame.reset();
        if (!node)
            return;
        // This id is the only mark by which detachFlameNodes and scaleFlames tell a flame from the
        // model's other nodes.
        node->nameId = flameNodeName;
        node->flags |= flameNodeFlag;
        node->setOrientation(Quaternion());
        node->setScale(Vector3(1.0f, 1.0f, 1.0f));
        node->setPosition(spot.isValid() ? spot.getModelCorner() : Vector3());
        ElementInstance* parent = withSpots ? model->root() : model->findNode(torchNode, nullptr, 0);
        const std::uint32_t number = parent ? model->attachSubtree(node, parent) : 0;
        // Both answers mean that the model did not take the node. The break still leads to the
        // rebuild below, so flames attached in earlier rounds are accounted for.
        if (number == 0 || number == noAttachment) {
            delete node; // not attached: still ours
            break;
        }
        if (spot.isValid())
            spot = findNextAttachPoint(item, spot);
    }
    world->rebuildPhysicsBody(item);
    markStale(*model);
}

void detachFlameNodes(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = modelOf(item);
    if (!world || !model)
        return;
    // Only the flames: other behaviours may have attached subtrees of their own to the model.
    std::vector<std::uint32_t> numbers;
    // Instance numbers are gathered first and detached afterwards, so the node tree does not
    // change while forEachNode walks it.
    model->forEachNode([&numbers](const ElementInstance& node) {
        if (node.nameId == flameNodeName && node.instance != 0)
            numbers.push_back(node.instance);
    });
    for (std::uint32_t number : numbers) {
        // The answer is handled as a chain of siblings: the next link is read before its node is
        // deleted, and cleared so that each node goes on its own.
        ElementInstance* detached = model->detachInstance(number);
        while (detached) {
            ElementInstance* next = detached->nextSibling;
            detached->nextSibling = nullptr;
            delete detached;
            detached = next;
        }
    }
    world->rebuildPhysicsBody(item);
    markStale(*model);
}

// Only the third axis is scaled, so the flames grow or shrink in height and keep their width. A
// scale of 1 gives back the size attachFlameNodes sets.
void scaleFlames(Item* item, float scale)
{
    if (!Item::isLive(item))
        return;
    const LightTypeInfo info = getLightTypeInfo(item);
    if (info.flameEffect)
        return;
    if (info.flameNodes) {
        Element* model = modelOf(item);
        if (!model)
            return;
        model->forEachNode([scale](ElementInstance& node) {
            if (node.instance != 0 && node.nameId == flameNodeName)
                node.setScale(Vector3(1.0f, 1.0f, scale));
        });
        // Setting the unchanged scale again marks the nodes stale, so the new flame scales are
        // taken up.
        model->setScale(model->getScale());
        return;
    }
    UsecodeWorld* world = usecodeWorld();
    Item* found[maxScaledItems] = {};
    const std::size_t n = collectFlameItems(info.flameType, found, item, maxScaledItems);
    for (std::size_t i = 0; i < n && world; ++i)
        world->setScale(found[i], Vector3(1.0f, 1.0f, scale), false);
}

std::size_t collectFlameItems(int type, Item** out, Item* item, std::size_t limit)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(item) || limit == 0)
        return 0;
    std::size_t stored = 0;
    std::vector<Item*> near;
    // Two bounds apply: perSpot limits what one search gathers, limit what is stored in total.
    // Once limit is reached, the remaining spots are not visited.
    for (MeshAttachPoint spot(item, flameSpotKind, 0); spot.isValid() && stored < limit;
         spot = findNextAttachPoint(item, spot)) {
        near.clear();
        world->collectInSquare(spot.getPosition(), spotReach, near, perSpot);
        for (Item* found : near) {
            if (stored >= limit)
                break;
            // The light itself lies within reach of its own spots, so it is left out even if its
            // base type matches; otherwise removeFlames could destroy the light.
            if (found != item && baseOf(found->type()) == type)
                out[stored++] = found;
        }
    }
    return stored;
}
