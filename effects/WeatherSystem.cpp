#include "effects/WeatherSystem.h"

#include <algorithm>
#include <cmath>

#include "scene/LightManager.h"
#include "render/FogTable.h"
#include "render/Rasterizer.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"

WeatherSystem weatherSystem;

namespace {

// Clock units of the world clock per game second.
constexpr double clockUnitsPerSecond = 150.0;
// Game seconds between two lighting updates.
constexpr double lightingInterval = 20.0;
constexpr double pi = 3.14159265358979323846;

} // namespace

const WeatherSystem::Keyframe WeatherSystem::clearKeyframes[11] = {
    {0, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {16200, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {19800, {0, 0, 0}, {0, 0, 0}, 0.1f, {50, 100, 166}},
    {23400, {255, 180, 100}, {30, 30, 100}, 0.1f, {15, 15, 25}},
    {27000, {255, 225, 150}, {0, 0, 0}, 0.2f, {40, 40, 50}},
    {43200, {255, 255, 240}, {0, 0, 0}, 0.4f, {40, 40, 40}},
    {59400, {255, 225, 150}, {0, 0, 0}, 0.2f, {40, 40, 50}},
    {63000, {255, 220, 70}, {30, 30, 100}, 0.1f, {15, 15, 25}},
    {66600, {0, 0, 0}, {0, 0, 0}, 0.1f, {50, 100, 166}},
    {70200, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
    {86400, {0, 0, 0}, {70, 70, 200}, 0.0f, {20, 30, 40}},
};

WeatherSystem::WeatherSystem() = default;

WeatherSystem::~WeatherSystem()
{
    releaseResources();
}

bool WeatherSystem::keyframeAt(double t, Keyframe& out, float& falloff)
{
    for (int i = 0; i < 10; ++i) {
        const Keyframe& a = clearKeyframes[i];
        const Keyframe& b = clearKeyframes[i + 1];
        if (!(a.time <= t && t < b.time))
            continue;
        const double f = (t - a.time) / (b.time - a.time);
        auto mix = [f](int x, int y) { return static_cast<int>(x + (y - x) * f); };
        out.time = static_cast<int>(t);
        for (int c = 0; c < 3; ++c) {
            out.sun[c] = mix(a.sun[c], b.sun[c]);
            out.moon[c] = mix(a.moon[c], b.moon[c]);
            out.ambient[c] = mix(a.ambient[c], b.ambient[c]);
        }
        falloff = static_cast<float>(a.falloff + (b.falloff - a.falloff) * f);
        out.falloff = falloff;
        return true;
    }
    return false;
}

void WeatherSystem::setView(WorldView* view, float farSetting, float middleSetting)
{
    view_ = view;
    lastFogDensity_ = 0.0f;
    farSetting_ = farSetting;
    middleSetting_ = middleSetting;
    dirty_ = true;
}

void WeatherSystem::updateFog()
{
    if (!view_)
        return;
    constexpr float clearDensity = 0.0000185f;
    const float far = farSetting_;
    Rasterizer* rasterizer = view_->rasterizer();
    FogTable* fog = rasterizer ? rasterizer->fogTable() : nullptr;
    const auto grey = static_cast<std::uint32_t>(std::clamp(fogBrightness, 0.0f, 255.0f));
    if (fog)
        fog->setFogColour(grey << 16 | grey << 8 | grey);
    // The density of clear weather never changes: the distances and the table are set once.
    if (lastFogDensity_ == clearDensity)
        return;
    lastFogDensity_ = clearDensity;
    view_->setFarClipDistance(far);
    view_->setMiddleClipDistance(std::min(middleSetting_, far));
    if (fog) {
        fog->setFogExp3(far * clearDensity * 0.00025f);
        fog->uploadFog(true, true);
    }
}

void WeatherSystem::start()
{
    restartPending_ = false;
    dirty_ = true;
    if (!lightManager)
        return;
    if (!sunLight_) {
        LightSource::Params sun;
        sun.red = 170;
        sun.green = 150;
        sun.blue = 130;
        sun.falloff = 0.5f;
        sunLight_ = std::make_unique<LightSource>(sun);
        lightManager->addFreeLight(sunLight_.get(), true);
    }
    if (!moonLight_) {
        LightSource::Params moon;
        moon.red = 20;
        moon.green = 20;
        moon.blue = 35;
        moonLight_ = std::make_unique<LightSource>(moon);
        lightManager->addFreeLight(moonLight_.get(), true);
    }
}

void WeatherSystem::update(std::uint32_t timeOfDay, std::int32_t)
{
    const double seconds = timeOfDay / clockUnitsPerSecond;
    if (dirty_ || lastLightingTime_ < 0.0 || std::fabs(seconds - lastLightingTime_) >= lightingInterval)
        updateLighting(seconds);
}

void WeatherSystem::timeChanged(std::uint32_t timeOfDay, std::int32_t day)
{
    dirty_ = true;
    update(timeOfDay, day);
}

int WeatherSystem::strengthenWind(int amount)
{
    windStrength = std::clamp(windStrength + amount, 0, 255);
    if (windSound)
        windSound(windStrength);
    return windStrength;
}

void WeatherSystem::shiftSunColour(int component, int delta)
{
    if (component < 0 || component > 2)
        return;
    const int shifted = std::clamp(sunColour[component] + delta, 0, 255);
    sunColourShift[component] += shifted - sunColour[component];
    sunColour[component] = shifted;
    dirty_ = true;
}

void WeatherSystem::releaseResources()
{
    for (std::unique_ptr<LightSource>* light : {&sunLight_, &moonLight_}) {
        if (*light && lightManager)
            lightManager->removeLight(light->get(), true);
        light->reset();
    }
}

void WeatherSystem::updateLighting(double t)
{
    lastLightingTime_ = t;
    dirty_ = false;
    const double theta = (t * 0.004166667 - 90.0) * pi / 180.0;
    const Vector3 sunPosition(static_cast<float>(std::cos(theta) * 1e8), 0.0f, static_cast<float>(std::sin(theta) * 1e8));
    if (sunLight_)
        sunLight_->setPosition(sunPosition);
    if (moonLight_)
        moonLight_->setPosition(sunPosition * -1.0f);
    Keyframe k{};
    float falloff = 0.0f;
    if (!keyframeAt(t, k, falloff))
        return;
    auto scaled = [this](int v) { return static_cast<int>(v * daylightFactor); };
    for (int c = 0; c < 3; ++c)
        sunColour[c] = std::clamp(scaled(k.sun[c]) + sunColourShift[c], 0, 255);
    if (sunLight_) {
        sunLight_->setColour(sunColour[0], sunColour[1], sunColour[2]);
        sunLight_->setFalloff(falloff);
    }
    if (moonLight_) {
        moonLight_->setColour(scaled(k.moon[0]), scaled(k.moon[1]), scaled(k.moon[2]));
        moonLight_->setFalloff(-falloff);
    }
    // The fog's grey: half the sun's green or the ambient green, darkened through the night.
    fogBrightness = std::max(k.sun[1] * daylightFactor / 2.0f, static_cast<float>(k.ambient[1]));
    float night = 0.0f;
    if (t < 19800.0)
        night = 1.0f;
    else if (t < 27000.0)
        night = static_cast<float>((27000.0 - t) / 7200.0);
    else if (t >= 66600.0)
        night = 1.0f;
    else if (t >= 59400.0)
        night = static_cast<float>((t - 59400.0) / 7200.0);
    fogBrightness *= 1.0f - night;
    updateFog();
    if (lightManager) {
        static constexpr int dusk[3] = {60, 70, 90};
        for (int c = 0; c < 3; ++c)
            lightManager->ambientColour[c] =
                static_cast<std::int32_t>(k.ambient[c] + (1.0f - daylightFactor) * (dusk[c] - k.ambient[c]));
        lightManager->invalidateViewLighting(true, 0);
    }
}
