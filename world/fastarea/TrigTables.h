#pragma once
// Trigonometric lookup tables built once at program start, read by the path follower that
// interpolates rotations. Empty (all zero) until buildTrigTables runs.

#include <array>
#include <cstdint>

class TrigTables {
public:
    static constexpr int AcosSteps = 4096;    // acos tables: entry i for the cosine i / 4096
    static constexpr int SineSteps = 16384;   // sine table: a full turn

    // Fills the three tables; running it again rebuilds them unchanged.
    static void build();

    // acos(i / 4096), radians.
    static std::array<float, AcosSteps + 1> acos;
    // acos(i / 4096) in units of pi / 8192, rounded, kept within 1..8191.
    static std::array<std::uint16_t, AcosSteps + 1> angle;
    // Entries 0..8192: sin(2 pi i / 16384); entry 16384 - i for i in 0..8191: sqrt(1 - sin^2(2 pi i / 16384)).
    static std::array<float, SineSteps + 1> sine;
};
