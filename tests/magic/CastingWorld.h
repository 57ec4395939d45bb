#pragma once
// The magic fixture grown for spells that run: the built spell classes registered, a particle world
// whose particles are items of the fixture's world, and an avatar whose model plays the cast clips
// 964 and 986 (one second long, a contact marker at 300 ms, then their end). frame() steps the
// clips, the particles and the processes by one frame.

#include "MagicWorld.h"

#include "tests/support/NullPoofWorld.h"
#include "tests/support/TempDir.h"

#include <memory>

class AnimFileManager;
class Element;
class QOAnimCon;

class CastingPoofWorld : public NullPoofWorld {
public:
    explicit CastingPoofWorld(FakeUsecodeWorld& items) : world(items) {}

    std::uint32_t frameStepMs() override { return step; }
    ItemHandle createItem(int type, const WorldPoint& at, const Quaternion&, std::uint32_t) override;
    void destroyItem(Item* item) override;
    bool isVisible(Item*) override { return true; }
    WorldPoint itemPosition(Item* item) override;
    void moveWithCollision(Item* item, const Vector3& to, const Quaternion&) override;
    // The ground is the plane z = 0: a slide below it is stopped there.
    bool slideTo(Item* item, const WorldPoint& to) override;
    Vector3 traceMovement(const Vector3& from, const Vector3& to) override;

    FakeUsecodeWorld& world;
    std::uint32_t step = 0;
};

class CastingWorld : public MagicWorld {
public:
    static constexpr int ContactMs = 300;
    static constexpr int ClipMs = 1000;

    CastingWorld();
    ~CastingWorld() override;

    // One frame of ms milliseconds.
    void frame(std::uint32_t ms = 67);
    // Frames until the pid names no live spell; false when it still runs after max frames.
    bool runUntilEnded(int pid, int max = 300);

    CastingPoofWorld poof{world};
    // The particle world installed before this one, put back at the end.
    PoofWorld* previousPoof = nullptr;
    testsupport::TempDir folder;
    std::unique_ptr<AnimFileManager> clips;
    std::unique_ptr<QOAnimCon> controller;
    std::unique_ptr<Element> model;
};
