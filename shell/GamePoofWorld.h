#pragma once
// The particle system's view of the running game: items through the current map's store and their
// handles, the models of shown items with their bones and hung nodes, the light and sound
// managers, the world view's overlays, eye and screenshots, the camera's tremor, area damage,
// collision traces, the current map's terrain and water, the name registry, the sound archives'
// names and the Language setting. Item pointers are borrowed for one call; a missing manager or
// view makes a call do nothing (or answer "nothing there").

#include "effects/PoofWorld.h"
#include "scene/HeldLights.h"

class Element;
class ElementInstance;

class GamePoofWorld : public PoofWorld {
public:
    // The one instance, installed by the game's set-up for the program's life.
    static GamePoofWorld& instance();
    static void install();
    // Frees the lights the particles left (call after Poof::freeAll) and drops a screenshot asked
    // for: the game object is going.
    void release();

    // Takes the screenshot a particle asked for since the last call: one at most. The game calls it
    // once a frame, after the world is drawn.
    void takeRequestedScreenshot();
    bool screenshotRequested() const { return screenshotRequested_; }

    // A hung node's number for an element instance number and back; the numbers are positive and
    // name one instance bit each. 0 for a number that is not one bit of either instance range.
    static int nodeOfInstance(std::uint32_t instance);
    static std::uint32_t instanceOfNode(int node);

    std::uint32_t frameStepMs() override;

    ItemHandle createItem(int type, const WorldPoint& at, const Quaternion& orientation, std::uint32_t flags) override;
    void destroyItem(Item* item) override;
    bool isVisible(Item* item) override;
    WorldPoint itemPosition(Item* item) override;
    void moveWithCollision(Item* item, const Vector3& position, const Quaternion& orientation) override;
    bool slideTo(Item* item, const WorldPoint& point) override;
    void setOrientation(Item* item, const Quaternion& orientation) override;
    Vector3 getScale(Item* item) override;
    void setScale(Item* item, const Vector3& scale) override;
    void setType(Item* item, int type) override;
    std::int32_t getProperty(Item* item, int id) override;
    void setProperty(Item* item, int id, std::int32_t value) override;
    void setFlagWord(Item* item, std::uint32_t word) override;
    void updateFootprint(Item* item) override;
    void ignoreCollisionWith(Item* item, Item* other) override;
    void rebuildPhysicsBody(Item* item) override;
    int appearanceOf(Item* item) override;

    std::optional<Vector3> modelPosition(Item* item) override;
    std::optional<float> modelHeight(Item* item) override;
    std::optional<float> modelRadius(Item* item) override;
    std::optional<Vector3> nodePosition(Item* item, std::int32_t bone) override;
    std::optional<Vector3> colourFactors(Item* item) override;
    void setColourFactors(Item* item, const Vector3& factors) override;
    std::optional<Vector3> meshAttachPoint(Item* item, int kind, int attachClass) override;
    std::optional<Vector3> hardpoint(Item* item, int number) override;
    void startAnimation(Item* item, int animation, int blendMs) override;
    std::optional<float> npcYaw(Item* item) override;

    int hangModel(Item* item, int appearance, std::int32_t bone, std::int32_t instance, const Vector3& scale,
                  int alpha) override;
    bool hungNodeExists(Item* item, int node) override;
    std::optional<Vector3> hungNodePosition(Item* item, int node) override;
    void setHungNodeScale(Item* item, int node, const Vector3& scale) override;
    void setHungNodeAlpha(Item* item, int node, int alpha) override;
    void unhangModel(Item* item, int node) override;

    std::int32_t groundHeight(std::int32_t x, std::int32_t y) override;
    std::int32_t waterHeight(std::int32_t x, std::int32_t y) override;
    Vector3 traceMovement(const Vector3& from, const Vector3& to) override;
    void applyAreaDamage(int radius, int amount, const Vector3& centre, std::int32_t damageBits, Item* source) override;

    // Lights made here stay owned here until removeLight, which takes each out of the manager it
    // was handed to; a light a loaded game restored on an item is taken over by findItemLight, so
    // that the light manager never frees one a particle holds.
    LightSource* addLight(const LightSource::Params& params, Item* item) override;
    void removeLight(LightSource* light) override;
    LightSource* findItemLight(Item* item) override;
    void invalidateAroundLight(LightSource* light, bool resetLit) override;
    std::size_t ownedLights() const { return lights_.size(); }

    void playTemplate(int sound, int category, bool loop, std::int32_t& key) override;
    void playItemSound(Item* item, int sound, int category, bool loop) override;
    void stopSample(std::int32_t key) override;
    void removeItemSounds(Item* item) override;

    ScreenOverlay* overlay(int number) override;
    Vector3 cameraPosition() override;
    void startTremor(float amplitude1, float amplitude2, int steps) override;
    void requestScreenshot() override;

    int soundTemplate(const char* name) override;
    bool soundCategory(const char* name, std::uint8_t& number) override;
    std::int32_t registryNumber(RegistryName name) override;
    const char* language() override;

private:
    // The element of a live item shown in the fast area, or null.
    static Element* elementOf(Item* item);
    // The hung node of that number on the item's element, or null.
    static ElementInstance* hungNode(Item* item, int node, Element** element = nullptr);

    HeldLights lights_;
    bool screenshotRequested_ = false;
};
