// WeatherSystem: fog density and colour, fog zones, daylight-blocking items, the under-water tint
// and the scripted screen fade.

#include "effects/WeatherSystem.h"

#include "effects/weather/WeatherWorld.h"
#include "render/FogTable.h"
#include "render/Rasterizer.h"
#include "scene/ScreenOverlay.h"
#include "scene/WorldView.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace weatherfog {

// The two densities bound what updateFog works with above water, and fogFraction is the position
// between them.
constexpr float ClearDensity = 0.0000185f;
constexpr float MaxDensity = 0.00004f;
constexpr double Pi = 3.14159265358979323846;
constexpr int TintOverlay = 1;
constexpr int FadeOverlay = 6;

// Channels are clamped before packing, so a sum above 255 cannot spill into the neighbouring
// channel.
std::uint32_t rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8 |
           static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

// Null when there is no view, no rasterizer or no table; the recorder then only keeps the
// settings.
FogTable* fogTableOf(WorldView* view)
{
    Rasterizer* rasterizer = view ? view->rasterizer() : nullptr;
    return rasterizer ? rasterizer->fogTable() : nullptr;
}

} // namespace weatherfog

// Passes the fog settings on to the rasterizer's table (when there is one) and keeps them.
struct WeatherSystem::FogRecorder {
    // May be null. Each setter stores its values in the weather first, so they are kept even when
    // there is nothing to pass them to.
    FogTable* table;
    WeatherSystem& weather;
    void setFogColour(std::uint32_t colour)
    {
        weather.fogColour = colour;
        if (table)
            table->setFogColour(colour);
    }
    void setFogExp(float d)
    {
        weather.fogTableKind = FogExp;
        weather.fogTableDensity = d;
        if (table)
            table->setFogExp(d);
    }
    void setFogExp2(float d)
    {
        weather.fogTableKind = FogExp2;
        weather.fogTableDensity = d;
        if (table)
            table->setFogExp2(d);
    }
    void setFogExp3(float d)
    {
        weather.fogTableKind = FogExp3;
        weather.fogTableDensity = d;
        if (table)
            table->setFogExp3(d);
    }
    void setFogLinear(float start, float end)
    {
        weather.fogTableKind = FogLinear;
        // Linear fog has no density, so 0 is kept; start and end go to the table only.
        weather.fogTableDensity = 0.0f;
        if (table)
            table->setFogLinear(start, end);
    }
    void uploadFog(bool colour, bool tableChanged)
    {
        if (table)
            table->uploadFog(colour, tableChanged);
    }
};

// Works out density and colour from storm strength and nearby zones, then picks one of three
// outcomes: under water, a map with fixed fog, or the general case. fogFraction is set before that
// choice, since updateLighting also reads it.
void WeatherSystem::updateFog()
{
    WeatherWorld& world = WeatherWorld::get();
    // Above ground the density grows with storm strength: 0.25 gives ClearDensity, 0.5 gives
    // 0.00002925 and 0.75 reaches MaxDensity.
    float density = underground ? 0.0000333333f : std::min(weatherfog::ClearDensity + (localStrength - 0.25f) * 0.000043f, weatherfog::MaxDensity);
    // The second clamp is needed because strengths below 0.25 fall under the minimum and the scale
    // can push the value out at either end.
    density = std::clamp(density * fogDensityScale, weatherfog::ClearDensity, weatherfog::MaxDensity);

    const Vector3 target = world.cameraTarget();
    float weighted[3] = {0.0f, 0.0f, 0.0f};
    float total = 0.0f;
    for (const FogZone& zone : fogZones) {
        const float reach = static_cast<float>(zone.radius) * 64.0f;
        const float d = (zone.position - target).length();
        // This also skips a zone with a radius of 0 or less, which keeps the division by reach
        // below valid.
        if (!(d < reach))
            continue;
        // A raised cosine gives a soft edge: a zone of strength 100 weighs 1 at its centre, 0.5 at
        // half its reach and 0 at the rim.
        const float w = static_cast<float>((std::cos(weatherfog::Pi * d / reach) + 1.0) * 0.5 * zone.strength * 0.01);
        weighted[0] += w * static_cast<float>((zone.colour >> 16) & 0xFF);
        weighted[1] += w * static_cast<float>((zone.colour >> 8) & 0xFF);
        weighted[2] += w * static_cast<float>(zone.colour & 0xFF);
        total += w;
    }
    float channel[3] = {fogBrightness, fogBrightness, fogBrightness};
    if (total > 0.0f) {
        // Only the total weight is capped. Overlapping zones may still add up to a channel above
        // 255, which rgb() cuts off.
        total = std::min(total, 1.0f);
        for (int c = 0; c < 3; ++c)
            channel[c] = (1.0f - total) * fogBrightness + weighted[c];
        // The zone's own density runs from ClearDensity to MaxDensity as the weight goes from 0 to
        // 1, so a total of 1 replaces the weather's density entirely.
        density = total * (weatherfog::ClearDensity + 0.0000215f * total) + (1.0f - total) * density;
    }
    // The factor is 1 / (MaxDensity - ClearDensity), so the result runs from 0 to 1.
    fogFraction = (density - weatherfog::ClearDensity) * 46511.6328125f;

    FogTable* table = weatherfog::fogTableOf(view_);
    FogRecorder recorder{table, *this};
    FogRecorder* fog = &recorder;
    const int map = world.mapNumber();
    if (world.underwater()) {
        // Underground the water colour uses a fixed 90 rather than the brightness that follows the
        // time of day. With u = 100 the first case below gives 15, 30, 50.
        const int u = underground ? 90 : static_cast<int>(fogBrightness);
        switch (world.cellAttribute(world.cameraEye())) {
        case 0:
            fog->setFogColour(weatherfog::rgb(static_cast<int>(0.15 * u), static_cast<int>(0.3 * u), static_cast<int>(0.5 * u)));
            fog->setFogExp(underground ? 0.0000333f : 0.0000417f);
            // A value above MaxDensity can never equal a density computed above water, so
            // surfacing rebuilds the table instead of taking the shortcut for an unchanged
            // density. The next two cases rely on the same.
            lastFogDensity = 0.00005f;
            break;
        case 1:
            fog->setFogColour(map == 22 ? 0x8080FFu
                                        : weatherfog::rgb(static_cast<int>(0.6 * u), static_cast<int>(0.5 * u), static_cast<int>(0.1 * u)));
            fog->setFogExp(underground ? 0.0000333f : 0.0001f);
            lastFogDensity = 0.00015f;
            break;
        case 2:
            fog->setFogColour(0xFF2000u);
            fog->setFogExp(0.00015f);
            lastFogDensity = 0.00015f;
            break;
        default:
            lastFogDensity = density;
            break;
        }
        fog->uploadFog(true, true);
        return;
    }
    // These two maps have a fixed colour and a fixed linear range; zones and storm strength do not
    // alter either.
    if (map == 40 || map == 22) {
        fog->setFogColour(map == 40 ? 0x193C50u : 0x141432u);
        fog->setFogLinear(24000.0f, 65535.0f);
        fog->uploadFog(true, true);
        lastFogDensity = density;
        return;
    }
    fog->setFogColour(weatherfog::rgb(static_cast<int>(channel[0]), static_cast<int>(channel[1]), static_cast<int>(channel[2])));
    // The colour can change with daylight or zones while the density stays put, so it is uploaded
    // anyway. The table and the clip distances are redone only when the density differs.
    if (density == lastFogDensity) {
        fog->uploadFog(true, false);
        return;
    }
    if (underground) {
        fog->setFogLinear(24000.0f, 65535.0f);
    } else {
        // Thicker fog pulls the far plane in, down to half the setting when fogFraction is 1. The
        // middle distance may not lie beyond it, and both stay at least 1.
        const float far = farSetting_ * (1.0f - 0.5f * fogFraction);
        if (view_) {
            view_->setFarClipDistance(std::max(far, 1.0f));
            view_->setMiddleClipDistance(std::max(std::min(middleSetting_, far), 1.0f));
        }
        // Only half of the excess over ClearDensity counts here, and the result scales with the
        // far setting before any fog shortening.
        const float tableDensity = farSetting_ * (weatherfog::ClearDensity + (density - weatherfog::ClearDensity) * 0.5f) * 0.00025f;
        if (state == Clear)
            fog->setFogExp3(tableDensity);
        else
            fog->setFogExp2(tableDensity);
    }
    fog->uploadFog(true, true);
    lastFogDensity = density;
}

void WeatherSystem::addFogZone(const Vector3& position, std::int32_t colour, std::int32_t radius, std::int32_t strength)
{
    fogZones.push_front(FogZone{position, colour, radius, strength});
}

void WeatherSystem::removeFogZoneAt(const Vector3& position)
{
    // Coordinates are compared exactly, so the caller must pass the same values it gave
    // addFogZone. Of several zones at one place the most recently added goes, since new ones are
    // put in front.
    for (auto it = fogZones.begin(); it != fogZones.end(); ++it)
        if (it->position.x == position.x && it->position.y == position.y && it->position.z == position.z) {
            fogZones.erase(it);
            return;
        }
}

void WeatherSystem::removeFogZone(FogZone* zone)
{
    // Zones are matched by address and the argument is never dereferenced, so null or a pointer to
    // a zone already removed matches nothing.
    fogZones.remove_if([zone](const FogZone& z) { return &z == zone; });
}

void WeatherSystem::addBlocker(Item* item)
{
    // A full array takes no further items.
    if (!item || blockerCount >= MaxBlockers)
        return;
    // Duplicates are not looked for: an item added twice takes two places and needs two removals.
    blockers[static_cast<std::size_t>(blockerCount)] = ItemHandle(item);
    ++blockerCount;
}

void WeatherSystem::removeBlocker(Item* item)
{
    for (int i = 0; i < blockerCount; ++i) {
        if (blockers[static_cast<std::size_t>(i)].get() != item)
            continue;
        // Closing the gap keeps the used handles contiguous from index 0, which the loops up to
        // blockerCount depend on; the freed last place is then emptied.
        for (int j = i; j + 1 < blockerCount; ++j)
            blockers[static_cast<std::size_t>(j)] = blockers[static_cast<std::size_t>(j + 1)];
        blockers[static_cast<std::size_t>(blockerCount - 1)] = ItemHandle();
        // With the last blocker gone updateBlockers returns early and would leave the old dimming
        // in place, so full daylight is restored here and dirty is set.
        if (--blockerCount == 0) {
            daylightFactor = 1.0f;
            lastBlockerDistance = 0.0f;
            dirty = 1;
        }
        return;
    }
}

// Dims the daylight by the distance to the blocker at the front of the array and returns true only
// when the factor changed.
bool WeatherSystem::updateBlockers()
{
    WeatherWorld& world = WeatherWorld::get();
    const std::optional<Vector3> avatar = world.avatarPosition();
    if (!avatar || blockerCount <= 0)
        return false;
    const WorldPoint from(*avatar);
    auto squared = [&from, &world](const ItemHandle& handle) {
        Item* item = handle.get();
        const std::optional<Vector3> position = item ? world.itemPosition(item) : std::nullopt;
        // An item that is gone or has no position counts as extremely far away, so sorting moves
        // it towards the end.
        if (!position)
            return 1.0e30;
        const WorldPoint at(*position);
        const double dx = static_cast<double>(at.x) - from.x;
        const double dy = static_cast<double>(at.y) - from.y;
        // Heights are reduced to signed 16 bits before subtracting, so a z of 65530 counts as -6.
        const double dz = static_cast<double>(static_cast<std::int16_t>(at.z)) - static_cast<std::int16_t>(from.z);
        return dx * dx + dy * dy + dz * dz;
    };
    std::array<double, MaxBlockers> distance{};
    for (int i = 0; i < blockerCount; ++i)
        distance[static_cast<std::size_t>(i)] = squared(blockers[static_cast<std::size_t>(i)]);
    // One bubble pass per call: the farthest goes to the end and a nearer one moves up a place.
    // Squared distances 9, 4, 1 become 4, 1, 9 and on the next call 1, 4, 9. Handles are swapped
    // together with their distances.
    for (int i = 0; i + 1 < blockerCount; ++i)
        if (distance[static_cast<std::size_t>(i)] > distance[static_cast<std::size_t>(i + 1)]) {
            std::swap(distance[static_cast<std::size_t>(i)], distance[static_cast<std::size_t>(i + 1)]);
            std::swap(blockers[static_cast<std::size_t>(i)], blockers[static_cast<std::size_t>(i + 1)]);
        }
    Item* nearest = blockers[0].get();
    if (!nearest)
        return false;
    const float d = static_cast<float>(std::sqrt(distance[0]));
    const float r = static_cast<float>(world.itemProperty(nearest, 82));
    // A reach of 0 (or less) does not dim.
    if (r <= 0.0f)
        return false;
    // Moves of less than 32 units are ignored, as is any move that starts and ends beyond the
    // reach. The stored distance is not updated then, so small steps add up until they count.
    if (std::fabs(d - lastBlockerDistance) < 32.0f || (d > r && lastBlockerDistance > r))
        return false;
    // Daylight is 0 up to half the reach and rises linearly to 1 at the full reach: with r = 1000,
    // d = 750 gives 0.5.
    const float factor = std::clamp((d - r / 2.0f) / (r / 2.0f), 0.0f, 1.0f);
    lastBlockerDistance = d;
    const bool changed = factor != daylightFactor;
    daylightFactor = factor;
    return changed;
}

// Switches sounds and tint when the camera enters or leaves water. Returns true only when the tint
// was shown or hidden in this call.
bool WeatherSystem::stepUnderwater()
{
    WeatherWorld& world = WeatherWorld::get();
    const bool under = world.underwater();
    if (under) {
        if (gustSoundStarted && gustSoundKey) {
            world.stopSample(gustSoundKey);
            gustSoundKey = 0;
        }
        // Cleared so that updateWind can start a wind sound after surfacing; while under water
        // underwaterSoundOn holds it back.
        gustSoundStarted = 0;
        if (!underwaterSoundOn && windTemplate >= 0) {
            underwaterSoundKey = 0;
            world.playTemplate(windTemplate, windCategories[3], true, underwaterSoundKey);
            // Set whatever playTemplate returned, so the sound is requested once per dive and not
            // on every call.
            underwaterSoundOn = 1;
        }
    } else if (underwaterSoundOn) {
        world.stopSample(underwaterSoundKey);
        underwaterSoundKey = 0;
        underwaterSoundOn = 0;
    }
    if (!view_)
        return false;
    ScreenOverlay& tint = view_->overlay(weatherfog::TintOverlay);
    // Colour and alpha are chosen only at the moment the tint appears. Moving into a cell with
    // another attribute while still under water keeps the first tint.
    if (under && !tint.isVisible()) {
        const int attribute = world.cellAttribute(world.cameraEye());
        std::uint32_t colour = 0x003060;
        int alpha = underground ? 30 : 60;
        int centreAlpha = alpha;
        bool option = false;
        if (attribute == 1) {
            colour = world.mapNumber() == 22 ? 0xFFFFFFu : 0x206000u;
            // Above ground the centre gets a lower alpha than the rest, which leaves the middle of
            // the view clearer; underground both are equal.
            centreAlpha = underground ? 10 : 80;
            alpha = underground ? 10 : 175;
        } else if (attribute == 2) {
            colour = 0xFF5000;
            centreAlpha = 80;
            alpha = 255;
            option = true;
        }
        tint.setColour(colour);
        tint.setCentreColour(colour);
        tint.setAlpha(alpha);
        tint.setCentreAlpha(centreAlpha);
        tint.setUseCentre(true);
        tint.setCentreFraction(0.5f, 0.5f);
        tint.setMaterialOption(option);
        tint.setVisible(true);
        return true;
    }
    if (!under && tint.isVisible()) {
        tint.setVisible(false);
        return true;
    }
    return false;
}

// The intervals are milliseconds per step for the two levels, and the step is added to a level
// each time. Levels carry on from where they stand, so a new fade can take over from a running
// one.
void WeatherSystem::startFade(std::int32_t interval1, std::int32_t interval2, std::int32_t step)
{
    fadeInterval1 = interval1;
    fadeInterval2 = interval2;
    fadeStep = step;
    fadeActive = 1;
    fadeAccum1 = fadeAccum2 = 0;
    // stepFade ends a fade once both levels are 0. Without this a fade from nothing would stop in
    // its first call if no interval had passed yet.
    if (fadeLevel1 == 0)
        fadeLevel1 = 1;
}

void WeatherSystem::fadeFull()
{
    fadeActive = 1;
    fadeLevel1 = fadeLevel2 = 255;
    // A step of 0 holds both levels at 255 however often an interval passes.
    fadeStep = 0;
    fadeAccum1 = fadeAccum2 = 0;
    fadeInterval1 = fadeInterval2 = 0xFFFF;
    // Run at once so the overlay is already black without waiting for the next regular step.
    stepFade();
}

void WeatherSystem::fadeOff()
{
    fadeActive = fadeLevel1 = fadeLevel2 = fadeStep = fadeAccum1 = fadeAccum2 = 0;
    fadeInterval1 = fadeInterval2 = 0xFFFF;
    if (view_)
        view_->overlay(weatherfog::FadeOverlay).setVisible(false);
}

void WeatherSystem::fadeCommand(std::uint32_t operand)
{
    // Bits 0 to 6 and 8 to 14 are the two intervals, bit 7 the direction. 0x0A85 lowers the first
    // level every 5 ms and the second every 10 ms. If either interval is 0, bit 7 chooses between
    // off and full.
    const std::int32_t amount1 = static_cast<std::int32_t>(operand & 0x7F);
    const std::int32_t amount2 = static_cast<std::int32_t>((operand >> 8) & 0x7F);
    const std::int32_t direction = (operand & 0x80) ? -1 : 1;
    if (amount1 && amount2)
        startFade(amount1, amount2, direction);
    else if (direction < 0)
        fadeOff();
    else
        fadeFull();
}

void WeatherSystem::stepFade()
{
    ScreenOverlay* overlay = view_ ? &view_->overlay(weatherfog::FadeOverlay) : nullptr;
    if (overlay && !overlay->isVisible()) {
        overlay->setColour(0x000000);
        overlay->setUseCentre(true);
        overlay->setCentreColour(0x000000);
        overlay->setCentreFraction(0.5f, 0.5f);
        overlay->setVisible(true);
    }
    if (overlay) {
        // The first level drives the centre and the second the rest. They are written before they
        // advance, so the overlay shows the levels reached by the previous call.
        overlay->setCentreAlpha(fadeLevel1 & 0xFF);
        overlay->setAlpha(fadeLevel2 & 0xFF);
    }
    // A long frame counts as at most 200 ms, so a stall does not skip most of the fade.
    const std::int32_t b = static_cast<std::int32_t>(std::min<std::uint32_t>(WeatherWorld::get().frameStepMs(), 200));
    fadeAccum1 += b;
    fadeAccum2 += b;
    // Every whole interval the accumulator passed is one step; an interval below 1 ms holds the
    // level.
    auto run = [this](std::int32_t& accum, std::int32_t interval, std::int32_t& level) {
        if (interval < 1 || accum <= interval)
            return;
        // Subtracting 1 leaves the accumulator between 1 and the interval. With an interval of 5,
        // 11 gives two steps and leaves 1, while 10 gives one step and leaves 5. The 64-bit
        // product cannot overflow.
        const std::int64_t steps = (static_cast<std::int64_t>(accum) - 1) / interval;
        accum -= static_cast<std::int32_t>(steps * interval);
        level = static_cast<std::int32_t>(std::clamp<std::int64_t>(level + steps * fadeStep, 0, 255));
    };
    run(fadeAccum1, fadeInterval1, fadeLevel1);
    run(fadeAccum2, fadeInterval2, fadeLevel2);
    if (fadeLevel1 == 0 && fadeLevel2 == 0) {
        fadeActive = 0;
        if (overlay)
            overlay->setVisible(false);
    }
}
