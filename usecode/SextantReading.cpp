/*
 * Turns world positions into degrees and minutes of latitude and longitude, and back, and shows a
 * reading over whoever uses the sextant. readSextant takes the user's position through
 * fromPosition and format; toPosition goes the other way from the map's size.
 */
#include "usecode/SextantReading.h"

#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cstdio>

namespace {
constexpr float minutesPerUnit = 0.11009174f;
constexpr int originX = 64275;
constexpr int originY = 71023;
constexpr std::uint32_t telescopeFlag = 0x4000;
} // namespace

SextantReading SextantReading::fromPosition(int x, int y)
{
    // Whole arc minutes, cut towards zero: 1000 units beyond originX give 110, which reads as 1
    // degree 50 minutes east.
    int longitude = static_cast<int>(static_cast<float>(x - originX) * minutesPerUnit);
    int latitude = static_cast<int>(static_cast<float>(y - originY) * minutesPerUnit);
    // Values past the end of the scale wrap round: latitude -5500 becomes 5300 (88 degrees 20
    // minutes north), longitude 10900 becomes -10700 (178 degrees 20 minutes west).
    if (latitude < -5400)
        latitude += 10800;
    if (longitude > 10800)
        longitude -= 21600;
    SextantReading r;
    // The sign goes into the letter before the division, so degrees and minutes are never
    // negative; zero stays N and E.
    if (latitude < 0) {
        r.latitudeHemisphere = 'S';
        latitude = -latitude;
    }
    if (longitude < 0) {
        r.longitudeHemisphere = 'W';
        longitude = -longitude;
    }
    r.latitudeDegrees = latitude / 60;
    r.latitudeMinutes = latitude % 60;
    r.longitudeDegrees = longitude / 60;
    r.longitudeMinutes = longitude % 60;
    return r;
}

Vector3 SextantReading::toPosition(int mapWidth, int mapHeight) const
{
    int latitude = latitudeDegrees * 60 + latitudeMinutes;
    int longitude = longitudeDegrees * 60 + longitudeMinutes;
    if (latitudeHemisphere == 'S')
        latitude = -latitude;
    if (longitudeHemisphere == 'W')
        longitude = -longitude;
    // The full height stands for 10800 minutes and the full width for 21600, with zero at the
    // centre: on a map 21600 wide, 90 degrees west gives -5400 + 10800 = 5400.
    const float y = static_cast<float>(mapHeight) * static_cast<float>(latitude) / 10800.0f;
    const float x = static_cast<float>(mapWidth) * static_cast<float>(longitude) / 21600.0f;
    return Vector3(x + static_cast<float>(mapWidth) / 2.0f, y + static_cast<float>(mapHeight) / 2.0f, 0.0f);
}

void SextantReading::format(char* out, std::size_t size) const
{
    // The space after \xB0 also ends the hex escape, which would otherwise take in following hex
    // digits.
    std::snprintf(out, size, "%d\xB0 %d'%c, %d\xB0 %d'%c", latitudeDegrees, latitudeMinutes, latitudeHemisphere,
                  longitudeDegrees, longitudeMinutes, longitudeHemisphere);
}

void readSextant(UsecodeArgs* args)
{
    Item* sextant = args->item.get();
    Item* user = args->other.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(sextant) || !Item::isLive(user) || !world || (sextant->flags() & telescopeFlag))
        return;
    const WorldPoint at = world->position(user);
    char text[128];
    SextantReading::fromPosition(at.x, at.y).format(text, sizeof text);
    world->showItemMessage(user, text, 2, true);
}
