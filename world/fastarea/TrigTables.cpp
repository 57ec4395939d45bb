/*
 * Fills three static lookup tables in one pass each over the arccosines and the sine table's two
 * halves; readers must wait until the build has run.
 */
#include "world/fastarea/TrigTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::array<float, TrigTables::AcosSteps + 1> TrigTables::acos{};
std::array<std::uint16_t, TrigTables::AcosSteps + 1> TrigTables::angle{};
std::array<float, TrigTables::SineSteps + 1> TrigTables::sine{};

void TrigTables::build()
{
    for (int i = 0; i <= AcosSteps; ++i) {
        const double a = std::acos(static_cast<double>(i) / AcosSteps);
        acos[i] = static_cast<float>(a);
        int steps = static_cast<int>(std::floor(a * 8192.0 / std::numbers::pi + 0.5));
        // Cosine 1 (i = 4096) gives 0 steps and is stored as 1; cosine 0 gives 4096.
        if (steps == 0)
            steps = 1;
        else if (steps == 8192)
            steps = 8191;
        angle[i] = static_cast<std::uint16_t>(steps);
    }
    for (int i = 0; i <= SineSteps / 2; ++i)
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / SineSteps));
    for (int i = 0; i < SineSteps / 2; ++i) {
        const double s = std::sin(2.0 * std::numbers::pi * i / SineSteps);
        // The clamp keeps rounding from passing a negative value to the square root.
        sine[SineSteps - i] = static_cast<float>(std::sqrt(std::max(0.0, 1.0 - s * s)));
    }
}
