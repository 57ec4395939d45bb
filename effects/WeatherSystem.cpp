/*
 * Runs one storm that moves over a world whose edges join, and turns its distance from the camera
 * into local strength, which drives the weather state, lightning and storm sound. init resets the
 * state and looks up sounds; update then takes the clock. Thunder, drops, scripted moves and
 * underwater effects advance in update itself, while fullUpdate waits until at least five game
 * seconds have passed or something has changed. The dirty flag is how other methods, such as
 * setView and shiftSunColour, ask for that full pass. Sky lights come and go with the time of day
 * and are released through removeLight.
 */
#include "effects/WeatherSystem.h"

#include "core/CrashBox.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <cmath>

WeatherSystem weatherSystem;

namespace weathersystem {

// On this map the strength is fixed at 0.6, which is Raining, wherever the storm is, and
// setStormTarget starts no move.
constexpr int StormMap = 61;
constexpr float HalfWorld = WeatherSystem::WorldSize / 2.0f;

// Folds a coordinate into [0, world size).
float foldIntoWorld(float v)
{
    // fmod keeps the sign of its input, so a negative result is lifted by one world size. For a
    // tiny negative value that sum can round to the world size itself, which the last line turns
    // into 0 to keep the upper end out.
    v = std::fmod(v, WeatherSystem::WorldSize);
    if (v < 0.0f)
        v += WeatherSystem::WorldSize;
    return v >= WeatherSystem::WorldSize ? 0.0f : v;
}

// Folds an offset into [-half, half] of the world.
float foldOffset(float v)
{
    // Gives the shorter way round: an offset of 0.9 world sizes becomes -0.1.
    v = std::fmod(v, WeatherSystem::WorldSize);
    if (v > HalfWorld)
        v -= WeatherSystem::WorldSize;
    else if (v < -HalfWorld)
        v += WeatherSystem::WorldSize;
    return v;
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Strength before the intensity: 1 within the inner fifth of the radius, falling to 0 at its edge.
float stormShape(float distance, float radius)
{
    // With radius 25000, strength is 1 up to 5000 units from the centre; at 15000, s is 0.4 and
    // the result 0.5. Past the edge s is negative and max holds the result at 0.
    const float s = 1.0f - distance / radius;
    return s >= 0.8f ? 1.0f : std::max(s * 1.25f, 0.0f);
}

// Each bound belongs to the stronger state, so exactly 0.5 is Raining and 0.75 is Storming.
WeatherState stateOf(float strength)
{
    if (strength < 0.1f)
        return Clear;
    if (strength < 0.25f)
        return Overcast;
    if (strength < 0.5f)
        return Misty;
    if (strength < 0.75f)
        return Raining;
    return Storming;
}

} // namespace weathersystem

WeatherSystem::WeatherSystem() = default;

WeatherSystem::~WeatherSystem()
{
    releaseResources();
}

const char* WeatherSystem::stateName(std::int32_t s)
{
    static const char* const names[] = {"Clear", "Overcast", "Misty", "Raining", "Storming", "Unsupported"};
    return names[s >= 0 && s < 5 ? s : 5];
}

void WeatherSystem::seedRandom(std::uint32_t seed)
{
    generator_.seed(seed);
}

int WeatherSystem::random()
{
    return static_cast<int>(generator_() & 0x7FFF);
}

int WeatherSystem::randomInRange(int low, int high)
{
    // Both ends can come up, and low must not exceed high.
    return std::uniform_int_distribution<int>(low, high)(generator_);
}

float WeatherSystem::cinematicScale() const
{
    return WeatherWorld::get().cinematicActive() ? 0.3f : 1.0f;
}

void WeatherSystem::setView(WorldView* view, float farSetting, float middleSetting)
{
    view_ = view;
    farSetting_ = farSetting;
    middleSetting_ = middleSetting;
    lastFogDensity = -1.0f;
    dirty = 1;
}

// Forgets stormSoundKey without stopping the sample, so a playing storm sound has to be stopped
// through releaseResources first. Sky lights and drops are not released here either.
void WeatherSystem::resetState()
{
    fogDensityScale = 1.0f;
    stormPosition = Vector3(65536.0f, 65536.0f, 0.0f);
    stormVelocity = Vector3();
    localStrength = 0.0f;
    stormIntensity = 0.0f;
    stormRadius = 25000.0f;
    stormRadiusScale = 1.0f;
    intensityRate = fogScaleRate = 0.0f;
    dropTarget = 0;
    timeOfDay = lastLightingTime = lastDriftTime = elapsedSeconds = underground = 0;
    skyLightsEnabled = 1;
    state = computedState = Clear;
    moveRemaining = 0;
    windStrength = 0;
    windX = windY = windAngle = 0.0f;
    dirty = 1;
    stormSoundKey = NoSound;
    debugPageShown = 0;
    fogBrightness = 100.0f;
    sunGlareEnabled = 1;
    sunGlareBlocked = 0;
    lastGlareTest = 0;
    moonPhase1 = 0;
    moonPhase2 = 1;
    lastFogDensity = -1.0f;
    fogFraction = 0.0f;
    daylightFactor = 1.0f;
    lastBlockerDistance = 0.0f;
    stormFlags = 0;
    fadeActive = fadeLevel1 = fadeLevel2 = 0;
    thunderQueue.clear();
    flashRemaining = 0.0f;
}

void WeatherSystem::init()
{
    resetState();
    WeatherWorld& world = WeatherWorld::get();
    buildSkyModels();
    stormSoundTemplate = -1;
    world.soundTemplate("Storm SFX", stormSoundTemplate);
    world.soundCategory("Reserved 0", stormCategory);
    world.soundCategory("Reserved 1", thunderCategory);
    // The wind template and categories are looked up once per object, while the storm and thunder
    // ones above are looked up at every init.
    if (!soundsLookedUp_) {
        soundsLookedUp_ = true;
        if (!world.soundTemplate("Weather Wind", windTemplate))
            windTemplate = -1;
        const char* names[] = {"Reserved 0", "Reserved 1", "Reserved 2", "Water - Swim"};
        for (int i = 0; i < 4; ++i)
            world.soundCategory(names[i], windCategories[i]);
    }
    // With the tick count at 100000 and a draw of 8000, the gust starts at 108000, ends at 108050
    // and has its sound time at 107500.
    nextGustTick = world.tickCount() + static_cast<std::uint32_t>(randomInRange(5000, 15000));
    gustEndTick = nextGustTick + 50;
    gustSoundTick = nextGustTick - 500;
    gustStep = 10;
    gustSoundStarted = 0;
    underwaterSoundOn = 0;
}

// Takes the pointer by reference and nulls it, so the member cannot keep pointing at a removed
// light and a repeated call does nothing.
void WeatherSystem::removeLight(LightSource*& light)
{
    if (!light)
        return;
    // A light found again after a load is the manager's: it frees it when it made it.
    if (!madeLights_.remove(light, true) && lightManager && lightManager->contains(light))
        lightManager->removeLight(light, true);
    light = nullptr;
}

LightSource* WeatherSystem::addSkyLight(int red, int green, int blue, float falloff, const Vector3& position)
{
    LightSource::Params p;
    p.position = position;
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.falloff = falloff;
    // madeLights_ takes ownership, with or without a light manager. The returned pointer is
    // borrowed and goes back through removeLight, not delete.
    LightSource* light = madeLights_.keep(std::make_unique<LightSource>(p), lightManager);
    if (lightManager)
        lightManager->addFreeLight(light, true);
    return light;
}

void WeatherSystem::createSunLight()
{
    if (!sunLight_)
        sunLight_ = addSkyLight(170, 150, 130, 0.5f);
}

void WeatherSystem::createMoonLight()
{
    if (!moonLight_)
        moonLight_ = addSkyLight(20, 20, 35, 0.0f);
}

// The destructor calls this too, so it must bear a second run: by then the light pointers are null
// and the sound key is NoSound.
void WeatherSystem::releaseResources()
{
    for (auto& model : sky)
        model.reset();
    for (auto& model : moonModels)
        model.reset();
    for (auto& model : moonExtras)
        model.reset();
    removeLight(sunLight_);
    removeLight(moonLight_);
    removeLight(flashLight_);
    // Only a playing storm sound needs the world: the weather at exit may outlive it.
    if (stormSoundKey != NoSound)
        WeatherWorld::get().stopSample(stormSoundKey);
    stormSoundKey = NoSound;
    for (int i = 0; i < MaxDrops; ++i)
        freeDrop(i);
    dropActive.fill(0);
    for (ItemHandle& blocker : blockers)
        blocker = ItemHandle();
    blockerCount = 0;
}

// The flags are stored before the checks, so they take effect even when no move starts. A move is
// held as rates per second plus a remaining time, which stepScriptedMove uses up.
bool WeatherSystem::setStormTarget(const Vector3& position, float seconds, float intensity, std::int32_t flags)
{
    stormFlags = flags;
    WeatherWorld& world = WeatherWorld::get();
    if (world.mapNumber() == weathersystem::StormMap)
        return true;
    if (!weathersystem::finite(position) || !std::isfinite(seconds) || !std::isfinite(intensity))
        return false;
    const float targetScale = (flags & HalfFog) ? 0.5f : 1.0f;
    // At least one second, so the divisions below cannot be by zero. Raising intensity from 0.2 to
    // 1.0 over 5 seconds gives a rate of 0.16 per second.
    seconds = std::max(seconds, 1.0f);
    moveLastClock = static_cast<std::int32_t>(world.clockTime());
    // The cap keeps the milliseconds inside the range of a signed 32-bit integer.
    moveRemaining = static_cast<std::int32_t>(std::min(seconds * 1000.0f, 2.0e9f));
    const Vector3 d(weathersystem::foldOffset(position.x - stormPosition.x), weathersystem::foldOffset(position.y - stormPosition.y), 0.0f);
    stormVelocity = d / seconds;
    intensityRate = (intensity - stormIntensity) / seconds;
    fogScaleRate = (targetScale - fogDensityScale) / seconds;
    return true;
}

// Points from the given place to the storm's centre by the shorter way round. Adding the place
// back gives a storm position near it, which may lie outside the world's range.
Vector3 WeatherSystem::stormOffset(const Vector3& point) const
{
    return Vector3(weathersystem::foldOffset(stormPosition.x - point.x), weathersystem::foldOffset(stormPosition.y - point.y), 0.0f);
}

WeatherState WeatherSystem::getStateAt(const Vector3& point) const
{
    if (WeatherWorld::get().mapNumber() == weathersystem::StormMap)
        return weathersystem::stateOf(0.6f);
    return weathersystem::stateOf(stormIntensity * weathersystem::stormShape(stormOffset(point).length(), stormRadius * stormRadiusScale));
}

void WeatherSystem::toggleStorm()
{
    // Moves the storm to the camera target within five seconds, fading it out from 0.5 upward and
    // building it to full strength below that. The zero also clears flags such as FreezeStorm.
    setStormTarget(WeatherWorld::get().cameraTarget(), 5.0f, stormIntensity >= 0.5f ? 0.0f : 1.0f, 0);
}

void WeatherSystem::shiftSunColour(int component, int delta)
{
    if (component < 0 || component > 2)
        return;
    sunColour[component] = std::clamp(sunColour[component] + delta, 0, 255);
    sunColourOverride = 1;
    dirty = 1;
}

// Acts only on a change between sky and no sky, so it can run at every update. The low two terrain
// bits equal to 1 mean no sky, except in mode 0; the value 3 sets noSkyMapSeen, which makes
// fullUpdate drop the storm's own strength to 0.
void WeatherSystem::switchSky(int terrainFlags, int mode)
{
    const bool noSky = (terrainFlags & 3) == 1 && mode != 0;
    if (noSky && !underground) {
        underground = 1;
        skyLightsEnabled = 0;
        removeLight(sunLight_);
        removeLight(moonLight_);
        dirty = 1;
    } else if (!noSky && underground) {
        underground = 0;
        skyLightsEnabled = 1;
        // The same hours as in fullUpdate, in seconds of the day: sun from 05:30 to 18:30, moon
        // after 16:30 and before 07:30. Both lights exist where these overlap.
        if (timeOfDay >= 19800 && timeOfDay <= 66600)
            createSunLight();
        if (timeOfDay > 59400 || timeOfDay < 27000)
            createMoonLight();
        dirty = 1;
    }
    if ((terrainFlags & 3) == 3)
        noSkyMapSeen = 1;
}

void WeatherSystem::stepScriptedMove(std::uint32_t clockTime)
{
    // A move loaded from a record without its clock goes on from this step.
    if (moveLastClock < 0)
        moveLastClock = static_cast<std::int32_t>(clockTime);
    // A negative difference means the clock passed the end of its day, so one day is added.
    std::int32_t e = static_cast<std::int32_t>(clockTime) - moveLastClock;
    if (e < 0)
        e += ClockUnitsPerDay;
    moveLastClock = static_cast<std::int32_t>(clockTime);
    const float s = static_cast<float>(e) * 0.001f;
    stormIntensity = std::clamp(stormIntensity + s * intensityRate, 0.0f, 1.0f);
    fogDensityScale += s * fogScaleRate;
    stormPosition += stormVelocity * s;
    moveRemaining -= e;
    // Stops the storm where the move ended; otherwise fullUpdate would carry it on at the move's
    // speed. driftStorm can give it a new velocity later.
    if (moveRemaining < 1) {
        moveRemaining = 0;
        stormVelocity = Vector3();
        intensityRate = fogScaleRate = 0.0f;
    }
    dirty = 1;
}

void WeatherSystem::update(std::uint32_t clockTime)
{
    WeatherWorld& world = WeatherWorld::get();
    // Cleared before the scripted step, so a frozen storm keeps its place while a move still
    // changes its intensity and fog.
    if (stormFlags & FreezeStorm)
        stormVelocity = Vector3();
    switchSky(world.terrainFlags(), world.gameMode());
    // Read before the step, which may use up the last of the move; fullUpdate must still know that
    // the storm was moved in this call.
    const bool moved = moveRemaining > 0;
    if (moved)
        stepScriptedMove(clockTime);
    updateThunder(clockTime);
    updateDrops(static_cast<float>(clockTime));
    const bool tintChanged = stepUnderwater();
    const bool factorChanged = blockerCount > 0 && updateBlockers();

    // 150 clock units make one game second: clock 3000000 gives 20000, which is 05:33:20.
    const std::int32_t t = static_cast<std::int32_t>((clockTime / 150) % 86400);
    std::int32_t k = t - timeOfDay;
    if (k < 0)
        k += 86400;
    // timeOfDay changes only in fullUpdate, so short steps add up in k until they reach 5. Over
    // midnight, 86398 to 3 counts as 5.
    if (k < 5 && !dirty && !tintChanged && !factorChanged)
        return;
    fullUpdate(clockTime, t, k, moved, factorChanged);
}

void WeatherSystem::fullUpdate(std::uint32_t clockTime, std::int32_t t, std::int32_t k, bool moved,
                               bool factorChanged)
{
    WeatherWorld& world = WeatherWorld::get();
    // A scripted move has already shifted the storm in this call, and shifting it here too would
    // count the time twice.
    if (!moved)
        stormPosition += stormVelocity * (static_cast<float>(k) * 0.2f);
    // Folding cannot repair a NaN or an infinity, so the storm goes back to its reset position.
    if (!weathersystem::finite(stormPosition))
        stormPosition = Vector3(65536.0f, 65536.0f, 0.0f);
    stormPosition.x = weathersystem::foldIntoWorld(stormPosition.x);
    stormPosition.y = weathersystem::foldIntoWorld(stormPosition.y);
    timeOfDay = t;
    elapsedSeconds += k;

    const Vector3 camera = world.cameraPosition();
    const Vector3 v = stormOffset(camera);
    // At 15000 units from a storm of radius 25000 the shape is 0.5; with intensity 0.9 that gives
    // 0.45, which is Misty.
    float s = weathersystem::stormShape(v.length(), stormRadius * stormRadiusScale) * stormIntensity;
    if (noSkyMapSeen || underground)
        s = 0.0f;
    // Comes after the no-sky test, so the fixed strength wins on this map.
    if (world.mapNumber() == weathersystem::StormMap) {
        s = 0.6f;
        fogDensityScale = 0.5f;
    }
    localStrength = s;
    computedState = state = weathersystem::stateOf(s);
    if (state < Raining)
        dropTarget = 0;

    if (state == Storming) {
        // r runs from 0 to 82. At strength 1.0 the left side is 6.25, so 7 of 83 draws strike; at
        // 0.8 it is 1.25 and 2 of 83 do.
        const int r = randomInRange(0, 0x7FFFFFFE) % 83;
        if ((localStrength - 0.75f) * 25.0f > static_cast<float>(r))
            strike(clockTime, v + camera);
    }
    updateFog();

    if (skyLightsEnabled && timeOfDay >= 19800 && timeOfDay <= 66600) {
        if (!sunLight_) {
            createSunLight();
            dirty = 1;
        }
    } else {
        removeLight(sunLight_);
    }
    if (skyLightsEnabled && (timeOfDay > 59400 || timeOfDay < 27000)) {
        if (!moonLight_) {
            createMoonLight();
            dirty = 1;
        }
    } else {
        removeLight(moonLight_);
    }
    // From 05:30 to 06:30 and from 17:30 to 18:30 the lighting is renewed every 20 game seconds
    // instead of 40.
    const bool dawnOrDusk = (timeOfDay >= 19800 && timeOfDay < 23400) || (timeOfDay >= 63000 && timeOfDay <= 66600);
    std::int32_t since = timeOfDay - lastLightingTime;
    if (since < 0)
        since += 86400;
    if (since >= (dawnOrDusk ? 20 : 40) || dirty || factorChanged) {
        lastLightingTime = timeOfDay;
        const float brightnessBefore = fogBrightness;
        updateLighting();
        // The fog's colour follows the lighting's brightness; after a start or load, whose reset
        // brightness the fog above was coloured with, it would otherwise keep that until the next step.
        if (fogBrightness != brightnessBefore)
            updateFog();
    }

    std::int32_t sinceDrift = timeOfDay - lastDriftTime;
    if (sinceDrift < 0)
        sinceDrift += 86400;
    // Held back during a scripted move, whose velocity and intensity the drift would disturb.
    if (sinceDrift >= 300 && !moved) {
        lastDriftTime = timeOfDay;
        driftStorm();
    }
    updateWind();
    updateStormSound();
    // Cleared last, because a sun or moon light made above sets it to force updateLighting within
    // this same pass.
    dirty = 0;
    logMessage("weather: state %s local %.3f intensity %.3f fog zones %zu", stateName(state),
               static_cast<double>(localStrength), static_cast<double>(stormIntensity), fogZones.size());
    if (debugPageShown)
        drawDebugPage();
}

void WeatherSystem::driftStorm()
{
    // Whole steps from -1000 to 1000, so each part of the candidate lies between -50 and 50.
    auto step = [this] { return static_cast<float>(randomInRange(0, 0x7FFFFFFE) % 2001 - 1000); };
    Vector3 candidate(step() * 0.05f, step() * 0.05f, 0.0f);
    const float speed = stormVelocity.length();
    if (speed > 0.0f) {
        // A moving storm turns by at most 0.5 radians and changes speed by at most 50. A new speed
        // below zero reverses its direction: 30 with a change of -50 gives 20 the other way.
        const float angle = std::atan2(stormVelocity.y, stormVelocity.x) + candidate.x / 0.05f * 0.0005f;
        const float newSpeed = speed + candidate.y;
        candidate = Vector3(newSpeed * std::cos(angle), newSpeed * std::sin(angle), 0.0f);
    }
    // A candidate of 200 or more is dropped and the old velocity stays, which limits the speed
    // that drifting can build up.
    if (candidate.length() < 200.0f && !(stormFlags & FreezeStorm))
        stormVelocity = candidate;
    // Below 0.7 the intensity rises by 0.05 at each drift; from there on it falls in half of the
    // draws. This goes on for a frozen storm too.
    if (stormIntensity >= 0.7f && randomInRange(0, 0x7FFFFFFE) % 74 < 37)
        stormIntensity = std::max(stormIntensity - 0.05f, 0.0f);
    else
        stormIntensity = std::min(stormIntensity + 0.05f, 1.0f);
}

void WeatherSystem::updateStormSound()
{
    WeatherWorld& world = WeatherWorld::get();
    if ((state == Raining || state == Storming) && !(stormFlags & NoStormSound)) {
        if (stormSoundKey == NoSound) {
            std::int32_t key = 0;
            world.playTemplate(stormSoundTemplate, stormCategory, true, key);
            stormSoundKey = key;
        }
        // The volume follows the strength from the start of Raining: 0.5 gives 0, 0.75 gives 5 and
        // 1.0 gives 10, or 3 during a cinematic.
        world.setSampleVolume(stormSoundKey, static_cast<int>((localStrength - 0.5f) * 20.0f * cinematicScale()));
    } else if (stormSoundKey != NoSound) {
        world.stopSample(stormSoundKey);
        stormSoundKey = NoSound;
    }
}

void WeatherSystem::showDebugPage()
{
    // fullUpdate draws the page while this is set, so its figures change only with a full pass.
    debugPageShown = 1;
    debugScreen.open();
}

void WeatherSystem::hideDebugPage()
{
    debugPageShown = 0;
    debugScreen.close();
}

void WeatherSystem::drawDebugPage()
{
    WeatherWorld& world = WeatherWorld::get();
    // Without an avatar the page shows the origin and measures the storm's distance from there.
    const Vector3 avatar = world.avatarPosition().value_or(Vector3());
    const Vector3 d(stormPosition.x - avatar.x, stormPosition.y - avatar.y, 0.0f);
    debugScreen.clear();
    debugScreen.setCursor(0, 0);
    debugScreen.printf("Avatar Position: ( %f, %f )", static_cast<double>(avatar.x), static_cast<double>(avatar.y));
    debugScreen.setCursor(0, 1);
    debugScreen.printf("Storm Position : ( %f, %f )", static_cast<double>(stormPosition.x),
                       static_cast<double>(stormPosition.y));
    debugScreen.setCursor(0, 2);
    debugScreen.printf("Storm Radius   : ( %f )", static_cast<double>(stormRadius));
    debugScreen.setCursor(0, 3);
    debugScreen.printf("STorm Distance : ( %f )", static_cast<double>(d.length()));
    debugScreen.setCursor(0, 4);
    debugScreen.printf("Weather State  : ( %s )", stateName(state));
}
