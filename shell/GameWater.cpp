/*
 * Answers the water drawing's questions from the running game, looking up the current map, the
 * wave table and the camera anew on each call, so a change of map shows at once. Where the owner
 * is missing the answer is 0.
 */
#include "shell/GameWater.h"

#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"

float GameWater::waterHeight(float x, float y) const
{
    return game_.currentMap ? game_.currentMap->getWaterHeight(x, y) : 0.0f;
}

float GameWater::waveAmplitude(float x, float y) const
{
    return game_.currentMap ? game_.currentMap->getWaveHeight(x, y) : 0.0f;
}

float GameWater::wave(int index) const
{
    // The flat index runs row by row: WaveTableSize + 3 reads row 1, column 3. Outside the square
    // table it gives 0.
    if (!gameMapTable || index < 0 || index >= WaveTableSize * WaveTableSize)
        return 0.0f;
    return gameMapTable->waveTable[std::size_t(index / WaveTableSize)][std::size_t(index % WaveTableSize)];
}

float GameWater::phaseX() const
{
    return game_.currentMap ? game_.currentMap->waveXPhase : 0.0f;
}

float GameWater::phaseY() const
{
    return game_.currentMap ? game_.currentMap->waveYPhase : 0.0f;
}

// The camera controller's reticle angle, which it advances by 0.006 a game millisecond; 0 without
// a camera.
float GameWater::clock() const
{
    return game_.camera ? game_.camera->reticleAngle : 0.0f;
}
