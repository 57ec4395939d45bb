/*
 * Answers queries with neutral constants and turns commands into no-ops, so effect code can run
 * without a game behind it. The class holds no state: a value passed to a setter is not kept, and
 * the matching getter goes on returning its constant. The one answer that depends on its input is
 * traceMovement, which hands back the end point it was given.
 */
#pragma once
// A particle world with nothing in it, for tests' worlds to derive from: no item is made, no time
// passes, no sound plays; a test's world answers only what its test asks about.

#include "effects/PoofWorld.h"

class NullPoofWorld : public PoofWorld {
public:
    // A timer that adds up this step stands still and never reaches a positive duration, so a test
    // of timed behaviour has to override it.
    std::uint32_t frameStepMs() override { return 0; }

    ItemHandle createItem(int, const WorldPoint&, const Quaternion&, std::uint32_t) override { return {}; }
    void destroyItem(Item*) override {}
    bool isVisible(Item*) override { return false; }
    WorldPoint itemPosition(Item*) override { return {}; }
    void moveWithCollision(Item*, const Vector3&, const Quaternion&) override {}
    // Reports true at once although nothing moves; itemPosition gives the same default point
    // afterwards.
    bool slideTo(Item*, const WorldPoint&) override { return true; }
    void setOrientation(Item*, const Quaternion&) override {}
    // One rather than zero, so that a size multiplied by the scale keeps its value.
    Vector3 getScale(Item*) override { return {1.0f, 1.0f, 1.0f}; }
    void setScale(Item*, const Vector3&) override {}
    void setType(Item*, int) override {}
    std::int32_t getProperty(Item*, int) override { return 0; }
    void setProperty(Item*, int, std::int32_t) override {}
    void setFlagWord(Item*, std::uint32_t) override {}
    void updateFootprint(Item*) override {}
    void ignoreCollisionWith(Item*, Item*) override {}
    void rebuildPhysicsBody(Item*) override {}
    int appearanceOf(Item*) override { return 0; }

    // An empty optional is not the same as a zero answer: the caller can tell a missing model from
    // one standing at the origin.
    std::optional<Vector3> modelPosition(Item*) override { return std::nullopt; }
    std::optional<float> modelHeight(Item*) override { return std::nullopt; }
    std::optional<float> modelRadius(Item*) override { return std::nullopt; }
    std::optional<Vector3> nodePosition(Item*, std::int32_t) override { return std::nullopt; }
    std::optional<Vector3> colourFactors(Item*) override { return std::nullopt; }
    void setColourFactors(Item*, const Vector3&) override {}
    std::optional<Vector3> meshAttachPoint(Item*, int, int) override { return std::nullopt; }
    std::optional<Vector3> hardpoint(Item*, int) override { return std::nullopt; }
    void startAnimation(Item*, int, int) override {}
    std::optional<float> npcYaw(Item*) override { return std::nullopt; }

    // The -1 agrees with hungNodeExists, which denies every index.
    int hangModel(Item*, int, std::int32_t, std::int32_t, const Vector3&, int) override { return -1; }
    bool hungNodeExists(Item*, int) override { return false; }
    std::optional<Vector3> hungNodePosition(Item*, int) override { return std::nullopt; }
    void setHungNodeScale(Item*, int, const Vector3&) override {}
    void setHungNodeAlpha(Item*, int, int) override {}
    void unhangModel(Item*, int) override {}

    std::int32_t groundHeight(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t waterHeight(std::int32_t, std::int32_t) override { return 0; }
    // The whole move is granted: a trace from (0, 0, 0) to (5, 0, 0) ends at (5, 0, 0).
    Vector3 traceMovement(const Vector3&, const Vector3& to) override { return to; }
    void applyAreaDamage(int, int, const Vector3&, std::int32_t, Item*) override {}

    LightSource* addLight(const LightSource::Params&, Item*) override { return nullptr; }
    void removeLight(LightSource*) override {}
    LightSource* findItemLight(Item*) override { return nullptr; }
    void invalidateAroundLight(LightSource*, bool) override {}

    // The reference argument is not written, so the caller's variable keeps whatever it held
    // before the call.
    void playTemplate(int, int, bool, std::int32_t&) override {}
    void playItemSound(Item*, int, int, bool) override {}
    void stopSample(std::int32_t) override {}
    void removeItemSounds(Item*) override {}

    ScreenOverlay* overlay(int) override { return nullptr; }
    Vector3 cameraPosition() override { return {}; }
    void startTremor(float, float, int) override {}
    void requestScreenshot() override {}

    int soundTemplate(const char*) override { return UnknownSound; }
    bool soundCategory(const char*, std::uint8_t&) override { return false; }
    std::int32_t registryNumber(RegistryName) override { return 0; }
    const char* language() override { return "En"; }
};
