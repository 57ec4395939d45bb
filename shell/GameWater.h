#pragma once
// The running game's water as the world view's water drawing reads it: the game's current map, the
// map table's wave table and the camera controller's reticle angle as the water clock.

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
    float clock() const override;

private:
    const GameApp& game_;
};
