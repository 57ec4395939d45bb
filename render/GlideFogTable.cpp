/*
 * Computes the 64 fog entries from a curve over depth and passes them, with colour and mode, to
 * the card. Setters store their values even while fog is off or suspended; enableFog sends colour
 * and table before the mode, so the card starts with complete data.
 */
#include "render/GlideFogTable.h"

#include <algorithm>
#include <cmath>

#include "render/DirectXFogTable.h"

namespace {

// 0..255 from a value, truncated; not a number gives 0.
int clampTruncate(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0))
        return 0;
    return value > 255.0 ? 255 : static_cast<int>(value);
}

} // namespace

FogTable::DensityRamp GlideFogTable::ramp_;

template <typename Value> void GlideFogTable::build(Value value)
{
    // Runs from far to near because each entry is limited by its farther neighbour. If entry 63 is
    // 255 and entry 62 computes to 100, it is raised to 255 - 63 = 192.
    for (int i = EntryCount - 1; i >= 0; --i) {
        int entry = value(static_cast<double>(DirectXFogTable::fogTableW(i)));
        if (i != EntryCount - 1 && entry < table_[i + 1] - 63)
            entry = table_[i + 1] - 63;
        table_[i] = static_cast<std::uint8_t>(entry);
    }
    uploadFog(false, true);
}

void GlideFogTable::setFogConstant(int level)
{
    table_.fill(static_cast<std::uint8_t>(std::clamp(level, 0, 255)));
    uploadFog(false, true);
}

void GlideFogTable::setFogLinear(float start, float end)
{
    // When start equals end the division gives an infinity or NaN, which clampTruncate turns into
    // 255 or 0.
    const double range = static_cast<double>(end) - start;
    build([&](double w) { return clampTruncate((w - start) * 255.0 / range); });
}

void GlideFogTable::setFogExp(float density)
{
    build([&](double w) { return clampTruncate(255.0 - std::exp(-w * density) * 255.0); });
}

void GlideFogTable::setFogExp2(float density)
{
    build([&](double w) { return clampTruncate(255.0 - std::exp(-std::pow(w * density, 2)) * 255.0); });
}

void GlideFogTable::setFogExp3(float density)
{
    // Rounds before the truncation, so 254.6 becomes 255 here but 254 in the other two exponential
    // curves.
    build([&](double w) { return clampTruncate(std::round(255.0 - std::exp(-std::pow(w * density, 3)) * 255.0)); });
}

void GlideFogTable::sendMode()
{
    if (mode_ == 1)
        sendFogMode(CardFogTable);
    else if (mode_ == 2)
        sendFogMode(CardFogTableAdded);
}

void GlideFogTable::enableFog(bool on)
{
    if (suspended_)
        return;
    if (on && !enabled_) {
        sendFogColour(colour_);
        sendFogTable(table_.data());
        sendMode();
        enabled_ = true;
    } else if (!on && enabled_) {
        sendFogMode(CardFogOff);
        enabled_ = false;
    }
}

void GlideFogTable::disableFog()
{
    if (!suspended_ && enabled_) {
        sendFogMode(CardFogOff);
        enabled_ = false;
    }
}

void GlideFogTable::uploadFog(bool colourChanged, bool tableChanged)
{
    if (!enabled_ || suspended_)
        return;
    if (colourChanged)
        sendFogColour(colour_);
    if (tableChanged)
        sendFogTable(table_.data());
}

void GlideFogTable::setFogMode(int mode)
{
    mode_ = mode;
    if (enabled_ && !suspended_)
        sendMode();
}

void GlideFogTable::stepFogDensity()
{
    // The ramp starts at density 0, so the first call builds a table of zeros.
    setFogExp3(static_cast<float>(ramp_.density));
    uploadFog(false, true);
    ramp_.step();
}
