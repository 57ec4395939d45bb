#pragma once
// Avatar control answers with no game around them, for tests' worlds to derive from: no camera,
// nothing held or dragged, walking by default at speed factor 1, no key map, no seats, walks,
// triggers, clock or map; what is told goes nowhere.

#include "npc/AvatarControlWorld.h"

class NullAvatarControlWorld : public AvatarControlWorld {
public:
    float cameraYaw() override { return 0.0f; }
    void setCameraYaw(float) override {}
    void setCameraPitch(float) override {}
    Vector3 aimPoint() override { return Vector3(); }
    int pointerMode() override { return 0; }
    bool dragging() override { return false; }
    void setWorldPointer(bool) override {}
    std::uint32_t heldModifiers() override { return 0; }
    int defaultToWalking() override { return 1; }
    int speedFactor() override { return 1; }
    void registerCommand(const char*, CommandHandler, int) override {}
    int toggledKeys(const char*) override { return 0; }
    bool commandKeyDown(const char*) override { return false; }
    bool moveButtonDown() override { return false; }
    void controlledObjectChanged(Item*) override {}
    bool seatPoint(Item*, Vector3&, float&) override { return false; }
    bool walkAvatarTo(const Vector3&) override { return false; }
    void cancelAvatarWalk() override {}
    void turnAvatarTo(float) override {}
    void triggerItem(Item*, int) override {}
    void setGameSpeed(int) override {}
    void restartFrameTime(std::uint32_t) override {}
    bool worldTime(std::int32_t&, std::uint32_t&) override { return false; }
    int currentMap() override { return -1; }
    void signalRestored() override {}
    Item* nearestBed(Item*, int) override { return nullptr; }
};
