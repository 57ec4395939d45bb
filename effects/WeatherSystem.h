#pragma once
// The weather and storms. For now only the time-of-day lighting is built: the sun and moon lights
// (free lights of the light manager) and the scene's ambient colour follow the clear-weather
// keyframes; there are no storms, domes or fog zones yet.

#include <cstdint>
#include <memory>

class LightSource;
class WorldView;

class WeatherSystem {
public:
    WeatherSystem();
    ~WeatherSystem();
    WeatherSystem(const WeatherSystem&) = delete;
    WeatherSystem& operator=(const WeatherSystem&) = delete;

    // The view whose fog and clipping distances the weather sets, with the far and middle clipping
    // distances of the settings.
    void setView(WorldView* view, float farSetting, float middleSetting);
    // The view is going away: the weather stops using it (another view is left alone).
    void forgetView(const WorldView* view)
    {
        if (view_ == view)
            view_ = nullptr;
    }
    WorldView* view() const { return view_; }
    // Creates the sun and moon lights when the light manager exists; the next update relights.
    void start();
    // Recomputes the lighting when marked dirty or 20 game seconds after the last time.
    void update(std::uint32_t timeOfDay, std::int32_t day);
    void timeChanged(std::uint32_t timeOfDay, std::int32_t day);
    void markRestart() { restartPending_ = true; }
    // Takes the sun and moon lights out of the light manager and deletes them.
    void releaseResources();
    bool restartPending() const { return restartPending_; }
    // The next update recomputes the lighting.
    void markDirty() { dirty_ = true; }

    // The wind's strength, 0 to 255; strengthening it plays the wind sound through the hook the
    // game installs (with the new strength).
    int windStrength = 0;
    void (*windSound)(int strength) = nullptr;
    int strengthenWind(int amount);

    // The sun's colour as last lit (0 to 255 per component) and the shift the test keys gave it.
    int sunColour[3] = {};
    int sunColourShift[3] = {};
    // Moves one component of the sun's colour by delta within 0 to 255; the next update shows it.
    void shiftSunColour(int component, int delta);

    // Sun and moon colours and positions, falloff and the light manager's ambient colour at the
    // time of day in game seconds (0..86399; other times change nothing).
    void updateLighting(double seconds);

    // Clear weather above ground: the fog colour is the fog brightness in grey; the view's far and
    // middle clipping distances follow the settings and the fog table takes cubed-exponential fog
    // of density F x 0.0000185 x 0.00025 (F the far setting).
    void updateFog();
    // Grey level of the fog colour, from the sun and ambient light.
    float fogBrightness = 100.0f;

    struct Keyframe {
        int time;
        int sun[3];
        int moon[3];
        float falloff;
        int ambient[3];
    };
    static const Keyframe clearKeyframes[11];
    // Interpolated keyframe at seconds; false outside 0..86399.
    static bool keyframeAt(double seconds, Keyframe& out, float& falloff);

    const LightSource* sunLight() const { return sunLight_.get(); }
    const LightSource* moonLight() const { return moonLight_.get(); }
    // How much of the daylight reaches the scene (1: all).
    float daylightFactor = 1.0f;

private:
    WorldView* view_ = nullptr;
    float farSetting_ = 5000.0f;
    float middleSetting_ = 3500.0f;
    float lastFogDensity_ = 0.0f;
    bool restartPending_ = false;
    bool dirty_ = true;
    double lastLightingTime_ = -1.0;
    std::unique_ptr<LightSource> sunLight_;
    std::unique_ptr<LightSource> moonLight_;
};

// The one weather system.
extern WeatherSystem weatherSystem;
