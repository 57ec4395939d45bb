#pragma once
// Waits until a mill's part is shown, then gives it an endless spin (one turn in 10 s about
// spinAxis) through an item mover named moverName, and ends; ends at once when the mill is gone
// or out of the fast area.
//
// Saved after the Process record, little-endian: u32 version 0, u32 anchor row, u32 part row,
// 3 f32 spinAxis, 64 bytes moverName (loaded names are cut to 63 characters).

#include "core/Process.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class Item;

class SafeItemRotationProcess : public Process {
public:
    static constexpr int type = 19;
    static constexpr std::uint32_t ownVersion = 0;
    static constexpr std::size_t nameSize = 64;
    static constexpr float spinRate = 0.00062831852f;

    // For the save-game factory.
    SafeItemRotationProcess();
    SafeItemRotationProcess(Item* anchor, Item* part, const Vector3& spinAxis, const char* moverName);
    ~SafeItemRotationProcess() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const ItemHandle& part() const { return part_; }
    const Vector3& spinAxis() const { return spinAxis_; }
    const char* moverName() const { return moverName_.data(); }

private:
    ItemHandle anchor_;
    ItemHandle part_;
    Vector3 spinAxis_;
    std::array<char, nameSize> moverName_{};
};
