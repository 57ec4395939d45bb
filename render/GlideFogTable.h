#pragma once
// The fog table of the Glide back end: 64 entries from 0 (no fog) to 255 (full fog), entry i
// standing for the depth w(i) = 2^((i >> 2) + 3) / (8 - (i & 3)), applied by the card. The back end
// supplies the three card calls.

#include <array>
#include <cstdint>

#include "render/FogTable.h"

class GlideFogTable : public FogTable {
public:
    static constexpr int EntryCount = 64;
    // Card fog modes: off, table fog, table fog with the added mode.
    static constexpr int CardFogOff = 0;
    static constexpr int CardFogTable = 2;
    static constexpr int CardFogTableAdded = 514;

    void setFogConstant(int level) override;
    void setFogLinear(float start, float end) override;
    void setFogExp(float density) override;
    void setFogExp2(float density) override;
    void setFogExp3(float density) override;
    void enableFog(bool on) override;
    void disableFog() override;
    void uploadFog(bool colourChanged, bool tableChanged) override;
    void setFogMode(int mode) override;
    void stepFogDensity() override;

    const std::array<std::uint8_t, EntryCount>& table() const { return table_; }

protected:
    virtual void sendFogColour(std::uint32_t colour) = 0;
    virtual void sendFogTable(const std::uint8_t* table) = 0;
    virtual void sendFogMode(int mode) = 0;

private:
    // Writes a value computed for entry i from its depth, keeping each entry at most 63 below the
    // next farther one.
    template <typename Value> void build(Value value);
    void sendMode();

    static DensityRamp ramp_;
    std::array<std::uint8_t, EntryCount> table_{};
};
