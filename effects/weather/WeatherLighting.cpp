// WeatherSystem: the time-of-day lighting (sun, moon and ambient colours, fog brightness, sky
// factors).

#include "effects/WeatherSystem.h"

#include "effects/weather/LightingKeyframes.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"

#include <algorithm>
#include <cmath>

namespace weatherlighting {
constexpr double Pi = 3.14159265358979323846;
}

// Weight of the night: 1 until 19800, falling evenly to 0 at 27000, then rising again from 59400
// to 66600. At 23400 it is 0.5.
float WeatherSystem::nightWeight() const
{
    const float t = static_cast<float>(timeOfDay);
    if (timeOfDay < 19800)
        return 1.0f;
    if (timeOfDay < 27000)
        return (27000.0f - t) / 7200.0f;
    if (timeOfDay < 59400)
        return 0.0f;
    if (timeOfDay < 66600)
        return (t - 59400.0f) / 7200.0f;
    return 1.0f;
}

void WeatherSystem::updateLighting()
{
    WeatherWorld& world = WeatherWorld::get();
    const double t = lastLightingTime;
    // 360 degrees over 86400 seconds, shifted by 90: the sun is lowest at midnight and straight up
    // along z at 43200. The moon takes the opposite point.
    const double theta = (t * 0.004166667 - 90.0) * weatherlighting::Pi / 180.0;
    const Vector3 p(static_cast<float>(std::cos(theta) * 1e8), 0.0f, static_cast<float>(std::sin(theta) * 1e8));
    if (sunLight_)
        sunLight_->setPosition(p);
    if (moonLight_)
        moonLight_->setPosition(p * -1.0f);

    LightingKeyframe k{};
    // The overcast table takes over fully from a strength of 0.5. For a time outside the tables
    // the colours stay as they were, though the lights have already moved.
    if (!LightingKeyframes::at(t, std::min(1.0f, 2.0f * localStrength), k))
        return;
    if (noSkyMapSeen) {
        // The sun turns grey at its green level, and moon and ambient light go out.
        k.sun[0] = k.sun[2] = k.sun[1];
        for (int c = 0; c < 3; ++c)
            k.moon[c] = k.ambient[c] = 0;
    }

    float brightness = std::max(static_cast<float>(k.sun[1]) / 2.0f, static_cast<float>(k.ambient[1]));
    if (localStrength > 0.1f) {
        // The factor falls from 1 at strength 0.1 to 0.55 at 0.25. From there it depends on the
        // fog, starting at 0.55 for a fogFraction of 0 and back at 1 from 0.25 on.
        const float c = localStrength < 0.25f ? 1.3f - 3.0f * localStrength
                                              : 1.0f - std::max(0.0f, 1.0f - 4.0f * fogFraction) * 0.45f;
        brightness *= c;
    }
    brightness *= 1.0f - nightWeight();
    if ((underground && !world.underwater()) || noSkyMapSeen)
        brightness = 0.0f;
    fogBrightness = brightness;

    if (sunLight_) {
        int colour[3];
        for (int c = 0; c < 3; ++c)
            colour[c] = static_cast<int>(static_cast<float>(k.sun[c]) * daylightFactor);
        // An override is used as stored, without the blockers' dimming. Otherwise sunColour
        // follows the computed colour and so holds the last one when an override begins.
        if (sunColourOverride) {
            sunLight_->setColour(sunColour[0], sunColour[1], sunColour[2]);
        } else {
            sunLight_->setColour(colour[0], colour[1], colour[2]);
            std::copy(colour, colour + 3, sunColour);
        }
        sunLight_->setFalloff(k.falloff);
    }
    if (moonLight_) {
        moonLight_->setColour(static_cast<int>(static_cast<float>(k.moon[0]) * daylightFactor),
                              static_cast<int>(static_cast<float>(k.moon[1]) * daylightFactor),
                              static_cast<int>(static_cast<float>(k.moon[2]) * daylightFactor));
        moonLight_->setFalloff(-k.falloff);
    }
    if (lightManager) {
        if (underground) {
            const bool cave = world.mapNumber() == 40;
            lightManager->ambientColour[0] = 60;
            lightManager->ambientColour[1] = cave ? 90 : 70;
            lightManager->ambientColour[2] = cave ? 120 : 90;
        } else {
            static constexpr int dim[3] = {60, 70, 90};
            for (int c = 0; c < 3; ++c) {
                const float a = static_cast<float>(k.ambient[c]);
                // Blockers pull the ambient light towards the dim colour: a red of 40 with a
                // daylightFactor of 0.5 becomes 50.
                lightManager->ambientColour[c] = static_cast<std::int32_t>(a + (1.0f - daylightFactor) * (dim[c] - a));
            }
        }
    }
    const bool changed = updateSkyFactors();
    if (lightManager)
        lightManager->invalidateViewLighting(true, changed ? 2u : 0u);
}

// Returns true only when the light manager asks for relighting and a factor really differs, so the
// old factors must be read before the new ones are set.
bool WeatherSystem::updateSkyFactors()
{
    if (!lightManager)
        return false;
    float oldDimness = 0.0f, oldDaylight = 0.0f;
    lightManager->getSkyFactors(oldDimness, oldDaylight);
    if (underground) {
        lightManager->setSkyFactors(1.0f, 1.0f);
        return oldDimness != 1.0f || oldDaylight != 1.0f;
    }
    const std::int32_t t = lastLightingTime;
    float daylight = 0.0f;
    if (t >= 23400 && t <= 27000)
        daylight = static_cast<float>(t - 23400) / 3600.0f;
    else if (t >= 59400 && t <= 66600)
        daylight = 1.0f - static_cast<float>(t - 59400) / 3600.0f; // not clamped: -1 at 66600
    else if (t > 27000 && t < 59400)
        daylight = 1.0f;
    // Clear midday without blockers gives 0; storm strength and lost daylight add to it, up to 1.
    const float dimness = std::min(1.0f, 1.0f - daylightFactor * daylight + localStrength);
    const bool needsRelight = lightManager->setSkyFactors(dimness, daylight);
    return needsRelight && (dimness != oldDimness || daylight != oldDaylight);
}
