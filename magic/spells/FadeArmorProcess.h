#pragma once
// Fades the infernal armour on its wearer in (to alpha 175) or out (to 0), bone by bone from the
// feet up: each bone starts at its fraction of 2500 ms and takes 500 ms, the light follows over
// 2500 ms. A faded-out armour is detached and its light removed. The armour's nodes and light are
// found again on every run through the wearer.
//
// Saved layer, after the ItemProcess record: u32 version 1, elapsedMs (f32), the wearer's handle
// row, the fade mode (i32), the owner's pid (i32) and 4 reserved u32.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>

class FadeArmorProcess : public ItemProcess {
public:
    static constexpr int ProcType = 153;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr float FadeDurationMs = 2500.0f;
    static constexpr float BoneFadeMs = 500.0f;
    enum Mode { FadeIn = 0, FadeOut = 1 };

    // The instance is the armour's on the wearer (0: none, the fade works on no model).
    FadeArmorProcess(Item* wearer, int mode, int ownerPid, std::uint32_t instance);
    // Blank, for loading.
    FadeArmorProcess();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override;
    void terminate() override;

    const ItemHandle& getWearer() const { return wearer; }
    int getMode() const { return mode; }
    float getElapsedMs() const { return elapsedMs; }

private:
    void init();

    ItemHandle wearer;
    int mode = FadeIn;
    int targetAlpha = 175;
    std::uint32_t armourInstance = 0;
    float elapsedMs = 0.0f;
    int ownerPid = -1;
    bool lightDone = false;
};
