#pragma once
// The general mover of the item behaviours: slides an item in a straight line toward a point at a
// speed, optionally spins and grows it, and calls persistent callbacks (kept by their index in the
// frame callback table) after each step and when it ends.
//
// Saved layer, after the ItemProcess record: version 1, item row, mode, the motion (remaining,
// travelled, target, current, speed, velocity), spin axis, spin rate, spin budget, step time,
// start and actual positions, fixed orientation (w, x, y, z), finish and step callbacks (index,
// a, b each), 16 reserved bytes.

#include "core/Quaternion.h"
#include "usecode/LinearMotion.h"
#include "world/ItemProcess.h"

#include <cstdint>

class NewItemMover : public ItemProcess {
public:
    static constexpr int type = 12;
    static constexpr std::uint32_t layerVersion = 1;

    // mode bits
    static constexpr std::uint32_t endless = 0x1;
    static constexpr std::uint32_t slideSwitch = 0x2;
    static constexpr std::uint32_t spin = 0x4;
    static constexpr std::uint32_t noCollision = 0x8;
    static constexpr std::uint32_t limitedSpin = 0x10;
    static constexpr std::uint32_t grow = 0x20;
    static constexpr std::uint32_t fixedBase = 0x80;
    static constexpr std::uint32_t settle = 0x100;
    static constexpr std::uint32_t creep = 0x200;

    NewItemMover();
    // Straight toward the target at speed (units per ms).
    NewItemMover(Item* item, const WorldPoint& target, float speed, std::uint32_t mode);
    // Spinning in place.
    NewItemMover(Item* item, const Vector3& spinAxis, float spinRate, std::uint32_t mode, float spinBudget);
    // Spinning on the way.
    NewItemMover(Item* item, const WorldPoint& target, float speed, const Vector3& spinAxis, float spinRate,
                 std::uint32_t mode, float spinBudget);

    // Finish callback: the callback table's entry at index, with the two values.
    void setCallback(int index, int a, int b);
    void setStepCallback(int index, int a, int b);
    // The finish callback's two values, which a step callback may keep state in.
    std::int32_t finishValueA() const { return s.finish.a; }
    std::int32_t finishValueB() const { return s.finish.b; }
    void setFinishValueB(std::int32_t b) { s.finish.b = b; }

    void run() override;
    // Calls a finish callback still set with status 0, then terminates.
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const LinearMotion& getMotion() const { return s.motion; }
    LinearMotion& motion() { return s.motion; }
    float getSpinBudget() const { return s.spinBudget; }
    const ItemHandle& getItem() const { return item; }

private:
    struct Callback {
        std::int32_t index = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
    };

    // What the record holds besides the item.
    struct State {
        std::uint32_t mode = 0;
        LinearMotion motion;
        Vector3 spinAxis;
        float spinRate = 0.0f;
        float spinBudget = 0.0f;
        std::uint32_t stepTime = 0;
        Vector3 startPosition;
        Vector3 actualPosition;
        Quaternion fixedOrientation;
        Callback finish;
        Callback step;
    };

    void begin(Item* moved, std::uint32_t modeBits);
    // Calls the finish callback (when set) with the status and clears it.
    void report(int status);
    void end(int status);

    ItemHandle item;
    State s;
};

NewItemMover* startItemMover(Item* item, const WorldPoint& target, float speed, std::uint32_t mode);
NewItemMover* startItemMoverWithVelocity(Item* item, const Vector3& spinAxis, float spinRate, std::uint32_t mode,
                                         float spinBudget);
NewItemMover* startItemMoverSpinning(Item* item, const WorldPoint& target, float speed, const Vector3& spinAxis,
                                     float spinRate, std::uint32_t mode, float spinBudget);
