#pragma once
// Sways the view's fields of view while the eye is under water: two sines of 5 and 3 seconds,
// 3 and 2 degrees. At most one runs; a new one takes over the running one's phases.

#include <cstdint>
#include <cstdio>

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class WorldView;

class UnderwaterCamCon : public ItemProcess {
public:
    static constexpr std::int32_t ProcType = 195;
    static constexpr std::uint32_t RunMask = 63;

    UnderwaterCamCon();
    static UnderwaterCamCon* makeForLoad();
    // Restores the base fields of view.
    ~UnderwaterCamCon() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override;

    // Seconds; the phase rates follow.
    void setPeriodA(float seconds);
    void setPeriodB(float seconds);
    // Restores the base fields of view and terminates.
    void end();
    // Paused time is added to the last tick on resume.
    void pause();
    void resume() override;

    static UnderwaterCamCon* current() { return current_; }
    float phaseA() const { return phaseA_; }
    float phaseB() const { return phaseB_; }

private:
    struct ForLoad {};
    explicit UnderwaterCamCon(ForLoad);
    void restoreView();
    void computeRates();

    static inline UnderwaterCamCon* current_ = nullptr;
    ItemHandle avatar_;
    std::uint32_t lastTick_ = 0;
    WorldView* view_ = nullptr;
    float baseFovX_ = 60.0f;
    float baseFovY_ = 60.0f;
    float phaseA_ = 0.0f;
    float phaseB_ = 0.0f;
    float periodA_ = 5.0f;
    float periodB_ = 3.0f;
    float amplitudeA_ = 3.0f;
    float amplitudeB_ = 2.0f;
    float rateA_ = 0.0f;
    float rateB_ = 0.0f;
    std::uint8_t noView_ = 0;
    std::uint8_t paused_ = 0;
    std::uint32_t pauseTick_ = 0;
};
