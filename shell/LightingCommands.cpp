/*
 * Switches the light manager between quality levels and shifts the sun's colour from key events.
 * Both commands end in refreshWeatherLighting, so the weather's light is worked out again for the
 * current time of day. A quality change also releases and rebuilds the weather system's resources,
 * after the new light settings are in place and before that refresh.
 */
#include "shell/LightingCommands.h"

#include "Gumps/GumpEvent.h"
#include "effects/WeatherSystem.h"
#include "shell/GameSettings.h"
#include "shell/WorldClock.h"

namespace {

constexpr int LowQualityRow = 13;
constexpr int MediumQualityRow = 43;

// The mark comes before the update so that the update finds it set; without a world clock there is
// no time of day to pass, and only the mark is made.
void refreshWeatherLighting()
{
    weatherSystem.markDirty();
    if (worldClock)
        weatherSystem.update(worldClock->clock.timeOfDay);
}

} // namespace

LightingSettings lightingFromSettings()
{
    LightingSettings lighting;
    lighting.flicker = gameSettings.flicker.value;
    lighting.flickerRange = gameSettings.flickerRange.value;
    lighting.maxCount = gameSettings.maxCount.value;
    lighting.skipFrames = gameSettings.lightingSkipFrames.value;
    lighting.avatarSkipFrames = gameSettings.avatarSkipFrames.value;
    lighting.moveDelta = static_cast<float>(gameSettings.moveDelta.value);
    lighting.lightQuality = gameSettings.lightQuality.value;
    lighting.waterShading = gameSettings.waterShading.value;
    return lighting;
}

int lightQualityCommand(const void* event, int level)
{
    if (!event || !lightManager)
        return 0;
    const auto& key = *static_cast<const GumpEvent*>(event);
    // A held key sends repeats; taking just the first press keeps the rebuild of the sky below
    // from running again and again.
    if (!(key.modifiers & GumpEvent::Press) || (key.modifiers & GumpEvent::Repeat))
        return 0;
    switch (level) {
    case 0:
        // Both skip counts are the settings' plus one.
        lightManager->applySettings(lightingFromSettings());
        break;
    case 1:
        lightManager->setQuality(LowQualityRow);
        break;
    case 2:
        lightManager->setQuality(MediumQualityRow);
        break;
    // A level outside 0 to 2 lands here, so 3 and, say, 7 both give the high settings.
    default: {
        LightingSettings high;
        high.maxCount = 100;
        high.skipFrames = 0;
        high.avatarSkipFrames = 0;
        high.moveDelta = 2.0f;
        high.flicker = 1;
        high.flickerRange = 500;
        high.lightQuality = 3;
        high.waterShading = 1;
        lightManager->applySettings(high);
        break;
    }
    }
    // The sky is built again for the new quality.
    weatherSystem.releaseResources();
    weatherSystem.init();
    refreshWeatherLighting();
    return 0;
}

int sunColourCommand(const void* event, int component, int delta)
{
    if (!event)
        return 0;
    weatherSystem.shiftSunColour(component, delta);
    refreshWeatherLighting();
    return 0;
}
