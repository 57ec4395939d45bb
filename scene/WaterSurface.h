#pragma once
// What water drawing reads of the running map: its water height and wave amplitude at a point, the
// 64 x 64 wave table, the two wave offsets and the water animation clock.

class WaterSurface {
public:
    static constexpr int WaveTableSize = 64;

    virtual ~WaterSurface() = default;
    virtual float waterHeight(float x, float y) const = 0;
    virtual float waveAmplitude(float x, float y) const = 0;
    // Entry i + j x 64 of the wave table, i and j in 0..63.
    virtual float wave(int index) const = 0;
    virtual float phaseX() const = 0;
    virtual float phaseY() const = 0;
    // Grows by 0.006 per millisecond; picks the water texture frames.
    virtual float clock() const = 0;
};
