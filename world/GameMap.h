#pragma once
// One numbered game map. For now a map has no terrain file and no item store: it is made loaded,
// with flags 0 and the default water values.

#include <cstdint>

class GameMap {
public:
    explicit GameMap(int number);
    GameMap(const GameMap&) = delete;
    GameMap& operator=(const GameMap&) = delete;

    // Starts the per-frame count of terrain builds again (once per frame).
    void resetBuildCount() { terrainBuildsThisFrame = 0; }

    int number = -1;
    // 0x2 the map wraps at its edges; bits 0x1 and 0x2 the camera's dungeon and roofed modes;
    // bits 2 to 8 the acoustic environment.
    std::uint32_t flags = 0;
    bool loaded = false;
    std::uint32_t waterHeight = 1200; // world units
    float waveAmplitude = 6.5f;       // world units
    float waveXPhase = 0.0f;
    float waveYPhase = 0.0f;
    int terrainBuildsThisFrame = 0;
};
