/*
 * Turns an effect number and its parameter words into a started particle effect, by preparing one
 * style and passing the block to the builder for that number. The style is layered: neutral
 * defaults, then a colour and particle types from word 1, then scale, tint and translucency read
 * from the source item. Each layer is reached only if the earlier checks pass, so a builder may
 * see defaults in the later fields. Builders take the block by reference and may change it, but
 * they work on this call's own copy, whose handles are released after they return.
 */
#include "effects/world/WorldEffectFactory.h"

#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/detail/WorldEffectCases.h"

#include <algorithm>
#include <cmath>

using poofitems::live;
using poofitems::shown;

void WorldEffectParameters::setWords(const float* words)
{
    p.fill(NotGiven);
    if (!words)
        return;
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = std::isfinite(words[i]) ? words[i] : NotGiven;
}

void WorldEffectStyle::prepare(const WorldEffectParameters& block)
{
    *this = WorldEffectStyle();
    const float p1 = block[1];
    // Clamping first keeps the conversion to int defined for huge floats. A word not given arrives
    // as -1, so it gives kind -1, which the pulse builders treat differently from an explicit 0.
    kind = std::isfinite(p1) ? static_cast<int>(std::clamp(p1, -1e9f, 1e9f)) : 0;
    if (kind < 1)
        return;
    struct Row {
        std::uint16_t types[3];
        int count;
        PoofRgb colour;
    };
    static constexpr Row rows[] = {{{4319}, 1, {107, 150, 41}},      {{4383}, 1, {181, 255, 255}},
                                   {{4257}, 1, {241, 166, 27}},      {{4269}, 1, {181, 235, 255}},
                                   {{4526, 4527, 4528}, 3, {206, 65, 231}}, {{4961, 4962, 4963}, 3, {255, 25, 0}}};
    if (kind <= 6) {
        const Row& row = rows[kind - 1];
        for (int i = 0; i < row.count; ++i)
            particleTypes[static_cast<std::size_t>(i)] = row.types[i];
        particleTypeCount = row.count;
        styleColour = row.colour;
    }
    PoofWorld& world = PoofWorld::get();
    Item* source = block.source.get();
    // Only the first type is replaced; kinds 5 and 6 keep their second and third types and their
    // count of 3.
    if (block[4] > 0.0f && live(block.source)) {
        particleTypes[0] = source->type();
        itemScale = world.getScale(source);
    }
    styleColourThird = {static_cast<std::uint8_t>(styleColour.r / 3), static_cast<std::uint8_t>(styleColour.g / 3),
                        static_cast<std::uint8_t>(styleColour.b / 3)};
    if (!shown(block.source))
        return;
    const Vector3 factors = world.colourFactors(source).value_or(Vector3(1, 1, 1));
    if (factors.x * factors.y * factors.z != 1.0f) {
        itemTint = factors;
        pulseTint = Vector3(1, 1, 1);
    } else {
        itemTint = Vector3(1, 1, 1);
        // Integer division leaves 1 for the strongest channel and 0 for weaker ones: (107, 150,
        // 41) gives (0, 5, 0), and (181, 255, 255) gives (0, 5, 5).
        const int m = std::max({styleColour.r, styleColour.g, styleColour.b});
        // A black style colour has no strongest channel: no pulse.
        pulseTint = m == 0 ? Vector3(1, 1, 1)
                           : Vector3(5.0f * (styleColour.r / m), 5.0f * (styleColour.g / m), 5.0f * (styleColour.b / m));
    }
    // The off value is the far end of a pulse: an item at 100 swings between 100 and 0, one at 5
    // or less between 0 and 255.
    const std::int32_t translucency = world.getProperty(source, 32);
    if (translucency > 5) {
        itemTranslucency = static_cast<std::uint8_t>(translucency & 0xFF);
        itemTranslucencyOff = 0;
    } else {
        itemTranslucency = 0;
        itemTranslucencyOff = 255;
    }
}

void WorldEffectStyle::applyFrames(PoofParticleDesc& p) const
{
    p.randomFrame = 1;
    p.frameCount = particleTypeCount;
    for (std::size_t i = 0; i < particleTypes.size(); ++i)
        p.frameTypes[i] = particleTypes[i];
}

PoofEmitter* createWorldEffect(int effect, int variant, WorldEffectParameters block)
{
    using namespace worldeffects;
    WorldEffectStyle style;
    style.prepare(block);
    PoofEmitter* result = nullptr;
    switch (effect) {
    case 1: result = ripples(block); break;
    case 2: result = bubbles(block); break;
    case 3: result = lightning(block, false); break;
    case 5: result = glints(block); break;
    case 6: result = fire(block); break;
    case 7: result = spreadFlames(block); break;
    case 8: result = smokeColumn(block); break;
    case 9: result = rockets(block, style); break;
    case 10: result = fireBurst(block); break;
    case 11: result = styledMissile(block, style); break;
    case 13: result = lightning(block, true); break;
    case 14: result = flash(block, style); break;
    case 15: result = puff(block, style); break;
    case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        result = aura(effect, block, style);
        break;
    case 30: result = pieces(block, style); break;
    case 31: result = headSwirl(block, style); break;
    case 6001: result = overlayFlash(block); break;
    case 4: case 12: case 16: case 18: case 19: case 20: case 41: case 42: case 43: case 44: case 45: case 46:
    case 47:
        result = pulsesAndHandOffs(effect, block, style);
        break;
    default:
        if (effect >= 1001 && effect <= 1010)
            result = creature(effect, variant, block, style);
        break;
    }
    // A null result does not prove that nothing started: the light pulses and the quake start
    // their effect and still answer null.
    block.source.release();
    block.target.release();
    return result;
}
