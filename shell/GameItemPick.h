#pragma once
// The game view's item-pick mode: a usecode process holds the camera's scripted control (mode 8)
// until the player clicks a full item, which is kept as the selected item until it is taken.

#include <cstdint>

#include "scene/CameraController.h"
#include "world/ItemHandle.h"

class Item;

class GameItemPick : public ScriptedCameraControl {
public:
    static constexpr std::int32_t Mode = 8;
    // The view's target flags while picking: items only.
    static constexpr std::uint32_t TargetFlags = 0x8;

    static GameItemPick& instance();

    // Starts the pick on the camera; false without a camera or while another scripted control
    // holds it.
    bool begin(CameraController* camera);
    // The pick holds the camera's scripted control.
    bool holds(const CameraController* camera) const;
    // The clicked item becomes the selected item when it is full (not compact).
    void choose(Item* item);
    // The selected item, once; null until one was chosen.
    Item* take();

    void attach(std::int32_t argument) override;
    std::int32_t targetMode() const override { return Mode; }
    std::uint32_t targetFlags(std::int32_t) const override { return TargetFlags; }
    void targetChosen(Item* item) override { choose(item); }
    // A dropped pick leaves nothing selected.
    void cancelled() override { selected_.release(); }

private:
    ItemHandle selected_;
};
