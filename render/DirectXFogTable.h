#pragma once
// The fog table of the DirectX back ends: 1024 entries from 255 (no fog) to 0 (full fog), indexed
// by depth as a fraction of the far clip distance and read per vertex. Colour and enable state go
// to the device's render states; the device class of each back end supplies the device.

#include <array>
#include <cstdint>

#include "render/FogTable.h"

class DirectXFogTable : public FogTable {
public:
    static constexpr int EntryCount = 1024;
    static constexpr std::uint32_t FogEnableState = 28;
    static constexpr std::uint32_t FogColourState = 34;

    // The depth that entry group index stands for: 2^((index >> 2) + 3) / (8 - (index & 3)).
    static float fogTableW(int index);

    void setFogColour(std::uint32_t colour) override;
    void setFogConstant(int level) override;
    // The table in 64 segments of 16 entries, each segment's value from its depth and the entries
    // between stepping toward the next segment's.
    void setFogLinear(float start, float end) override;
    void setFogExp(float density) override;
    void setFogExp2(float density) override;
    void setFogExp3(float density) override;
    void enableFog(bool on) override;
    void disableFog() override;
    void setFogMode(int mode) override;
    void stepFogDensity() override;
    // 255 while fog is off; else the entry of round(fraction * 1023), within the table.
    int getFogValue(float fraction) override;
    void resumeFog() override;

    const std::array<std::uint8_t, EntryCount>& table() const { return table_; }

protected:
    virtual bool hasDevice() const = 0;
    virtual void setRenderState(std::uint32_t state, std::uint32_t value) = 0;
    // Sends enable state and colour to a newly attached device, unless suspended.
    void sendStateToDevice();

private:
    // Exponential fog with e^(-a^power) of a = depth fraction * density * 65535.
    void buildExponential(float density, int power);

    static DensityRamp ramp_;
    std::array<std::uint8_t, EntryCount> table_{};
};
