#pragma once

#include <memory>

class CollisionWorld;
// The physics system: collision world, rigid bodies and the physics step. For now it holds no
// bodies and its step moves nothing.

class GlobalPhysics {
public:
    // mode: 0 for the game.
    explicit GlobalPhysics(int mode);
    ~GlobalPhysics();
    GlobalPhysics(const GlobalPhysics&) = delete;
    GlobalPhysics& operator=(const GlobalPhysics&) = delete;

    // Advances the simulation; seconds of game time.
    void step(float seconds);

    int mode() const { return mode_; }
    CollisionWorld& collisionWorld() { return *world_; }

private:
    int mode_;
    std::unique_ptr<CollisionWorld> world_;
};

// Published by the constructor; null while no physics system exists.
extern GlobalPhysics* globalPhysics;

// The item-physics value of the current map, set by the game object from the camera's roofed mode.
extern float itemPhysicsValue;
