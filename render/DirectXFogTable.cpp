/*
 * Fills the fog table for linear or exponential fog, reads it by depth fraction, and mirrors
 * colour and enable state to the device. The setters store their value first and send it only with
 * a device present and fog not suspended, which lets resumeFog and sendStateToDevice replay it
 * later. Tables are built from the far end to the near one, because an entry's rise is limited by
 * the one behind it.
 */
#include "render/DirectXFogTable.h"

#include <algorithm>
#include <cmath>

namespace {

// An integer division rounding toward minus infinity.
int floorDivide(int numerator, int denominator)
{
    // Integer division truncates toward zero, so -5 / 16 gives 0; the correction makes it -1.
    int quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return quotient;
}

} // namespace

FogTable::DensityRamp DirectXFogTable::ramp_;

float DirectXFogTable::fogTableW(int index)
{
    // The depth doubles every four indexes: index 0 gives 8 / 8 = 1, index 3 gives 8 / 5 = 1.6,
    // index 4 gives 16 / 8 = 2, and index 63 gives 52428.8.
    return std::ldexp(1.0f, (index >> 2) + 3) / static_cast<float>(8 - (index & 3));
}

void DirectXFogTable::setFogColour(std::uint32_t colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    if (hasDevice() && !suspended_)
        setRenderState(FogColourState, colour);
}

void DirectXFogTable::setFogConstant(int) {}

void DirectXFogTable::setFogLinear(float start, float end)
{
    constexpr int segments = 64;
    constexpr int segmentLength = EntryCount / segments;
    for (int k = segments - 1; k >= 0; --k) {
        const double w = fogTableW(k);
        // With start 1 and end 5, segment 4 has w = 2, so v = round(63.75) = 64 and the segment's
        // value becomes 191.
        double v = std::round((w - start) * 255.0 / (static_cast<double>(end) - start));
        if (std::isnan(v))
            v = 0.0; // start equal to end: the depth at the edge has no fog
        int c = static_cast<int>(std::clamp(255.0 - v, 0.0, 255.0));
        std::uint8_t* segment = table_.data() + k * segmentLength;
        if (k == segments - 1) {
            std::fill(segment, segment + segmentLength, static_cast<std::uint8_t>(c));
            continue;
        }
        const int next = segment[segmentLength];
        // A segment may exceed the next farther one by at most 63, so a sharp fog edge is spread
        // out: 0, 63, 126, 189, 252, 255.
        c = std::min(c, next + 63);
        for (int j = 0; j < segmentLength; ++j)
            segment[j] = static_cast<std::uint8_t>(c + floorDivide((next - c) * j, segmentLength));
    }
}

void DirectXFogTable::buildExponential(float density, int power)
{
    for (int i = EntryCount - 1; i >= 0; --i) {
        const double a = static_cast<double>(i) / 1023.0 * density * 65535.0;
        const double fraction = std::clamp(std::exp(-std::pow(a, power)), 0.0, 1.0);
        int value = static_cast<int>(std::round(255.0 * fraction));
        // Limits the rise toward the viewer to 4 per entry, so very dense fog needs 64 entries to
        // climb from 0 to 255.
        if (i != EntryCount - 1)
            value = std::min(value, table_[i + 1] + 4);
        table_[i] = static_cast<std::uint8_t>(value);
    }
}

void DirectXFogTable::setFogExp(float density) { buildExponential(density, 1); }

void DirectXFogTable::setFogExp2(float density) { buildExponential(density, 2); }

void DirectXFogTable::setFogExp3(float density) { buildExponential(density, 3); }

void DirectXFogTable::enableFog(bool on)
{
    enabled_ = on;
    if (hasDevice() && !suspended_)
        setRenderState(FogEnableState, on ? 1 : 0);
}

void DirectXFogTable::disableFog()
{
    enabled_ = false;
    if (hasDevice() && !suspended_)
        setRenderState(FogEnableState, 0);
}

void DirectXFogTable::setFogMode(int mode) { mode_ = mode; }

void DirectXFogTable::stepFogDensity()
{
    // The table uses the density from before the step, so the stepped value first shows at the
    // next call. ramp_ is static and thus shared between fog tables.
    setFogExp3(static_cast<float>(ramp_.density));
    uploadFog(false, true);
    ramp_.step();
}

int DirectXFogTable::getFogValue(float fraction)
{
    if (!enabled_)
        return 255;
    const float position = std::round(fraction * 1023.0f);
    // The negated test also sends NaN to entry 0. The upper bound is checked before the cast, as a
    // float too large for int must not be converted.
    if (!(position > 0.0f))
        return table_[0];
    return table_[position >= 1023.0f ? 1023 : static_cast<int>(position)];
}

void DirectXFogTable::resumeFog()
{
    if (suspended_ && hasDevice()) {
        setRenderState(FogEnableState, enabled_ ? 1 : 0);
        setRenderState(FogColourState, colour_);
    }
    suspended_ = false;
}

void DirectXFogTable::sendStateToDevice()
{
    if (hasDevice() && !suspended_) {
        setRenderState(FogEnableState, enabled_ ? 1 : 0);
        setRenderState(FogColourState, colour_);
    }
}
