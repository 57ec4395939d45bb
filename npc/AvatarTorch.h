#pragma once
// The burning of a torch the avatar carries: the process owns the torch's light on the bearer,
// counts the torch's burn time down in half-second steps (mirrored in the torch's property 7),
// dims the light over the last fifteen seconds, spends the torch at once in water, and turns a
// burnt-out torch into its spent type. The light itself is not saved: the light manager keeps it
// and the process finds it again by its colour.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>

class LightSource;

class AvatarTorch : public ItemProcess {
public:
    static constexpr std::int32_t ProcType = 212;
    static constexpr std::int32_t SaveVersion = 0;
    static constexpr int BurnProperty = 7;
    static constexpr std::uint32_t LitBeforeFlag = 0x20000;
    static constexpr std::uint32_t LitFlag = 0x4000;
    static constexpr std::uint32_t StepMs = 500;
    static constexpr float DimmingSeconds = 15.0f;

    AvatarTorch();

    // Binds the process to the bearer and the torch, sets the burn time and makes the light (and,
    // for type 576, the flame at the node).
    void light(const ItemHandle& bearer, const ItemHandle& torch, int node);
    // Removes the light and stops the flame; the process goes on until its caller ends it.
    void putOut();
    // Colour and radius from the burn time left, given to the light.
    void updateLight(LightSource& light);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const ItemHandle& bearer() const { return bearer_; }
    const ItemHandle& torch() const { return torch_; }
    float maxBurn() const { return maxBurn_; }
    float burnLeft() const { return burnLeft_; }
    std::uint32_t lastTick() const { return lastTick_; }
    float lightRadius() const { return lightRadius_; }
    const std::uint8_t* baseColour() const { return baseColour_; }
    const std::uint8_t* lightColour() const { return lightColour_; }
    std::int32_t flameEffect() const { return flameEffect_; }

    // The system tick count (ms); the platform's by default.
    static inline std::uint32_t (*tickCount)() = nullptr;
    // The travel type of the bearer's movement controller, -1 without one; the bearer's own
    // controller by default.
    static inline int (*bearerTravelType)(Item* bearer) = nullptr;

private:
    std::uint32_t now() const;
    int torchType() const;
    LightSource* findLight() const;

    ItemHandle bearer_;
    ItemHandle torch_;
    float maxBurn_ = 0.0f;
    float burnLeft_ = 0.0f;
    std::uint32_t lastTick_ = 0;
    float lightRadius_ = 0.0f;
    std::uint8_t baseColour_[3] = {};
    std::uint8_t lightColour_[3] = {};
    std::int32_t flameEffect_ = 0;
};
