#pragma once
// A young creeper raised where a creeper's gob landed on growing ground: the plant (the body of
// NPC 45) is placed at the spot at a quarter of its size and grows on each run by the time since
// planting times the rate (so ever faster) until it reaches 0.75, or until it is gone or no
// longer shown.
//
// Saved after the ItemProcess record: i32 version 1, the plant's handle row, f32 scale, f32 rate
// (scale per ms), i32 ms since planting.

#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

class CreeperGrowProcess : public ItemProcess {
public:
    static constexpr int ProcType = 215;
    static constexpr std::uint32_t RunMask = 63;
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int PlantType = 45;
    static constexpr float StartScale = 0.25f;
    static constexpr float FullScale = 0.75f;
    // 0.5 of scale per 24000 ms.
    static constexpr float GrowthRate = 0.5f / 24000.0f;

    // For loading: no plant.
    CreeperGrowProcess();
    ~CreeperGrowProcess() override;

    // Raises the plant 2 units above the point; null (nothing left behind) when it cannot stand.
    static CreeperGrowProcess* plantAt(const Vector3& point);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    // A plant whose controller this process made (no character binding gave it one) gets its
    // loaded controller back: nothing else binds it.
    void postLoad() override;

    ItemHandle plant;
    float scale = StartScale;
    float growthRate = GrowthRate;
    std::uint32_t growStart = 0;

private:
    bool placePlant(const Vector3& point);
};
