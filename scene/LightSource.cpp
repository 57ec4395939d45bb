#include "scene/LightSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Random.h"
#include "scene/SaveIo.h"

namespace {

std::uint8_t channel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

} // namespace

LightSource::LightSource(const Params& p) : flags(p.flags), position(p.position), radius(p.radius)
{
    setColour(p.red, p.green, p.blue);
    setFalloff(p.falloff);
}

void LightSource::setColour(int r, int g, int b)
{
    colour[0] = baseColour[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    colour[1] = baseColour[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    colour[2] = baseColour[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

bool LightSource::updateFlicker(bool allowed, std::uint32_t now)
{
    if (!allowed || now == lastTick)
        return false;
    lastTick = now;
    if (!(flags & Animated) || flickerRate == 0.0f)
        return false;
    if (flickerMode == 0) {
        const float level = 1.0f - flickerDepth / 2.0f +
                            std::sin(2.0f * std::numbers::pi_v<float> * flickerRate * static_cast<float>(now) / 1000.0f) *
                                flickerDepth / 2.0f;
        for (int c = 0; c < 3; ++c)
            colour[c] = channel(static_cast<float>(baseColour[c]) * level);
        return true;
    }
    if (now < nextFlickerTick)
        return true;
    nextFlickerTick = now + 1000u / static_cast<std::uint32_t>(std::max(1, static_cast<int>(flickerRate)));
    const float m = 1.0f - flickerDepth;
    const float u = static_cast<float>(random15()) / 32767.0f;
    const float t = m + u * (1.0f - m);
    if (flickerTint <= 0.0f) {
        for (int c = 0; c < 3; ++c)
            colour[c] = channel(static_cast<float>(baseColour[c]) * t);
    } else {
        const float e = 1.0f - (flickerTint + flickerDepth);
        const float q = flickerDepth != 0.0f ? (t - m) / flickerDepth : 1.0f;
        colour[0] = channel(static_cast<float>(baseColour[0]) * t);
        colour[1] = channel(static_cast<float>(baseColour[1]) * (e + (1.0f - e) * q));
        colour[2] = channel(static_cast<float>(baseColour[2]) * (e / 2.0f + (1.0f - e) * q));
    }
    return true;
}

bool LightSource::save(std::FILE* f) const
{
    using namespace saveio;
    return putU32(f, flags) && putBytes(f, colour, 3) && putF32(f, position.x) && putF32(f, position.y) &&
           putF32(f, position.z) && putF32(f, offset.x) && putF32(f, offset.y) && putF32(f, offset.z) &&
           putF32(f, falloff) && putF32(f, radius) && putBytes(f, baseColour, 3) && putF32(f, flickerRate) &&
           putF32(f, flickerDepth) && putI32(f, flickerMode) && putF32(f, flickerTint) && putU32(f, reserved[0]) &&
           putU32(f, reserved[1]) && putU32(f, item);
}

bool LightSource::load(std::FILE* f)
{
    using namespace saveio;
    const bool ok = getU32(f, flags) && getBytes(f, colour, 3) && getF32(f, position.x) && getF32(f, position.y) &&
                    getF32(f, position.z) && getF32(f, offset.x) && getF32(f, offset.y) && getF32(f, offset.z) &&
                    getF32(f, falloff) && getF32(f, radius) && getBytes(f, baseColour, 3) &&
                    getF32(f, flickerRate) && getF32(f, flickerDepth) && getI32(f, flickerMode) &&
                    getF32(f, flickerTint) && getU32(f, reserved[0]) && getU32(f, reserved[1]) && getU32(f, item);
    nextFlickerTick = 0;
    return ok;
}
