/*
 * Answers the particle system's calls by passing them on to the running game's items, models, map,
 * lights, sounds and camera. The usual pattern is to check that the item is live or the manager
 * exists, then forward the call, or else return a neutral value. Model calls go through elementOf;
 * calls on hung models go through hungNode, which turns the small positive number hangModel
 * returned back into an instance bit. The object's own state is the set of lights it owns and one
 * pending screenshot flag, and release drops both.
 */
#include "shell/GamePoofWorld.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/RegistryManager.h"
#include "creatures/Movesys.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/collision/TraceMovement.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/physics/GlobalPhysics.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameTime.h"
#include "usecode/AreaDamage.h"
#include "usecode/MeshAttachPoint.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace gamepoofworld {

// Item property 76: the item is filed by its footprint.
constexpr int footprintProperty = 76;
// Item flag 0x40: traces (the camera's sweep, sight lines, picks) pass the item by.
constexpr std::uint32_t IgnoredByTraces = 0x40;
// Area damage reaches characters and items.
constexpr std::uint32_t damageCharactersAndItems = 3;
// Marks the second range of instance bits. The other 31 bits are used once without it and once
// with it, which gives node numbers 1 to 31 and 32 to 62.
constexpr std::uint32_t highInstances = 0x80000000u;
constexpr int bitsPerRange = 31;

WorldView* view()
{
    return gameApp ? gameApp->worldView : nullptr;
}

GameMap* currentMap()
{
    return gameApp ? gameApp->currentMap : nullptr;
}

} // namespace gamepoofworld

GamePoofWorld& GamePoofWorld::instance()
{
    static GamePoofWorld world;
    return world;
}

void GamePoofWorld::install()
{
    PoofWorld::install(&instance());
}

void GamePoofWorld::release()
{
    lights_.clear();
    // Reset so that a request made in the game being left is not served in the next one.
    screenshotRequested_ = false;
}

void GamePoofWorld::takeRequestedScreenshot()
{
    if (!screenshotRequested_)
        return;
    // Cleared before the view is looked up, so a request that finds no view is dropped and does
    // not wait for a later one.
    screenshotRequested_ = false;
    if (WorldView* v = gamepoofworld::view())
        v->takeScreenshot();
}

int GamePoofWorld::nodeOfInstance(std::uint32_t instance)
{
    // The range mark is stripped first, then exactly one bit must be left: 0 and 0x6 both give
    // node 0.
    const std::uint32_t bits = instance & ~gamepoofworld::highInstances;
    if (std::popcount(bits) != 1 || bits >= (1u << gamepoofworld::bitsPerRange))
        return 0;
    // 0x4 has two trailing zeros and gives node 3; 0x80000004 has the same low bit in the high
    // range and gives 3 + 31 = 34.
    return std::countr_zero(bits) + 1 + ((instance & gamepoofworld::highInstances) ? gamepoofworld::bitsPerRange : 0);
}

std::uint32_t GamePoofWorld::instanceOfNode(int node)
{
    // The 0 returned here is no instance bit, and hungNode and unhangModel take it as "no such
    // node".
    if (node < 1 || node > 2 * gamepoofworld::bitsPerRange)
        return 0;
    const bool high = node > gamepoofworld::bitsPerRange;
    // The inverse of nodeOfInstance: node 34 is in the high range, 34 - 1 - 31 = 2, so the result
    // is 0x4 with the range mark, 0x80000004. The two must change together.
    return (1u << (node - 1 - (high ? gamepoofworld::bitsPerRange : 0))) | (high ? gamepoofworld::highInstances : 0u);
}

std::uint32_t GamePoofWorld::frameStepMs()
{
    return ::frameStep;
}

// Items.

ItemHandle GamePoofWorld::createItem(int type, const WorldPoint& at, const Quaternion& orientation,
                                     std::uint32_t flags)
{
    // Particles are no obstacles to traces: a flame or fireball leaving the player character's hand
    // (solid while it slides) would otherwise stop the camera's sweep at the character's head.
    return createItemAt(type, at, orientation, flags | gamepoofworld::IgnoredByTraces);
}

void GamePoofWorld::destroyItem(Item* item)
{
    ItemHandle(item).destroy();
}

bool GamePoofWorld::isVisible(Item* item)
{
    return Item::isLive(item) && item->isShown();
}

WorldPoint GamePoofWorld::itemPosition(Item* item)
{
    return Item::isLive(item) ? item->getWorldPosition() : WorldPoint();
}

void GamePoofWorld::moveWithCollision(Item* item, const Vector3& position, const Quaternion& orientation)
{
    ItemHandle(item).moveWithCollision(position, orientation, true);
}

bool GamePoofWorld::slideTo(Item* item, const WorldPoint& point)
{
    return ItemHandle(item).slideTo(point, -1.0f);
}

void GamePoofWorld::setOrientation(Item* item, const Quaternion& orientation)
{
    ItemHandle(item).setOrientationQuat(orientation);
}

Vector3 GamePoofWorld::getScale(Item* item)
{
    // A dead item answers with scale one, not zero, so a caller that multiplies by it changes
    // nothing.
    return Item::isLive(item) ? item->getScale() : Vector3(1.0f, 1.0f, 1.0f);
}

void GamePoofWorld::setScale(Item* item, const Vector3& scale)
{
    if (Item::isLive(item))
        item->setScale(scale, false);
}

void GamePoofWorld::setType(Item* item, int type)
{
    ItemHandle(item).setType(type);
}

std::int32_t GamePoofWorld::getProperty(Item* item, int id)
{
    return Item::isLive(item) ? item->getProperty(id) : 0;
}

void GamePoofWorld::setProperty(Item* item, int id, std::int32_t value)
{
    if (Item::isLive(item))
        item->setProperty(id, value);
}

void GamePoofWorld::setFlagWord(Item* item, std::uint32_t word)
{
    if (Item::isLive(item))
        item->setFlagWord(word);
}

void GamePoofWorld::updateFootprint(Item* item)
{
    if (!Item::isLive(item))
        return;
    // The property is set before the store's update runs, because it is what has the item filed by
    // its footprint. An item that no store holds just keeps the property.
    item->setProperty(gamepoofworld::footprintProperty, 1);
    if (MapItemStore* store = item->holdingStore())
        store->updateFootprint(item);
}

void GamePoofWorld::ignoreCollisionWith(Item* item, Item* other)
{
    if (Item::isLive(item) && Item::isLive(other))
        ItemHandle(item).ignoreCollisionWith(ItemHandle(other));
}

void GamePoofWorld::rebuildPhysicsBody(Item* item)
{
    ItemHandle(item).rebuildPhysicsBody(true);
}

int GamePoofWorld::appearanceOf(Item* item)
{
    return Item::isLive(item) ? item->appearance() : 0;
}

// Models.

Element* GamePoofWorld::elementOf(Item* item)
{
    // No model is made here: an item that is not live or not shown gives null, and the calls built
    // on this one then answer nullopt, fail or do nothing.
    if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
        return nullptr;
    return item->getElement();
}

std::optional<Vector3> GamePoofWorld::modelPosition(Item* item)
{
    if (const Element* e = elementOf(item))
        return e->getPosition();
    return std::nullopt;
}

std::optional<float> GamePoofWorld::modelHeight(Item* item)
{
    if (const Element* e = elementOf(item))
        return e->cylinderHeight;
    return std::nullopt;
}

std::optional<float> GamePoofWorld::modelRadius(Item* item)
{
    if (const Element* e = elementOf(item))
        return e->cylinderRadius;
    return std::nullopt;
}

std::optional<Vector3> GamePoofWorld::nodePosition(Item* item, std::int32_t bone)
{
    Element* e = elementOf(item);
    if (!e)
        return std::nullopt;
    // Transforms are refreshed before the world position is read, so the answer follows the
    // model's present place and pose.
    e->updateTransforms();
    if (const ElementInstance* node = e->findNode(bone, nullptr, 0))
        return node->getWorldPosition();
    return std::nullopt;
}

std::optional<Vector3> GamePoofWorld::colourFactors(Item* item)
{
    if (const Element* e = elementOf(item))
        return Vector3(e->colour[0], e->colour[1], e->colour[2]);
    return std::nullopt;
}

void GamePoofWorld::setColourFactors(Item* item, const Vector3& factors)
{
    Element* e = elementOf(item);
    if (!e)
        return;
    e->colour[0] = factors.x;
    e->colour[1] = factors.y;
    e->colour[2] = factors.z;
    // Lighting already worked out for the element used the old factors, so it is invalidated after
    // the new ones are in place.
    if (lightManager)
        lightManager->invalidateElementLighting(e, 1);
}

std::optional<Vector3> GamePoofWorld::meshAttachPoint(Item* item, int kind, int attachClass)
{
    if (!elementOf(item))
        return std::nullopt;
    const MeshAttachPoint point(item, kind, attachClass);
    if (!point.isValid())
        return std::nullopt;
    return point.getPosition();
}

std::optional<Vector3> GamePoofWorld::hardpoint(Item* item, int number)
{
    return meshAttachPoint(item, number, 0);
}

std::optional<float> GamePoofWorld::npcYaw(Item* item)
{
    // Types 0 to 511 are asked for a movement controller; 512 and above get no yaw, even when the
    // item is live.
    if (!Item::isLive(item) || item->type() >= 512)
        return std::nullopt;
    if (const QOMovementCon* controller = movementControllerOf(item))
        return controller->getYaw();
    return std::nullopt;
}

void GamePoofWorld::startAnimation(Item* item, int animation, int blendMs)
{
    Element* e = elementOf(item);
    if (!e)
        return;
    QOAnimCon* controller = createAnimController(*e);
    if (!controller)
        return;
    // Only the animation and its rotation blend are set; the other fields keep the defaults of
    // AnimRequest.
    AnimRequest request;
    request.animationId = animation;
    request.rotationBlend = blendMs;
    controller->transitionToAnimation(request);
}

ElementInstance* GamePoofWorld::hungNode(Item* item, int node, Element** element)
{
    Element* e = elementOf(item);
    const std::uint32_t instance = instanceOfNode(node);
    // The element is handed out even when the node is not found, and may be null. Callers must
    // test the returned node: when that is there, the element is too.
    if (element)
        *element = e;
    return e && instance ? e->findNodeByInstance(nullptr, instance) : nullptr;
}

int GamePoofWorld::hangModel(Item* item, int appearance, std::int32_t bone, std::int32_t instance,
                             const Vector3& scale, int alpha)
{
    Element* host = elementOf(item);
    Element::Header header;
    // What can fail without building a model is tested first: the host must be shown, the
    // appearance must have a readable header and the node to hang from must exist.
    if (!host || !Element::readHeader(appearance, header) || !host->findNode(bone, nullptr, static_cast<std::uint32_t>(instance)))
        return -1;
    std::unique_ptr<Element> model(getAppearanceElement(appearance));
    ElementInstance* root = model ? model->root() : nullptr;
    if (!root)
        return -1;
    // The root is taken out of the temporary model before that model is freed, or it would be
    // deleted with it. Until it is attached, the root belongs to this method.
    root = model->detachNode(root, true);
    model.reset();
    const std::uint32_t number = host->attachAtNode(root, bone, static_cast<std::uint32_t>(instance));
    const int node = nodeOfInstance(number);
    // Instance number 0 maps to node 0, which counts as a failed attach: the loose root is freed
    // here and the caller gets -1. Successful results run from 1 to 62, so they cannot be mistaken
    // for a failure.
    if (node == 0) {
        delete root;
        return -1;
    }
    root->setScale(scale);
    // An alpha outside 0 to 255, such as -1, leaves the hung model's own alpha alone.
    if (alpha >= 0 && alpha <= 255) {
        root->setAlpha(alpha, -1);
        // The host gets the alpha it already has. The value does not change, but the host's own
        // alpha handling runs again after one of its nodes changed; setHungNodeAlpha does the
        // same.
        host->setAlpha(host->getAlpha());
    }
    // The host has a new node, so its node data is invalidated first and the transforms are worked
    // out after that, which gives the new node a valid world position.
    host->invalidateNodes();
    host->updateTransforms();
    return node;
}

bool GamePoofWorld::hungNodeExists(Item* item, int node)
{
    return hungNode(item, node) != nullptr;
}

std::optional<Vector3> GamePoofWorld::hungNodePosition(Item* item, int node)
{
    Element* e = nullptr;
    const ElementInstance* n = hungNode(item, node, &e);
    if (!n)
        return std::nullopt;
    // A node was found, so hungNode has also set e. The refresh has to come before the position is
    // read.
    e->updateTransforms();
    return n->getWorldPosition();
}

void GamePoofWorld::setHungNodeScale(Item* item, int node, const Vector3& scale)
{
    if (ElementInstance* n = hungNode(item, node))
        n->setScale(scale);
}

void GamePoofWorld::setHungNodeAlpha(Item* item, int node, int alpha)
{
    Element* e = nullptr;
    if (ElementInstance* n = hungNode(item, node, &e)) {
        // Out-of-range values are clamped here, so -5 becomes 0 and 300 becomes 255, whereas
        // hangModel takes them to mean "no change".
        n->setAlpha(std::clamp(alpha, 0, 255), -1);
        e->setAlpha(e->getAlpha());
    }
}

void GamePoofWorld::unhangModel(Item* item, int node)
{
    Element* e = elementOf(item);
    const std::uint32_t instance = instanceOfNode(node);
    if (!e || instance == 0)
        return;
    // What comes off may be a chain of siblings, all of which are freed here. The next one is
    // saved and the link cut before each delete, so that no node is deleted while still linked to
    // one the loop has yet to free.
    ElementInstance* off = e->detachInstance(instance);
    while (off) {
        ElementInstance* next = off->nextSibling;
        off->nextSibling = nullptr;
        delete off;
        off = next;
    }
    // The node data and the physics body are renewed only after the nodes are gone, so neither is
    // built from the removed model.
    e->invalidateNodes();
    ItemHandle(item).rebuildPhysicsBody(true);
}

// The map and the world around.

std::int32_t GamePoofWorld::groundHeight(std::int32_t x, std::int32_t y)
{
    const GameMap* map = gamepoofworld::currentMap();
    // Without a map the answer is 0, which a caller cannot tell from ground at height 0.
    return map ? map->getHeight(x, y) : 0;
}

std::int32_t GamePoofWorld::waterHeight(std::int32_t x, std::int32_t y)
{
    const GameMap* map = gamepoofworld::currentMap();
    // The map works in floats and the cast drops the fraction towards zero: 12.7 becomes 12 and
    // -0.5 becomes 0.
    return map ? static_cast<std::int32_t>(map->getWaterHeight(static_cast<float>(x), static_cast<float>(y))) : 0;
}

Vector3 GamePoofWorld::traceMovement(const Vector3& from, const Vector3& to)
{
    // With no physics there is nothing to run into, so the whole move is granted.
    if (!globalPhysics)
        return to;
    // The leading :: is needed, since this method hides the free function of the same name.
    return ::traceMovement(globalPhysics->collisionWorld(), from, to, 1.0f, 0);
}

void GamePoofWorld::applyAreaDamage(int radius, int amount, const Vector3& centre, std::int32_t damageBits,
                                    Item* source)
{
    ::applyAreaDamage(radius, amount, centre, static_cast<std::uint32_t>(damageBits),
                      Item::isLive(source) ? ItemHandle(source) : ItemHandle(), gamepoofworld::damageCharactersAndItems);
}

// Lights.

LightSource* GamePoofWorld::addLight(const LightSource::Params& params, Item* item)
{
    // The light is kept here before the manager is looked at, so the caller gets a valid pointer
    // even without a manager and can hand it to removeLight later.
    LightSource* light = lights_.keep(std::make_unique<LightSource>(params), lightManager);
    if (!lightManager)
        return light;
    // A live item ties the light to its handle's index, and a null item makes a free light. An
    // item that is given but no longer live gets neither: the light is owned here but not
    // registered with the manager.
    if (Item::isLive(item)) {
        const ItemHandle handle(item);
        lightManager->addLight(light, handle.getIndex(), false);
    }
    else if (!item)
        lightManager->addFreeLight(light, false);
    return light;
}

void GamePoofWorld::removeLight(LightSource* light)
{
    // A true answer means the light was one of those kept here and is now dealt with. Only a light
    // not found among them goes on to the manager.
    if (!light || lights_.remove(light, true))
        return;
    // Not made here: the manager frees it when it made it.
    if (lightManager)
        lightManager->removeLight(light, true);
}

LightSource* GamePoofWorld::findItemLight(Item* item)
{
    if (!lightManager || !Item::isLive(item))
        return nullptr;
    const ItemHandle handle(item);
    const std::uint32_t row = handle.getIndex();
    LightSource* found = lightManager->findItemLight(row, -1, -1, -1);
    // A light the manager does not own needs no takeover and is returned as it is.
    if (!found || !lightManager->ownsLight(found))
        return found;
    // A light the loaded game restored: a copy owned here stands in for it.
    LightSource* copy = lights_.keep(std::make_unique<LightSource>(*found), lightManager);
    // The copy was made before this line because removal may free the original, so found must not
    // be used afterwards. The copy then goes on the same item row, and callers get the copy's
    // pointer.
    lightManager->removeLight(found, false);
    lightManager->addLight(copy, row, false);
    return copy;
}

void GamePoofWorld::invalidateAroundLight(LightSource* light, bool resetLit)
{
    if (lightManager && light)
        lightManager->invalidateAroundLight(light, resetLit, 0);
}

// Sounds.

void GamePoofWorld::playTemplate(int sound, int category, bool loop, std::int32_t& key)
{
    // Without a sound manager the key keeps the value the caller gave it.
    if (soundManager)
        soundManager->playTemplate(sound, category, loop, &key);
}

void GamePoofWorld::playItemSound(Item* item, int sound, int category, bool loop)
{
    if (soundManager && Item::isLive(item))
        soundManager->playItemTemplateSound(ItemHandle(item), sound, category, loop);
}

void GamePoofWorld::stopSample(std::int32_t key)
{
    if (soundManager)
        soundManager->stopSample(key);
}

void GamePoofWorld::removeItemSounds(Item* item)
{
    if (soundManager && Item::isLive(item))
        soundManager->removeItemSounds(ItemHandle(item));
}

// The view and the camera.

ScreenOverlay* GamePoofWorld::overlay(int number)
{
    WorldView* v = gamepoofworld::view();
    // Valid numbers run from 0 to OverlayCount - 1. The pointer refers to the view's own overlay,
    // so the caller must not free it or keep it longer than the view.
    return v && number >= 0 && number < WorldView::OverlayCount ? &v->overlay(number) : nullptr;
}

Vector3 GamePoofWorld::cameraPosition()
{
    const WorldView* v = gamepoofworld::view();
    return v ? v->eye() : Vector3();
}

void GamePoofWorld::startTremor(float amplitude1, float amplitude2, int steps)
{
    if (gameApp && gameApp->camera)
        gameApp->camera->startTremor(amplitude1, amplitude2, steps);
}

void GamePoofWorld::requestScreenshot()
{
    screenshotRequested_ = true;
}

// Names.

int GamePoofWorld::soundTemplate(const char* name)
{
    SoundTemplateHeader header;
    // findByName answers 0 when it finds the name, so any other result, like a missing file or a
    // null name, gives UnknownSound.
    if (!sfxTemplateFile || !name || sfxTemplateFile->findByName(name, &header) != 0)
        return UnknownSound;
    return static_cast<int>(header.id);
}

bool GamePoofWorld::soundCategory(const char* name, std::uint8_t& number)
{
    SfxCategoryRecord record;
    // On failure number is left untouched, so the caller has to check the result before using it.
    if (!sfxCategoryFile || !name || sfxCategoryFile->findByName(name, &record) != 0)
        return false;
    number = record.id;
    return true;
}

std::int32_t GamePoofWorld::registryNumber(RegistryName name)
{
    // A missing registry or a null name gives 0, which looks the same as a registered number of 0.
    return registryManager && name ? registryManager->getNumber(name) : 0;
}

const char* GamePoofWorld::language()
{
    // This is the settings' own text, not a copy, so the caller must not free it.
    return gameSettings.language.value;
}
