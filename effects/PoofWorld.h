#pragma once
// What the particle system and the effect factories ask of the game around them: items, their
// models and bones, terrain and water, lights, sounds, screen overlays, the camera and the frame
// step. The game installs its implementation at set-up, before anything asks; tests install theirs.

#include "core/RegistryName.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "scene/LightSource.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <optional>

class Item;
class ScreenOverlay;

class PoofWorld {
public:
    virtual ~PoofWorld() = default;

    // What soundTemplate answers for a name no template has.
    static constexpr int UnknownSound = 9999;

    // The installed world; asking while none is installed stops the program.
    static PoofWorld& get();
    // Installs a world (borrowed; null for none) and answers the one it replaced.
    static PoofWorld* install(PoofWorld* world);

    // World milliseconds of the current frame; 0 while time is stopped.
    virtual std::uint32_t frameStepMs() = 0;

    // Items. A new item of the type with the type's appearance (null when none was made).
    virtual ItemHandle createItem(int, const WorldPoint&, const Quaternion&, std::uint32_t) = 0;
    virtual void destroyItem(Item*) = 0;
    // Its scene element is not hidden.
    virtual bool isVisible(Item*) = 0;
    virtual WorldPoint itemPosition(Item*) = 0;
    virtual void moveWithCollision(Item*, const Vector3&, const Quaternion&) = 0;
    // False when the sweep toward the point is stopped.
    virtual bool slideTo(Item*, const WorldPoint&) = 0;
    virtual void setOrientation(Item*, const Quaternion&) = 0;
    virtual Vector3 getScale(Item*) = 0;
    virtual void setScale(Item*, const Vector3&) = 0;
    virtual void setType(Item*, int) = 0;
    virtual std::int32_t getProperty(Item*, int) = 0;
    virtual void setProperty(Item*, int, std::int32_t) = 0;
    // The flag word with its side effects on a shown item.
    virtual void setFlagWord(Item*, std::uint32_t) = 0;
    virtual void updateFootprint(Item*) = 0;
    virtual void ignoreCollisionWith(Item*, Item*) = 0;
    virtual void rebuildPhysicsBody(Item*) = 0;
    virtual int appearanceOf(Item*) = 0;

    // Models of shown items. The element's position (the model's place, which may stand apart from
    // the item's whole-unit position).
    virtual std::optional<Vector3> modelPosition(Item*) = 0;
    // The element's model height and horizontal radius.
    virtual std::optional<float> modelHeight(Item*) = 0;
    virtual std::optional<float> modelRadius(Item*) = 0;
    // The world position of the node with that name number (and instance 0), transforms refreshed.
    virtual std::optional<Vector3> nodePosition(Item*, std::int32_t) = 0;
    virtual std::optional<Vector3> colourFactors(Item*) = 0;
    // Sets the element's colour factors and marks its lighting stale.
    virtual void setColourFactors(Item*, const Vector3&) = 0;
    // The position of an attachment point of the item's model: a triangle of a mesh, or by number.
    virtual std::optional<Vector3> meshAttachPoint(Item*, int, int) = 0;
    virtual std::optional<Vector3> hardpoint(Item*, int) = 0;
    // Starts an animation on the item's element through its animation controller.
    virtual void startAnimation(Item*, int, int) = 0;
    // The current yaw in radians of the movement controller of the NPC whose number is the item's
    // type; none for an item that is no NPC or an NPC without a controller.
    virtual std::optional<float> npcYaw(Item*) = 0;

    // Hangs the root node of a model of the appearance on the item's node named bone: the node
    // number, or a negative number when the model or the bone is missing. The node gets the scale
    // and, for alpha 0..255, that alpha.
    virtual int hangModel(Item*, int, std::int32_t, std::int32_t, const Vector3&, int) = 0;
    virtual bool hungNodeExists(Item*, int) = 0;
    virtual std::optional<Vector3> hungNodePosition(Item*, int) = 0;
    virtual void setHungNodeScale(Item*, int, const Vector3&) = 0;
    virtual void setHungNodeAlpha(Item*, int, int) = 0;
    // Detaches and deletes the node and rebuilds the item's physics body.
    virtual void unhangModel(Item*, int) = 0;

    // Terrain height and water height of the current map at whole units.
    virtual std::int32_t groundHeight(std::int32_t, std::int32_t) = 0;
    virtual std::int32_t waterHeight(std::int32_t, std::int32_t) = 0;
    // Where a point swept from one place toward another stops.
    virtual Vector3 traceMovement(const Vector3& from, const Vector3& to) = 0;
    virtual void applyAreaDamage(int, int, const Vector3&, std::int32_t, Item*) = 0;

    // Lights: made and attached to the item (or free without one); owned by the world.
    virtual LightSource* addLight(const LightSource::Params&, Item*) = 0;
    virtual void removeLight(LightSource*) = 0;
    virtual LightSource* findItemLight(Item*) = 0;
    virtual void invalidateAroundLight(LightSource*, bool) = 0;

    // Sounds: a keyed non-positional template (key in and out), a template on the item.
    virtual void playTemplate(int, int, bool, std::int32_t&) = 0;
    virtual void playItemSound(Item*, int, int, bool) = 0;
    virtual void stopSample(std::int32_t) = 0;
    virtual void removeItemSounds(Item*) = 0;

    // The view and camera.
    virtual ScreenOverlay* overlay(int) = 0;
    virtual Vector3 cameraPosition() = 0;
    virtual void startTremor(float, float, int) = 0;
    // Asks the view for a screenshot at its next frame (one a frame).
    virtual void requestScreenshot() = 0;

    // Names resolved at set-up: a sound template's number (UnknownSound for an unknown name), a
    // sound category's number, a name's registry number.
    virtual int soundTemplate(const char*) = 0;
    virtual bool soundCategory(const char*, std::uint8_t&) = 0;
    virtual std::int32_t registryNumber(RegistryName) = 0;
    // The Language setting.
    virtual const char* language() = 0;
};
