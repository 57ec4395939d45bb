#pragma once
// The presentation of a found treasure: once the avatar stands idle it takes up its showing pose,
// a glowing copy of the item appears before it and rises 3 units a second for 10 seconds while the
// camera circles, then all is put back. The game's side (the avatar's animations, the view's
// clipping, the circling camera, the weather's items) comes through hooks; an empty hook does
// nothing.
//
// Saved layer, after the ItemProcess record: u32 version 2, u32 treasure row, u32 display row, u32
// elapsed ms, 3 floats display position, i32 stage, f32 saved far clip, f32 saved middle clip, 16
// reserved bytes.

#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

struct SpecialTreasureHooks {
    // The avatar's busy count is 0 and its movement controller idle.
    bool (*avatarReady)() = nullptr;
    // The avatar's showing pose begins (animation override, animation 1111 idling in 172) or ends.
    void (*beginShowing)() = nullptr;
    void (*endShowing)() = nullptr;
    // Where the copy shows: 25 units before the avatar and 84 up.
    Vector3 (*displayPoint)() = nullptr;
    // The view's far and middle clip distances read and set.
    void (*clipDistances)(float* far, float* middle) = nullptr;
    void (*setClipDistances)(float far, float middle) = nullptr;
    // The circling camera on the avatar starts, or ends giving the view back where it stands.
    void (*startCamera)() = nullptr;
    void (*endCamera)() = nullptr;
    // The weather's item list.
    void (*addWeatherItem)(Item* item) = nullptr;
    void (*removeWeatherItem)(Item* item) = nullptr;

    static SpecialTreasureHooks& get();
};

class SpecialTreasureProcess : public ItemProcess {
public:
    static constexpr int type = 206;
    static constexpr std::uint32_t layerVersion = 2;
    static constexpr std::uint32_t showMs = 10000;

    SpecialTreasureProcess();
    explicit SpecialTreasureProcess(Item* treasure);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    int getStage() const { return stage; }
    Item* getDisplay() const { return display.get(); }

private:
    void finish();

    ItemHandle treasure;
    ItemHandle display;
    std::uint32_t elapsed = 0;
    Vector3 position;
    std::int32_t stage = 0;
    float savedFar = 0.0f;
    float savedMiddle = 0.0f;
};
