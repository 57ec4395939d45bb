#pragma once
// Opens or closes a container. A chest's lid (its model's "Hinge_L" node) swings a quarter turn in
// 500 ms of game time, its direction decided by where the lid stands; the container counts as open
// (item flag 0x4000) once the lid is up. The bag has no lid: its open bit and its window change at
// once and the process ends within its construction. A lidded container whose model lacks the node
// takes its end state at once.
//
// Saved layer, after the UsecodeProcess record, little-endian: u32 version 0, u8 opening, f32 angle,
// 3 x f32 axis, u8 showsGump, i32 animatesLid.

#include "core/Vector3.h"
#include "usecode/UsecodeProcess.h"

#include <cstdint>

class ElementInstance;

class UseContainerProcess : public UsecodeProcess {
public:
    static constexpr int type = 2;
    static constexpr std::uint32_t ownVersion = 0;
    // Radians per millisecond of game time.
    static constexpr float swingRate = 0.0031415927f;
    static constexpr float quarterTurn = 1.5707964f;

    // For the save-game factory.
    UseContainerProcess();
    // args.item is the container, args.other the user. Registers and sets up at once.
    UseContainerProcess(const UsecodeArgs& args, bool showsGump, bool animatesLid);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    // 0 for a refused UsecodeProcess record, another version or a short layer.
    int load(std::FILE* file) override;
    // Opens (true) or closes the bag's window.
    void showContainerGump(bool open);

    bool isOpening() const { return opening_ != 0; }
    float angle() const { return angle_; }
    const Vector3& axis() const { return axis_; }

    // The container's lid node, or null (not shown, no model, no such node).
    static ElementInstance* lidNode(const Item* container);

private:
    // The end of the swing: the lid at its end pose, the open bit and the window follow.
    void finish(ElementInstance* lid);

    std::uint8_t opening_ = 0;
    float angle_ = 0.0f;
    Vector3 axis_;
    std::uint8_t showsGump_ = 0;
    std::int32_t animatesLid_ = 0;
};
