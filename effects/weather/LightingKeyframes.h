#pragma once
// The time-of-day lighting tables: clear and overcast rows of sun, moon and ambient colours and
// the sun's falloff, and the sky rows of dome and yaw. Times in game seconds.

#include <cstdint>

struct LightingKeyframe {
    int time;
    int sun[3];
    int moon[3];
    float falloff;
    int ambient[3];
};

struct SkyKeyframe {
    int time;
    // 0 night, 1 twilight, 2 day.
    int dome;
    float yaw;
};

struct LightingKeyframes {
    static const LightingKeyframe clear[11];
    static const LightingKeyframe overcast[11];
    static const SkyKeyframe sky[11];

    // The lighting at time t with overcast weight g (0..1): colours truncated, falloff as is.
    // False outside 0..86399.
    static bool at(double t, float overcastWeight, LightingKeyframe& out);
    // The sky row i with time(i) <= t < time(i + 1) and the fraction f into it; false when none.
    static bool skyAt(double t, int& row, float& fraction);
};
