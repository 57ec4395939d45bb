#pragma once
// A wardrobe's two doors swinging on their hinge nodes ("Hinge_L" and "Hinge_R"), 10 degrees a
// frame up to 110 (item flag 0x4000 then marks it open) or back to 0. Started by a use (animated)
// or a fast-area entry (the final pose at once). A model without both hinges ends the process.
//
// Saved layer, after the UsecodeProcess record: u32 version 2, i32 maxAngle, i32 step, u8
// wasOpen, four reserved u32 0. A step below 1 or a limit outside 0..360 is refused on load.

#include "usecode/UsecodeProcess.h"

class ElementInstance;

class AnimateWardrobeProcess : public UsecodeProcess {
public:
    static constexpr int type = 60;
    static constexpr std::uint32_t ownVersion = 2;
    static constexpr std::uint32_t flagOpen = 0x4000;
    enum Mode { Animate = 0, SetPose = 1 };

    // For the save-game factory.
    AnimateWardrobeProcess();
    AnimateWardrobeProcess(const UsecodeArgs& args, Mode mode);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    bool wasOpen() const { return wasOpen_ != 0; }

private:
    // Both hinge nodes of the item's model; false when either is missing.
    bool findHinges(ElementInstance*& left, ElementInstance*& right) const;

    std::int32_t maxAngle_ = 110;
    std::int32_t step_ = 10;
    std::uint8_t wasOpen_ = 0;
    std::int32_t leftName_ = 0;
    std::int32_t rightName_ = 0;
};

// Use and fast-area handlers of the wardrobe types.
void useWardrobe(UsecodeArgs* args);
void wardrobeFastArea(UsecodeArgs* args);
