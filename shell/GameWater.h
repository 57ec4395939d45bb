#pragma once
// The running game's water as the world view's water drawing reads it: the game's current map and
// the map table's wave table.

#include "scene/WaterSurface.h"

class GameApp;

class GameWater : public WaterSurface {
public:
    explicit GameWater(const GameApp& game) : game_(game) {}
    float waterHeight(float x, float y) const override;
    float waveAmplitude(float x, float y) const override;
    float wave(int index) const override;
    float phaseX() const override;
    float phaseY() const override;
    // No water clock runs yet: the frames stay where the triangle index puts them.
    float clock() const override { return 0.0f; }

private:
    const GameApp& game_;
};
