#pragma once
// What the particle system and the effect factories ask of the game around them: items, their
// models and bones, terrain and water, lights, sounds, screen overlays, the camera and the frame
// step. The game installs its implementation; without one the null world answers "nothing there"
// (no item is made, no sound plays), so particles end at their first tick.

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

    // The installed world, or the null world.
    static PoofWorld& get();
    // Installs a world (borrowed); null goes back to the null world.
    static void install(PoofWorld* world);

    // World milliseconds of the current frame; 0 while time is stopped.
    virtual std::uint32_t frameStepMs() { return 0; }

    // Items. A new item of the type with the type's appearance (null when none was made).
    virtual ItemHandle createItem(int, const WorldPoint&, const Quaternion&, std::uint32_t) { return {}; }
    virtual void destroyItem(Item*) {}
    // Its scene element is not hidden.
    virtual bool isVisible(Item*) { return false; }
    virtual WorldPoint itemPosition(Item*) { return {}; }
    virtual void moveWithCollision(Item*, const Vector3&, const Quaternion&) {}
    // False when the sweep toward the point is stopped.
    virtual bool slideTo(Item*, const WorldPoint&) { return true; }
    virtual void setOrientation(Item*, const Quaternion&) {}
    virtual Vector3 getScale(Item*) { return {1.0f, 1.0f, 1.0f}; }
    virtual void setScale(Item*, const Vector3&) {}
    virtual void setType(Item*, int) {}
    virtual std::int32_t getProperty(Item*, int) { return 0; }
    virtual void setProperty(Item*, int, std::int32_t) {}
    // The flag word with its side effects on a shown item.
    virtual void setFlagWord(Item*, std::uint32_t) {}
    virtual void updateFootprint(Item*) {}
    virtual void ignoreCollisionWith(Item*, Item*) {}
    virtual void rebuildPhysicsBody(Item*) {}
    virtual int appearanceOf(Item*) { return 0; }

    // Models of shown items. The element's position (the model's place, which may stand apart from
    // the item's whole-unit position).
    virtual std::optional<Vector3> modelPosition(Item*) { return std::nullopt; }
    // The element's model height and horizontal radius.
    virtual std::optional<float> modelHeight(Item*) { return std::nullopt; }
    virtual std::optional<float> modelRadius(Item*) { return std::nullopt; }
    // The world position of the node with that name number (and instance 0), transforms refreshed.
    virtual std::optional<Vector3> nodePosition(Item*, std::int32_t) { return std::nullopt; }
    virtual std::optional<Vector3> colourFactors(Item*) { return std::nullopt; }
    // Sets the element's colour factors and marks its lighting stale.
    virtual void setColourFactors(Item*, const Vector3&) {}
    // The position of an attachment point of the item's model: a triangle of a mesh, or by number.
    virtual std::optional<Vector3> meshAttachPoint(Item*, int, int) { return std::nullopt; }
    virtual std::optional<Vector3> hardpoint(Item*, int) { return std::nullopt; }
    // Starts an animation on the item's element through its animation controller.
    virtual void startAnimation(Item*, int, int) {}
    // The current yaw in radians of the movement controller of the NPC whose number is the item's
    // type; none for an item that is no NPC or an NPC without a controller.
    virtual std::optional<float> npcYaw(Item*) { return std::nullopt; }

    // Hangs the root node of a model of the appearance on the item's node named bone: the node
    // number, or a negative number when the model or the bone is missing. The node gets the scale
    // and, for alpha 0..255, that alpha.
    virtual int hangModel(Item*, int, std::int32_t, std::int32_t, const Vector3&, int) { return -1; }
    virtual bool hungNodeExists(Item*, int) { return false; }
    virtual std::optional<Vector3> hungNodePosition(Item*, int) { return std::nullopt; }
    virtual void setHungNodeScale(Item*, int, const Vector3&) {}
    virtual void setHungNodeAlpha(Item*, int, int) {}
    // Detaches and deletes the node and rebuilds the item's physics body.
    virtual void unhangModel(Item*, int) {}

    // Terrain height and water height of the current map at whole units.
    virtual std::int32_t groundHeight(std::int32_t, std::int32_t) { return 0; }
    virtual std::int32_t waterHeight(std::int32_t, std::int32_t) { return 0; }
    // Where a point swept from one place toward another stops.
    virtual Vector3 traceMovement(const Vector3&, const Vector3& to) { return to; }
    virtual void applyAreaDamage(int, int, const Vector3&, std::int32_t, Item*) {}

    // Lights: made and attached to the item (or free without one); owned by the world.
    virtual LightSource* addLight(const LightSource::Params&, Item*) { return nullptr; }
    virtual void removeLight(LightSource*) {}
    virtual LightSource* findItemLight(Item*) { return nullptr; }
    virtual void invalidateAroundLight(LightSource*, bool) {}

    // Sounds: a keyed non-positional template (key in and out), a template on the item.
    virtual void playTemplate(int, int, bool, std::int32_t&) {}
    virtual void playItemSound(Item*, int, int, bool) {}
    virtual void stopSample(std::int32_t) {}
    virtual void removeItemSounds(Item*) {}

    // The view and camera.
    virtual ScreenOverlay* overlay(int) { return nullptr; }
    virtual Vector3 cameraPosition() { return {}; }
    virtual void startTremor(float, float, int) {}
    // Asks the view for a screenshot at its next frame (one a frame).
    virtual void requestScreenshot() {}

    // Names resolved at set-up.
    virtual int soundTemplate(const char*) { return 9999; }
    virtual bool soundCategory(const char*, std::uint8_t&) { return false; }
    virtual std::int32_t registryNumber(const char*) { return 0; }
    // The Language setting.
    virtual const char* language() { return "En"; }
};
