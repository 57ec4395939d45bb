/*
 * Holds the time-of-day lighting and sky tables and looks them up for a time in seconds. The
 * lighting lookup finds one row index and uses it for both the clear and the overcast table,
 * blending in time and between the two in a single step. The sky lookup hands back only a row and
 * a fraction and leaves the interpolation to its caller. Neither lookup keeps any state, and both
 * report false without writing their results when no row spans the time.
 */
#include "effects/weather/LightingKeyframes.h"

const LightingKeyframe LightingKeyframes::clear[11] = {
    {0, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {16200, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {19800, {0, 0, 0}, {0, 0, 0}, 0.1f, {50, 100, 166}},
    {23400, {255, 180, 100}, {30, 30, 100}, 0.1f, {15, 15, 25}},
    {27000, {255, 225, 150}, {0, 0, 0}, 0.2f, {40, 40, 50}},
    {43200, {255, 255, 240}, {0, 0, 0}, 0.4f, {40, 40, 40}},
    {59400, {255, 225, 150}, {0, 0, 0}, 0.2f, {40, 40, 50}},
    {63000, {255, 220, 70}, {30, 30, 100}, 0.1f, {15, 15, 25}},
    {66600, {0, 0, 0}, {0, 0, 0}, 0.1f, {50, 100, 166}},
    {70200, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {86400, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
};

// The time column must match the clear table row by row, because the lookup tests only the clear
// times and applies the same fraction here.
const LightingKeyframe LightingKeyframes::overcast[11] = {
    {0, {0, 0, 0}, {0, 0, 0}, 0.0f, {20, 20, 40}},
    {16200, {0, 0, 0}, {0, 0, 0}, 0.0f, {20, 20, 40}},
    {19800, {0, 0, 0}, {0, 0, 0}, -0.2f, {20, 20, 40}},
    {23400, {40, 40, 40}, {0, 0, 0}, 0.1f, {20, 30, 40}},
    {27000, {80, 80, 80}, {0, 0, 0}, 0.3f, {40, 40, 40}},
    {43200, {100, 100, 100}, {0, 0, 0}, 0.5f, {50, 50, 50}},
    {59400, {80, 80, 80}, {0, 0, 0}, 0.3f, {40, 40, 40}},
    {63000, {40, 40, 40}, {0, 0, 0}, 0.1f, {20, 30, 40}},
    {66600, {0, 0, 0}, {0, 0, 0}, -0.2f, {20, 20, 40}},
    {70200, {0, 0, 0}, {0, 0, 0}, 0.0f, {20, 20, 40}},
    {86400, {0, 0, 0}, {0, 0, 0}, 0.0f, {20, 20, 40}},
};

// Yaw climbs past 360 instead of wrapping, so interpolation between neighbours never turns
// backwards. The last row's 510 is 150 plus a full turn and so meets the first row at midnight.
const SkyKeyframe LightingKeyframes::sky[11] = {
    {0, 0, 150.0f},     {19800, 0, 240.0f}, {22500, 1, 240.0f}, {24300, 1, 240.0f},
    {27000, 2, 240.0f}, {43200, 2, 330.0f}, {59400, 2, 420.0f}, {62100, 1, 420.0f},
    {63900, 1, 420.0f}, {66600, 0, 420.0f}, {86400, 0, 510.0f},
};

bool LightingKeyframes::at(double t, float g, LightingKeyframe& out)
{
    for (int i = 0; i < 10; ++i) {
        const LightingKeyframe& c0 = clear[i];
        const LightingKeyframe& c1 = clear[i + 1];
        const LightingKeyframe& o0 = overcast[i];
        const LightingKeyframe& o1 = overcast[i + 1];
        // The span is half open: a time exactly on a row starts that row's span, and 86400 itself
        // matches nothing.
        if (!(c0.time <= t && t < c1.time))
            continue;
        const double f = (t - c0.time) / (c1.time - c0.time);
        const double l = 1.0 - g;
        // Example for the sun's green at t = 25200 and g = 0.5: f is 0.5, clear runs 180 to 225
        // and overcast 40 to 80, so 90 + 20 + 11.25 + 10 = 131.25, stored as 131.
        auto mix = [&](double a0, double a1, double b0, double b1) {
            return a0 * l + b0 * g + (a1 - a0) * f * l + (b1 - b0) * f * g;
        };
        out.time = static_cast<int>(t);
        for (int k = 0; k < 3; ++k) {
            out.sun[k] = static_cast<int>(mix(c0.sun[k], c1.sun[k], o0.sun[k], o1.sun[k]));
            out.moon[k] = static_cast<int>(mix(c0.moon[k], c1.moon[k], o0.moon[k], o1.moon[k]));
            out.ambient[k] = static_cast<int>(mix(c0.ambient[k], c1.ambient[k], o0.ambient[k], o1.ambient[k]));
        }
        out.falloff = static_cast<float>(mix(c0.falloff, c1.falloff, o0.falloff, o1.falloff));
        return true;
    }
    return false;
}

bool LightingKeyframes::skyAt(double t, int& row, float& fraction)
{
    for (int i = 0; i < 10; ++i)
        if (sky[i].time <= t && t < sky[i + 1].time) {
            row = i;
            fraction = static_cast<float>((t - sky[i].time) / (sky[i + 1].time - sky[i].time));
            return true;
        }
    return false;
}
