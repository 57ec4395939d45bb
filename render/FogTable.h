#pragma once
// The fog of one rasterizer: colour, whether fog is on, a mode, and a table that turns depth into a
// fog value. The weather rebuilds the table and sets the colour; the game switches fog on. While
// suspended nothing reaches the device.

#include <cstdint>

class FogTable {
public:
    FogTable() = default;
    virtual ~FogTable();
    FogTable(const FogTable&) = delete;
    FogTable& operator=(const FogTable&) = delete;

    // The virtual operations, in slot order.

    // Stores the colour (0x00RRGGBB) and uploads it.
    virtual void setFogColour(std::uint32_t colour);
    virtual void setFogConstant(int level) = 0;
    virtual void setFogLinear(float start, float end) = 0;
    virtual void setFogExp(float density) = 0;
    virtual void setFogExp2(float density) = 0;
    virtual void setFogExp3(float density) = 0;
    virtual void enableFog(bool on) = 0;
    virtual void disableFog() = 0;
    virtual void uploadFog(bool colourChanged, bool tableChanged);
    virtual void setFogMode(int mode) = 0;
    // A debug ramp of the density through exp3 fog; nothing runs it in play.
    virtual void stepFogDensity() = 0;
    // The fog value of a depth given as a fraction of the far clip distance.
    virtual int getFogValue(float fraction);
    virtual void suspendFog();
    virtual void resumeFog();

    std::uint32_t getFogColour() const { return colour_; }
    bool isEnabled() const { return enabled_; }
    int fogMode() const { return mode_; }
    bool isSuspended() const { return suspended_; }

protected:
    // The debug density ramp: from 0.000001 up by 2% a step to 0.001, then back down.
    struct DensityRamp {
        double density = 0.0;
        bool rising = true;
        void step();
    };

    std::uint32_t colour_ = 0;
    bool enabled_ = false;
    int mode_ = 1;
    bool suspended_ = false;
};
