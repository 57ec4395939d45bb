#pragma once
// Tints the screen green (overlay 2 of the view) while the avatar is poisoned: the tint rises over
// two seconds, holds, and fades out over two seconds once the poison is gone. At most one runs; a
// new one takes over the running one's tint.

#include <cstdint>
#include <cstdio>

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class WorldView;

class PoisonCamCon : public ItemProcess {
public:
    static constexpr std::int32_t ProcType = 163;
    static constexpr std::uint32_t RunMask = 63;
    static constexpr int Overlay = 2;
    static constexpr std::uint32_t TintColour = 0x67680A;

    PoisonCamCon();
    // An empty process for a saved record; it takes over nothing.
    static PoisonCamCon* makeForLoad();
    // Hides the overlay when it is the running one.
    ~PoisonCamCon() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override;

    static PoisonCamCon* current() { return current_; }
    float centreAlpha() const { return centreAlpha_; }
    float cornerAlpha() const { return cornerAlpha_; }
    bool rising() const { return rising_ != 0; }
    bool ending() const { return ending_ != 0; }

private:
    struct ForLoad {};
    explicit PoisonCamCon(ForLoad);
    void showAlphas();

    static inline PoisonCamCon* current_ = nullptr;
    ItemHandle avatar_;
    std::uint32_t lastTick_ = 0;
    WorldView* view_ = nullptr;
    float centreAlpha_ = 0.0f;
    float cornerAlpha_ = 0.0f;
    std::uint8_t rising_ = 0;
    std::uint8_t ending_ = 0;
};
