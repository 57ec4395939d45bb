#pragma once
// The weather of the outdoor world: one storm drifting over the map and the state it gives at the
// camera, the time-of-day lighting, the sky with sun and two moons, rain, wind, thunder and
// lightning, fog with its zones and daylight-blocking items, and the scripted screen fade. Not a
// process: the frame update steps it, the save game keeps its record among the managers'.
// Times: game seconds of the day (clock units / 150, 0..86399), clock units (12,960,000 a day)
// where noted, tick milliseconds for the wind.

#include "core/MonoScreen.h"
#include "core/Vector3.h"
#include "effects/weather/FogZone.h"
#include "effects/weather/RainDrop.h"
#include "effects/weather/ThunderQueue.h"
#include "scene/HeldLights.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <random>
#include <vector>

class Element;
class Item;
class LightSource;
class WorldView;

enum WeatherState : std::int32_t { Clear = 0, Overcast = 1, Misty = 2, Raining = 3, Storming = 4 };

class WeatherSystem {
public:
    // The generator as it stands, and putting it back: for a caller that replays its draws.
    std::mt19937 generatorState() const { return generator_; }
    void setGeneratorState(const std::mt19937& state) { generator_ = state; }
    static constexpr float WorldSize = 131072.0f;
    static constexpr std::int32_t ClockUnitsPerDay = 12960000;
    static constexpr int MaxDrops = 256;
    static constexpr int MaxBlockers = 100;
    static constexpr std::int32_t NoSound = 9999;

    // stormFlags bits.
    static constexpr std::int32_t NoStormSound = 0x1;
    static constexpr std::int32_t NoLightning = 0x2;
    static constexpr std::int32_t FreezeStorm = 0x4;
    static constexpr std::int32_t AlternativeDrops = 0x8;
    static constexpr std::int32_t HalfFog = 0x10;

    WeatherSystem();
    ~WeatherSystem();
    WeatherSystem(const WeatherSystem&) = delete;
    WeatherSystem& operator=(const WeatherSystem&) = delete;

    // The view whose fog, clipping distances, overlays and sky the weather sets, with the far and
    // middle clipping distances of the settings.
    void setView(WorldView* view, float farSetting, float middleSetting);
    // The view is going away: the weather stops using it (another view is left alone).
    void forgetView(const WorldView* view)
    {
        if (view_ == view)
            view_ = nullptr;
    }
    WorldView* view() const { return view_; }

    // Resets the state, builds the sky models and looks the sounds up.
    void init();
    // Frees the sky models, the sky and flash lights, the storm sound, the drops and the blockers.
    void releaseResources();
    // One frame's step; clockTime is the world clock's time of day in clock units.
    void update(std::uint32_t clockTime);
    void markDirty() { dirty = 1; }

    // Moves the storm to a point over seconds (at least 1), reaching the intensity and the fog
    // scale together. On map 61 only the flags are kept. False (nothing changed) for a position
    // or time that is not finite.
    bool setStormTarget(const Vector3& position, float seconds, float intensity, std::int32_t flags);
    // The state the storm gives at a point.
    WeatherState getStateAt(const Vector3& point) const;
    static const char* stateName(std::int32_t state);

    // The key commands: "toggle_storms" pulls the storm to the camera's target (or lets it go),
    // "toggle_wind" gusts.
    void toggleStorm();
    void gust(int amount);
    // Steps one channel of the sun colour by delta within 0..255; it overrides the lighting.
    void shiftSunColour(int component, int delta);

    // The save record (version 3; versions 1 to 3 are read). Load answers false, with the
    // freshly initialised state, for a record it refuses or a short one; a saved light it cannot
    // find again is forgotten without failing.
    bool save(std::FILE* file) const;
    bool load(std::FILE* file);

    // The debug page on the monitor screen: avatar and storm positions, radius, distance, state.
    void showDebugPage();
    void hideDebugPage();
    void drawDebugPage();
    MonoScreen debugScreen;

    // Lighting: lights, ambient colour and fog brightness at lastLightingTime.
    void updateLighting();
    bool updateSkyFactors();
    // The night weight at timeOfDay: 1 at night, 0 by day.
    float nightWeight() const;

    // Sky drawing, once a frame before the scene: steps the fade, then domes, sun, moons, glare.
    void drawSky();
    // The night's fraction f (0..1 from 63000 to 23400), the moons' visibility h and the day
    // count of the night's evening; false when the moons are hidden (h <= 0).
    bool moonState(float& f, float& h, std::int32_t& day) const;

    // Fog: density, colour and clipping distances.
    void updateFog();
    void addFogZone(const Vector3& position, std::int32_t colour, std::int32_t radius, std::int32_t strength);
    void removeFogZoneAt(const Vector3& position);
    void removeFogZone(FogZone* zone);
    void addBlocker(Item* item);
    void removeBlocker(Item* item);
    bool updateBlockers();
    void startFade(std::int32_t interval1, std::int32_t interval2, std::int32_t step);
    void fadeFull();
    void fadeOff();
    void stepFade();
    // The trigger command's 16-bit operand: two amounts and a direction.
    void fadeCommand(std::uint32_t operand);

    // Rain, wind and lightning.
    void updateDrops(float clockTime);
    void updateWind();
    void strike(std::uint32_t clockTime, const Vector3& point);
    void queueThunder(float volume, const Vector3& point, std::int32_t time) { thunderQueue.queue(volume, point, time); }
    void updateThunder(std::uint32_t clockTime);

    const LightSource* sunLight() const { return sunLight_; }
    const LightSource* moonLight() const { return moonLight_; }
    const LightSource* flashLight() const { return flashLight_; }

    // Seeds the weather's own generators (tests and benchmarks).
    void seedRandom(std::uint32_t seed);

    std::int32_t timeOfDay = 0;
    std::int32_t lastLightingTime = 0;
    std::int32_t elapsedSeconds = 0;
    std::int32_t lastDriftTime = 0;
    std::int32_t spare0 = 0;
    std::int32_t underground = 0;
    std::int32_t noSkyMapSeen = 0;
    std::int32_t skyLightsEnabled = 1;
    Vector3 sunDirection;
    Vector3 sunPosition;
    std::uint16_t moonPhase1 = 0;
    std::uint16_t moonPhase2 = 1;
    std::int32_t state = Clear;
    std::int32_t computedState = Clear;
    std::int32_t moveRemaining = 0;
    std::int32_t moveLastClock = 0;
    Vector3 stormPosition{65536.0f, 65536.0f, 0.0f};
    Vector3 stormVelocity;
    float localStrength = 0.0f;
    float stormRadius = 25000.0f;
    // Multiplies the storm's radius; 1.0 at start (a cleansed shrine calms the storm around it).
    float stormRadiusScale = 1.0f;
    float stormIntensity = 0.0f;
    float fogBrightness = 100.0f;
    float fogDensityScale = 1.0f;
    float intensityRate = 0.0f;
    float fogScaleRate = 0.0f;
    std::list<FogZone> fogZones;
    // What the fog table was last given: colour, kind and density (0 for linear fog).
    enum FogKind { FogNone, FogExp, FogExp2, FogExp3, FogLinear };
    std::uint32_t fogColour = 0;
    FogKind fogTableKind = FogNone;
    float fogTableDensity = 0.0f;
    float lastFogDensity = -1.0f;
    float fogFraction = 0.0f;
    float daylightFactor = 1.0f;
    float lastBlockerDistance = 0.0f;

    std::int32_t windStrength = 0;
    float windX = 0.0f;
    float windY = 0.0f;
    float windAngle = 0.0f;
    std::uint32_t nextGustTick = 0;
    std::uint32_t gustEndTick = 0;
    std::uint32_t gustSoundTick = 0;
    std::int32_t gustStep = 0;
    std::int32_t gustSoundStarted = 0;

    std::array<RainDrop, MaxDrops> drops{};
    std::array<std::int32_t, MaxDrops> dropActive{};
    std::int32_t dropTarget = 0;
    float lastDropTime = 0.0f;
    // Set once a drop spawned in heavy rain fell to the ground below the camera target (logged
    // once); cleared when the rain stops. Not saved.
    bool rainReachedGround = false;
    float flashRemaining = 0.0f;
    float flashLastTime = 0.0f;
    ThunderQueue thunderQueue;

    std::int32_t stormSoundTemplate = -1;
    std::uint8_t stormCategory = 0;
    std::uint8_t thunderCategory = 0;
    std::int32_t stormSoundKey = NoSound;
    std::uint16_t sunGlareEnabled = 1;
    std::uint16_t sunGlareBlocked = 0;
    std::uint32_t lastGlareTest = 0;

    std::array<ItemHandle, MaxBlockers> blockers;
    std::int32_t blockerCount = 0;

    std::int32_t fadeActive = 0;
    std::int32_t fadeInterval1 = 0;
    std::int32_t fadeInterval2 = 0;
    std::int32_t fadeStep = 0;
    std::int32_t fadeAccum1 = 0;
    std::int32_t fadeAccum2 = 0;
    std::int32_t fadeLevel1 = 0;
    std::int32_t fadeLevel2 = 0;

    std::int32_t dirty = 1;
    std::int32_t debugPageShown = 0;
    std::int32_t stormFlags = 0;
    std::int32_t spare1 = 0;
    std::int32_t spare2 = 0;
    std::int32_t sunColourOverride = 0;
    std::int32_t underwaterSoundOn = 0;

    // The sun colour (0..255 each) as last lit, or as the key commands set it.
    int sunColour[3] = {0, 0, 0};

    // The "Weather Wind" template and its categories: Reserved 0, 1, 2 and Water - Swim.
    std::int32_t windTemplate = -1;
    std::uint8_t windCategories[4] = {};
    std::int32_t gustSoundKey = 0;
    std::int32_t underwaterSoundKey = 0;

    // The sky models, built by init: day, night, spare twilight, twilight, overcast domes and sun
    // disc; moon phases (8 of each moon); backdrop and the glows of moons 1 and 2.
    enum SkyModel { DayDome, NightDome, SpareTwilightDome, TwilightDome, OvercastDome, SunDisc, SkyModelCount };
    std::array<std::unique_ptr<Element>, SkyModelCount> sky;
    std::array<std::unique_ptr<Element>, 16> moonModels;
    std::array<std::unique_ptr<Element>, 3> moonExtras;

private:
    struct FogRecorder;
    void resetState();
    void switchSky(int terrainFlags, int mode);
    void stepScriptedMove(std::uint32_t clockTime);
    bool stepUnderwater();
    void fullUpdate(std::uint32_t clockTime, std::int32_t t, std::int32_t k, bool moved, bool factorChanged);
    void driftStorm();
    void updateStormSound();
    // A light of that colour and falloff reaching everywhere from the position, made and owned
    // here and handed to the light manager as a free light.
    LightSource* addSkyLight(int red, int green, int blue, float falloff, const Vector3& position = {});
    void createSunLight();
    void createMoonLight();
    void removeLight(LightSource*& light);
    void buildSkyModels();
    void drawSun();
    void drawMoons();
    void drawGlare();
    void freeDrop(int slot);
    void spawnDrop(int slot);
    // A drop spawned at a random point of its fall.
    void spawnPartWayDown(int slot);
    int random();
    int randomInRange(int low, int high);
    float cinematicScale() const;
    // Horizontal wrapped offset of the storm from a point.
    Vector3 stormOffset(const Vector3& point) const;

    WorldView* view_ = nullptr;
    float farSetting_ = 5000.0f;
    float middleSetting_ = 3500.0f;
    LightSource* sunLight_ = nullptr;
    LightSource* moonLight_ = nullptr;
    LightSource* flashLight_ = nullptr;
    // The lights the weather made (and deletes); lights found again after a load belong to the
    // light manager, which may delete them first.
    HeldLights madeLights_;
    bool soundsLookedUp_ = false;
    // Set by a load: the next drop step fills the rain's slots at every height of the fall.
    bool refillDrops_ = false;
    std::mt19937 generator_{0x5EED};
};

// The one weather system.
extern WeatherSystem weatherSystem;
