#pragma once
// Latitude and longitude of a world position as the sextant reads them (about 9.083 world units
// per arc minute, 0 degrees at (64275, 71023)), and the sextant's use handler.

#include "core/Vector3.h"
#include "world/UsecodeArgs.h"

#include <cstddef>

struct SextantReading {
    int latitudeDegrees = 0;
    int latitudeMinutes = 0;
    char latitudeHemisphere = 'N';
    int longitudeDegrees = 0;
    int longitudeMinutes = 0;
    char longitudeHemisphere = 'E';

    static SextantReading fromPosition(int x, int y);
    // The inverse on a map of the given size in world units, about its centre.
    Vector3 toPosition(int mapWidth, int mapHeight) const;
    // "%d° %d'%c, %d° %d'%c" with the degree sign as the byte 0xB0, cut to fit out (terminated).
    void format(char* out, std::size_t size) const;
};

// Type 1412, use: the reading of the user's position over the user (nothing for the telescope
// form, item flag 0x4000).
void readSextant(UsecodeArgs* args);
