// WeatherSystem: the save record. Version 5 is written; version 1 lacks lastDriftTime, versions 1
// and 2 the running storm move's clock, rates and fog scale at the end, versions 1 to 3 the fog
// zones after them. The two spare words carry stormFlags (first word: the flags with bit 31 set, so
// that a zero still reads as "no flags saved"). From version 5 the three gust ticks are kept as
// milliseconds from the moment of the save, so that they fall due as long after a load however the
// clock of the game that loads it stands; versions 1 to 4 hold them on the saving game's clock.

#include "effects/WeatherSystem.h"
#include "effects/weather/WeatherWorld.h"

#include "core/SaveFields.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"

#include <cmath>
#include <list>
#include <utility>

namespace {

constexpr std::uint32_t Version = 5;
// An older record's next gust further than this from the loading clock is on another clock.
constexpr std::int32_t SameClockMs = 60000;
constexpr std::uint32_t FlagsSaved = 0x80000000u;

using namespace savefields;

void writeLight(std::FILE* file, const LightSource* light, bool& ok)
{
    ok = writeInt(file, light ? 1 : 0) && ok;
    const std::uint8_t none[3] = {0, 0, 0};
    ok = writeBytes(file, light ? light->getColour() : none, 3) && ok;
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// False for NaN as for values outside [low, high].
bool within(float v, float low, float high)
{
    return v >= low && v <= high;
}

bool within(const Vector3& v, float limit)
{
    return within(v.x, -limit, limit) && within(v.y, -limit, limit) && within(v.z, -limit, limit);
}

constexpr std::int32_t SecondsPerDay = 86400;
constexpr std::int32_t MaxWind = 255;
constexpr float MaxWindSpeed = 255.0f;
constexpr float MaxClock = 4294967296.0f;
// The fog scale multiplies densities: far past any a storm sets.
constexpr float MaxScale = 1000.0f;
// Far more zones than a fast area's items could hold; a zone's radius and strength are those its
// item's shape word holds (15 and 8 bits).
constexpr std::int32_t MaxFogZones = 65536;

} // namespace

bool WeatherSystem::save(std::FILE* file) const
{
    bool ok = writeWord(file, Version);
    for (std::int32_t v : {timeOfDay, lastLightingTime, lastDriftTime, elapsedSeconds, spare0, underground,
                           skyLightsEnabled, state, computedState, moveRemaining})
        ok = writeInt(file, v) && ok;
    ok = writeVector(file, stormPosition) && writeVector(file, stormVelocity) && ok;
    for (float v : {localStrength, stormRadius, stormIntensity})
        ok = writeFloat(file, v) && ok;
    ok = writeInt(file, windStrength) && writeFloat(file, windX) && writeFloat(file, windY) &&
         writeFloat(file, windAngle) && writeInt(file, gustStep) && ok;
    const std::uint32_t now = WeatherWorld::get().tickCount();
    for (std::uint32_t tick : {nextGustTick, gustEndTick, gustSoundTick})
        ok = writeWord(file, tick - now) && ok;
    ok = writeInt(file, dropTarget) && writeFloat(file, lastDropTime) && writeFloat(file, flashRemaining) &&
         writeFloat(file, flashLastTime) && ok;
    writeLight(file, sunLight_, ok);
    writeLight(file, moonLight_, ok);
    writeLight(file, flashLight_, ok);
    for (std::uint16_t v : {sunGlareEnabled, sunGlareBlocked, moonPhase1, moonPhase2})
        ok = writeShort(file, static_cast<std::int16_t>(v)) && ok;
    ok = writeFloat(file, daylightFactor) && ok;
    ok = writeInt(file, blockerCount) && ok;
    for (int i = 0; i < blockerCount; ++i)
        ok = writeWord(file, blockers[static_cast<std::size_t>(i)].save()) && ok;
    for (std::int32_t v : {fadeActive, fadeInterval1, fadeInterval2, fadeStep, fadeAccum1, fadeAccum2, fadeLevel1, fadeLevel2})
        ok = writeInt(file, v) && ok;
    ok = writeWord(file, FlagsSaved | static_cast<std::uint32_t>(stormFlags & 0x1F)) && ok;
    ok = writeInt(file, spare2) && ok;
    ok = writeInt(file, moveLastClock) && writeFloat(file, intensityRate) && writeFloat(file, fogScaleRate) &&
         writeFloat(file, fogDensityScale) && ok;
    // The fast area's zone items are restored without their entry events: their zones come from here.
    ok = writeInt(file, static_cast<std::int32_t>(fogZones.size())) && ok;
    for (const FogZone& zone : fogZones)
        ok = writeVector(file, zone.position) && writeInt(file, zone.colour) && writeInt(file, zone.radius) &&
             writeInt(file, zone.strength) && ok;
    return ok;
}

bool WeatherSystem::load(std::FILE* file)
{
    releaseResources();
    init();
    std::uint32_t version = 0;
    if (!readWord(file, version) || version < 1 || version > Version)
        return false;
    std::int32_t head[10] = {};
    const int headCount = version >= 2 ? 10 : 9;
    for (int i = 0; i < headCount; ++i)
        if (!readInt(file, head[i]))
            return false;
    if (version == 1) {
        // Version 1 has no lastDriftTime: it takes lastLightingTime.
        for (int i = 9; i > 2; --i)
            head[i] = head[i - 1];
        head[2] = head[1];
    }
    Vector3 position, velocity;
    float strength = 0, radius = 0, intensity = 0;
    if (!readVector(file, position) || !readVector(file, velocity) || !readFloat(file, strength) ||
        !readFloat(file, radius) || !readFloat(file, intensity))
        return false;
    // The radius divides distances and spreads strikes over half of it; strength and intensity are
    // fractions the sounds and drops scale to whole numbers.
    if (!within(radius, 2.0f, WorldSize) || !finite(position) || !within(velocity, WorldSize) ||
        !within(strength, 0.0f, 1.0f) || !within(intensity, 0.0f, 1.0f))
        return false;
    // Times of day are seconds since midnight; the stepped times go back at most a day.
    for (int i : {0, 1, 2})
        if (head[i] < 0 || head[i] >= SecondsPerDay)
            return false;
    std::int32_t wind = 0, step = 0;
    float wx = 0, wy = 0, angle = 0;
    std::uint32_t ticks[3] = {};
    if (!readInt(file, wind) || !readFloat(file, wx) || !readFloat(file, wy) || !readFloat(file, angle) ||
        !readInt(file, step) || !readWord(file, ticks[0]) || !readWord(file, ticks[1]) || !readWord(file, ticks[2]))
        return false;
    if (wind < 0 || wind > MaxWind || step < 0 || step > MaxWind || !within(wx, -MaxWindSpeed, MaxWindSpeed) ||
        !within(wy, -MaxWindSpeed, MaxWindSpeed) || !std::isfinite(angle))
        return false;
    std::int32_t target = 0;
    float dropTime = 0, remaining = 0, flashTime = 0;
    if (!readInt(file, target) || !readFloat(file, dropTime) || !readFloat(file, remaining) || !readFloat(file, flashTime))
        return false;
    // Drop and flash times are clock units of a 32-bit clock; a flash lasts under a second.
    if (!within(dropTime, 0.0f, MaxClock) || !within(flashTime, 0.0f, MaxClock) || !within(remaining, -MaxClock, 1.0f))
        return false;
    std::int32_t present[3] = {};
    std::uint8_t colours[3][3] = {};
    for (int i = 0; i < 3; ++i)
        if (!readInt(file, present[i]) || !readBytes(file, colours[i], 3))
            return false;
    std::int16_t shorts[4] = {};
    float factor = 1.0f;
    std::int32_t count = 0;
    for (std::int16_t& v : shorts)
        if (!readShort(file, v))
            return false;
    if (!readFloat(file, factor) || !within(factor, 0.0f, 1.0f) || !readInt(file, count))
        return false;
    if (count < 0 || count > MaxBlockers)
        return false;
    std::array<std::uint32_t, MaxBlockers> handles{};
    for (int i = 0; i < count; ++i)
        if (!readWord(file, handles[static_cast<std::size_t>(i)]))
            return false;
    std::int32_t fade[8] = {};
    for (std::int32_t& v : fade)
        if (!readInt(file, v))
            return false;
    // A running fade steps by its intervals; one below 1 ms would never end.
    if (fade[0] && (fade[1] < 1 || fade[2] < 1))
        return false;
    std::uint32_t spare[2] = {};
    if (!readWord(file, spare[0]) || !readWord(file, spare[1]))
        return false;
    // The storm move: the clock it last stepped at and its rates; older records go on from the
    // first update's clock without them.
    std::int32_t lastClock = -1;
    float rates[3] = {0.0f, 0.0f, 1.0f};
    if (version >= 3) {
        if (!readInt(file, lastClock) || !readFloat(file, rates[0]) || !readFloat(file, rates[1]) ||
            !readFloat(file, rates[2]))
            return false;
        if (lastClock < 0 || lastClock >= ClockUnitsPerDay || !std::isfinite(rates[0]) ||
            !std::isfinite(rates[1]) || !within(rates[2], -MaxScale, MaxScale))
            return false;
    }
    std::list<FogZone> zones;
    if (version >= 4) {
        std::int32_t zoneCount = 0;
        if (!readInt(file, zoneCount) || zoneCount < 0 || zoneCount > MaxFogZones)
            return false;
        for (std::int32_t i = 0; i < zoneCount; ++i) {
            FogZone zone;
            if (!readVector(file, zone.position) || !readInt(file, zone.colour) || !readInt(file, zone.radius) ||
                !readInt(file, zone.strength) || !within(zone.position, WorldSize) || zone.radius < 0 ||
                zone.radius > 0x7FFF || zone.strength < 0 || zone.strength > 0xFF)
                return false;
            zones.push_back(zone);
        }
    }

    timeOfDay = head[0];
    lastLightingTime = head[1];
    lastDriftTime = head[2];
    elapsedSeconds = head[3];
    spare0 = head[4];
    underground = head[5];
    skyLightsEnabled = head[6];
    state = head[7];
    computedState = head[8];
    moveRemaining = head[9];
    moveLastClock = lastClock;
    intensityRate = rates[0];
    fogScaleRate = rates[1];
    stormPosition = position;
    stormVelocity = velocity;
    localStrength = strength;
    stormRadius = radius;
    stormIntensity = intensity;
    windStrength = wind;
    windX = wx;
    windY = wy;
    windAngle = angle;
    gustStep = step;
    const std::uint32_t now = WeatherWorld::get().tickCount();
    if (version >= 5) {
        nextGustTick = now + ticks[0];
        gustEndTick = now + ticks[1];
        gustSoundTick = now + ticks[2];
    } else if (const auto ahead = static_cast<std::int32_t>(ticks[0] - now); ahead > -SameClockMs && ahead < SameClockMs) {
        nextGustTick = ticks[0];
        gustEndTick = ticks[1];
        gustSoundTick = ticks[2];
    } else {
        // Saved on another clock (another session's): the gusts start afresh as a new weather's do.
        nextGustTick = now + 10000;
        gustEndTick = nextGustTick + 50;
        gustSoundTick = nextGustTick - 500;
    }
    dropTarget = target;
    lastDropTime = dropTime;
    flashRemaining = remaining;
    flashLastTime = flashTime;
    sunGlareEnabled = static_cast<std::uint16_t>(shorts[0]);
    sunGlareBlocked = static_cast<std::uint16_t>(shorts[1]);
    moonPhase1 = static_cast<std::uint16_t>(shorts[2]);
    moonPhase2 = static_cast<std::uint16_t>(shorts[3]);
    daylightFactor = factor;
    blockerCount = count;
    for (int i = 0; i < count; ++i)
        blockers[static_cast<std::size_t>(i)].load(handles[static_cast<std::size_t>(i)]);
    fadeActive = fade[0];
    fadeInterval1 = fade[1];
    fadeInterval2 = fade[2];
    fadeStep = fade[3];
    fadeAccum1 = fade[4];
    fadeAccum2 = fade[5];
    fadeLevel1 = fade[6];
    fadeLevel2 = fade[7];
    if (spare[0] & FlagsSaved)
        stormFlags = static_cast<std::int32_t>(spare[0] & 0x1F);
    else
        spare1 = static_cast<std::int32_t>(spare[0]);
    spare2 = static_cast<std::int32_t>(spare[1]);
    if (version >= 3)
        fogDensityScale = rates[2];
    else if (stormFlags & HalfFog)
        fogDensityScale = 0.5f;
    fogZones = std::move(zones);
    lastGlareTest = 0;
    refillDrops_ = true;

    // The lights were restored by the light manager's record: found again by colour; one not
    // found is forgotten and made afresh by the update.
    LightSource** mine[3] = {&sunLight_, &moonLight_, &flashLight_};
    bool wanted[3] = {present[0] != 0, present[1] != 0, present[2] != 0};
    if (lightManager) {
        for (const LightListEntry& entry : lightManager->ambientList()) {
            const std::uint8_t* c = entry.light->getColour();
            for (int i = 0; i < 3; ++i)
                if (wanted[i] && !*mine[i] && c[0] == colours[i][0] && c[1] == colours[i][1] && c[2] == colours[i][2]) {
                    *mine[i] = entry.light;
                    break;
                }
        }
    }
    dirty = 1;
    return true;
}
