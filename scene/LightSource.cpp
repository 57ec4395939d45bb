/*
 * Computes a coloured light's flicker and pulse, counts its hold on an item row, and writes or
 * reads its save record. The base colour stays fixed while updateFlicker rewrites the shown colour
 * from it, so brightness changes never accumulate. Row references go through one pair of hooks
 * shared by all lights, which should be bound before any row is held, so that takes and drops
 * balance.
 */
#include "scene/LightSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Random.h"
#include "core/SaveFields.h"

namespace {

LightSource::RowCounting rowCounting;

std::uint8_t channel(float v)
{
    // Written as a negated test so that NaN also gives 0; converting NaN or a negative float to a
    // byte is undefined.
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

void LightSource::setRowCounting(const RowCounting& counting)
{
    rowCounting = counting;
}

const LightSource::RowCounting& LightSource::boundRowCounting()
{
    return rowCounting;
}

LightSource::ItemRow& LightSource::ItemRow::operator=(const ItemRow& other)
{
    if (this != &other)
        hold(other.row_);
    return *this;
}

void LightSource::ItemRow::hold(std::uint32_t row)
{
    // The new reference is taken before the old one goes, so holding the same row again never lets
    // its count touch zero in between.
    const std::uint32_t taken = rowCounting.take && row != 0 ? rowCounting.take(row) : row;
    release();
    row_ = taken;
}

void LightSource::ItemRow::release()
{
    // The row is cleared before the drop, so a second release does nothing.
    const std::uint32_t held = row_;
    row_ = 0;
    if (held != 0 && rowCounting.drop)
        rowCounting.drop(held);
}

void LightSource::setColour(int r, int g, int b)
{
    colour[0] = baseColour[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    colour[1] = baseColour[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    colour[2] = baseColour[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

bool LightSource::updateFlicker(bool allowed, std::uint32_t now)
{
    // A repeated tick changes nothing, so several calls in one frame advance the light once.
    if (!allowed || now == lastTick)
        return false;
    lastTick = now;
    if (!(flags & Animated) || flickerRate == 0.0f)
        return false;
    // Mode 0 is a sine pulse between 1 - depth and 1, with the rate in cycles per second: depth
    // 0.4 swings from 0.6 to 1.0.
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
    // The rate is truncated and at least 1, which also avoids dividing by zero: 4.7 waits 250 ms,
    // 0.5 waits 1000 ms.
    nextFlickerTick = now + 1000u / static_cast<std::uint32_t>(std::max(1, static_cast<int>(flickerRate)));
    const float m = 1.0f - flickerDepth;
    const float u = static_cast<float>(random15()) / 32767.0f;
    const float t = m + u * (1.0f - m);
    if (flickerTint <= 0.0f) {
        for (int c = 0; c < 3; ++c)
            colour[c] = channel(static_cast<float>(baseColour[c]) * t);
    } else {
        // With a tint, green and blue fall further than red. For depth 0.4 and tint 0.2, e is 0.4:
        // the lowest draw scales red, green, blue by 0.6, 0.4, 0.2, the highest by 1.0, 1.0, 0.8.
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
    using namespace savefields;
    // The field order is the record format; load must read the same sequence.
    return writeWord(f, flags) && writeBytes(f, colour, 3) && writeFloat(f, position.x) && writeFloat(f, position.y) &&
           writeFloat(f, position.z) && writeFloat(f, offset.x) && writeFloat(f, offset.y) && writeFloat(f, offset.z) &&
           writeFloat(f, falloff) && writeFloat(f, radius) && writeBytes(f, baseColour, 3) && writeFloat(f, flickerRate) &&
           writeFloat(f, flickerDepth) && writeInt(f, flickerMode) && writeFloat(f, flickerTint) && writeWord(f, reserved[0]) &&
           writeWord(f, reserved[1]) && writeWord(f, item);
}

bool LightSource::load(std::FILE* f)
{
    using namespace savefields;
    const bool ok = readWord(f, flags) && readBytes(f, colour, 3) && readFloat(f, position.x) && readFloat(f, position.y) &&
                    readFloat(f, position.z) && readFloat(f, offset.x) && readFloat(f, offset.y) && readFloat(f, offset.z) &&
                    readFloat(f, falloff) && readFloat(f, radius) && readBytes(f, baseColour, 3) &&
                    readFloat(f, flickerRate) && readFloat(f, flickerDepth) && readInt(f, flickerMode) &&
                    readFloat(f, flickerTint) && readWord(f, reserved[0]) && readWord(f, reserved[1]);
    // The row goes through a local so that holdItem counts the reference; a short record leaves
    // the light without an item.
    std::uint32_t row = 0;
    const bool whole = ok && readWord(f, row);
    holdItem(whole ? row : 0);
    nextFlickerTick = 0;
    return whole;
}
