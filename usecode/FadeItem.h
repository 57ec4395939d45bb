#pragma once
// Fades an item's translucency from a start level to a target level with a cosine ease, holding
// its busy marker (property 88) meanwhile. When it ends the item's own level, translucent flag and
// busy marker are written back, and a non-zero end action runs the disappear step with the end
// argument.
//
// Saved layer, after the ItemProcess record: u32 version 3, u32 item row, u32 elapsed ms, i32 end
// action, u32 end argument, f32 duration ms, i32 start level, i32 target level, i32 saved level,
// u32 saved translucent flag, i32 saved busy marker, 16 reserved bytes.

#include "world/ItemProcess.h"

#include <cstdint>

class FadeItem : public ItemProcess {
public:
    static constexpr int type = 7;
    static constexpr std::uint32_t layerVersion = 3;

    FadeItem();
    FadeItem(Item* item, std::uint32_t durationMs, int startLevel, int targetLevel, int endAction,
             std::uint32_t endArgument);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // The busy marker the item had before this mover set it.
    std::int32_t getSavedBusy() const { return savedBusy; }

private:
    ItemHandle item;
    std::uint32_t elapsed = 0;
    std::int32_t endAction = 0;
    std::uint32_t endArgument = 0;
    float duration = 0.0f;
    std::int32_t startLevel = 0;
    std::int32_t targetLevel = 0;
    std::int32_t savedLevel = 0;
    bool savedTranslucent = false;
    std::int32_t savedBusy = 0;
};
