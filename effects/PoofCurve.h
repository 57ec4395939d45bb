#pragma once
// A ramp of up to ten keys over a particle's age: key values with their times in ticks. The forces
// that read one choose between the key times and keys spread evenly over the lifetime.

#include "core/Vector3.h"

#include <array>
#include <cstdint>

struct PoofRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const PoofRgb&) const = default;
};

template <typename T>
struct PoofCurve {
    static constexpr int MaxKeys = 10;
    std::uint8_t count = 0; // 0: not used
    std::array<T, MaxKeys> values{};
    std::array<std::int32_t, MaxKeys> times{};

    // Appends a key; a full curve is left as it is.
    void add(std::int32_t time, const T& value)
    {
        if (count >= MaxKeys)
            return;
        values[count] = value;
        times[count] = time;
        ++count;
    }
    // Keys spread evenly: each value at time 0.
    void addEven(const T& value) { add(0, value); }
};

// Where a curve is read: keys i and j and the fraction f between them. False when the curve has no
// keys, or in time mode when t lies before its first key or after its last.
struct PoofCurveSegment {
    int i = 0;
    int j = 0;
    float f = 0.0f;
};
// time: the age read; even: the keys spread over the lifetime (age / lifetime).
bool findCurveSegment(int count, const std::int32_t* times, bool even, std::int32_t age, std::int32_t lifetime,
                      PoofCurveSegment& out);

float curveValue(const PoofCurve<std::int32_t>& curve, const PoofCurveSegment& s);
float curveValue(const PoofCurve<std::uint8_t>& curve, const PoofCurveSegment& s);
Vector3 curveValue(const PoofCurve<Vector3>& curve, const PoofCurveSegment& s);
PoofRgb curveValue(const PoofCurve<PoofRgb>& curve, const PoofCurveSegment& s);
