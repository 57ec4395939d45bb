#pragma once
// Scales a shown item from a start scale to an end scale with a cosine ease (stored persistently),
// holding its busy marker (property 88) meanwhile. When it ends, however early, the end scale is
// applied and a non-zero end action runs the disappear step with the end argument.
//
// Saved layer, after the ItemProcess record: u32 version 3, u32 item row, u32 elapsed ms, i32 end
// action, u32 end argument, f32 duration ms, start and end scale (3 floats each), i32 saved busy
// marker, 16 reserved bytes.

#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

class ScaleItem : public ItemProcess {
public:
    static constexpr int type = 8;
    static constexpr std::uint32_t layerVersion = 3;

    ScaleItem();
    ScaleItem(Item* item, std::uint32_t durationMs, const Vector3& startScale, const Vector3& endScale, int endAction,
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
    Vector3 startScale;
    Vector3 endScale;
    std::int32_t savedBusy = 0;
};
