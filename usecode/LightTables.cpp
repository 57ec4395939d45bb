/*
 * Answers two questions about a type from constant tables: how it behaves as a light, and which
 * point light it carries. lightTypeRow falls back to a default row for an unlisted type, while
 * pointLightRow returns false, so a type can have flames without a point light, as 5478 does. Both
 * find their row through listed and keep no state between calls, so the result depends on the
 * arguments alone.
 */
#include "usecode/LightTables.h"

#include <array>

namespace {

constexpr int own = -1;
constexpr std::int32_t never = lights::neverBurnsOut;

struct TypeRow {
    std::array<int, 4> types; // 0 ends a short list
    std::int32_t burnTime;
    // Two own entries give equal lit and dark types, which lightItem and douseItem take as no
    // change of type. In the 1525 row, types 1683 and 1701 also become 1681 when lit and 1525 when
    // doused.
    int litType, unlitType; // own: the row's type itself
    int flameType, flameCount;
    bool effectWithPoof;
    int canFlare, nightLight, useLights, useDouses, playsSounds;
};

// Each type stands in one row only. Keep it so: lightTypeRow uses the last match and pointLightRow
// the first. The first two rows must also keep their places, because lightTypeRow recognises the
// timed lamps by index.
const std::array<TypeRow, 22> typeRows{{
    {{574, 575, 0, 0}, never, 575, 574, -1, 0, false, 0, 0, 1, 1, 1},
    {{863, 864, 0, 0}, never, 864, 863, -1, 0, false, 0, 0, 1, 1, 1},
    {{576, 0, 0, 0}, 240, own, own, 4875, 1, false, 1, 0, 0, 0, 1},
    {{951, 0, 0, 0}, 240, own, own, 4875, 1, false, 1, 0, 0, 0, 1},
    {{861, 0, 0, 0}, never, own, own, 4875, 1, false, 1, 0, 0, 0, 1},
    {{749, 3143, 0, 0}, never, own, own, 3604, 1, true, 1, 0, 0, 0, 1},
    {{750, 2127, 0, 0}, never, own, own, 3790, 1, false, 1, 0, 0, 0, 1},
    {{1525, 1681, 1683, 1701}, never, 1681, 1525, 3757, 1, true, 1, 0, 0, 0, 1},
    {{866, 0, 0, 0}, never, own, own, 4876, 1, false, 0, 0, 1, 1, 1},
    {{868, 2811, 2912, 0}, never, own, own, 4876, 1, false, 1, 0, 0, 0, 1},
    {{5478, 0, 0, 0}, never, 2912, 2912, 4876, 1, false, 1, 0, 0, 0, 1},
    {{2817, 2913, 0, 0}, never, own, own, 4876, 3, false, 1, 0, 0, 0, 1},
    {{3062, 3066, 0, 0}, never, own, own, 4876, 8, false, 1, 0, 0, 0, 1},
    {{3067, 0, 0, 0}, never, own, own, 4876, 12, false, 1, 0, 0, 0, 1},
    {{3128, 0, 0, 0}, never, own, own, 4876, 1, false, 0, 0, 0, 0, 1},
    {{1645, 0, 0, 0}, never, own, own, -1, 0, false, 0, 1, 1, 1, 1},
    {{3638, 3639, 0, 0}, never, 3639, 3638, -1, 0, false, 0, 1, 1, 1, 1},
    {{4688, 4744, 0, 0}, never, 4744, 4688, -1, 0, false, 0, 1, 1, 1, 0},
    {{4509, 4743, 0, 0}, never, 4743, 4509, -1, 0, false, 0, 0, 1, 1, 0},
    {{4510, 4745, 0, 0}, never, 4745, 4510, -1, 0, false, 0, 0, 1, 1, 0},
    {{4711, 0, 0, 0}, never, own, own, -1, 0, false, 0, 0, 1, 1, 0},
    {{4719, 4720, 0, 0}, never, 4720, 4719, -1, 0, false, 0, 0, 1, 1, 0},
}};
// The two root types here never reach a caller: lightTypeRow overwrites them with the item's own
// type, so an unlisted light is not turned into a 576.
const TypeRow otherType{{0, 0, 0, 0}, never, lights::rootType, lights::rootType, 4875, 1, false, 1, 0, 1, 1, 1};

// Colour channels as (base + per-intensity x i), clamped at 255 where the row says so; a radius
// likewise.
struct Channel {
    // For type 576 green is 100 + 140 x i: 170 at 0.5, 240 at 1, and 380 at 2, which the clamp
    // cuts to 255.
    float base, perIntensity;
};
struct LightRow {
    std::array<int, 4> types;
    bool hasOffset;
    Vector3 offset;
    Channel red, green, blue;
    // Rows without the clamp stay within 255 through their numbers: their colours are constant,
    // except red in the first row, which reaches 255 at intensity 1.
    bool clamp;
    Channel radius;
    float falloff;
    float flickerDepth, flickerTint; // depth 0: steady
};

const std::array<LightRow, 21> lightRows{{
    {{574, 575, 863, 864}, false, {}, {180, 75}, {180, 0}, {90, 0}, false, {50, 350}, 0.5f, 0, 0},
    {{576, 0, 0, 0}, true, {0, 0, 40}, {180, 75}, {100, 140}, {38, 52}, true, {50, 350}, 0.0f, 0.4f, 0.15f},
    {{861, 0, 0, 0}, true, {-50, 0, 30}, {180, 75}, {100, 140}, {38, 52}, true, {50, 350}, 0.0f, 0.4f, 0.15f},
    {{951, 0, 0, 0}, true, {0, 0, 60}, {180, 75}, {100, 140}, {38, 52}, true, {50, 350}, 0.0f, 0.4f, 0.15f},
    {{868, 0, 0, 0}, true, {0, 0, 30}, {255, 0}, {190, 0}, {70, 0}, false, {50, 250}, 0.0f, 0.5f, 0},
    {{866, 0, 0, 0}, true, {0, 0, 70}, {255, 0}, {160, 0}, {40, 0}, false, {300, 0}, 0.0f, 0, 0},
    {{1645, 0, 0, 0}, true, {0, 0, 150}, {255, 0}, {180, 0}, {90, 0}, false, {700, 0}, 0.5f, 0, 0},
    {{1525, 1681, 1683, 1701}, true, {0, 0, 100}, {255, 0}, {200, 0}, {90, 0}, false, {50, 600}, 0.2f, 0.3f, 0.1f},
    {{749, 750, 2127, 0}, true, {0, 0, 100}, {255, 0}, {210, 0}, {50, 0}, false, {50, 450}, 0.0f, 0.3f, 0.1f},
    {{3143, 0, 0, 0}, true, {0, 0, 190}, {255, 0}, {210, 0}, {50, 0}, false, {50, 450}, 0.0f, 0.3f, 0.1f},
    {{2811, 0, 0, 0}, true, {0, 0, 200}, {255, 0}, {190, 0}, {70, 0}, false, {50, 250}, 0.0f, 0.5f, 0},
    {{2817, 0, 0, 0}, true, {0, 0, 200}, {255, 0}, {225, 0}, {85, 0}, false, {50, 300}, 0.0f, 0.3f, 0},
    {{2912, 0, 0, 0}, true, {0, 0, 50}, {255, 0}, {190, 0}, {70, 0}, false, {50, 250}, 0.0f, 0.5f, 0},
    {{2913, 0, 0, 0}, true, {0, 0, 50}, {255, 0}, {225, 0}, {85, 0}, false, {50, 300}, 0.0f, 0.3f, 0},
    {{3062, 3066, 3067, 0}, false, {}, {255, 0}, {250, 0}, {140, 0}, false, {800, 0}, 0.5f, 0, 0},
    {{3128, 0, 0, 0}, true, {0, 0, 30}, {200, 0}, {250, 0}, {255, 0}, false, {400, 0}, 1.0f, 0.3f, 0},
    {{3638, 3639, 0, 0}, true, {0, 0, 300}, {255, 0}, {180, 0}, {90, 0}, false, {800, 0}, 0.5f, 0, 0},
    {{4688, 4744, 0, 0}, true, {0, 0, 200}, {210, 0}, {250, 0}, {255, 0}, false, {700, 0}, 0.5f, 0, 0},
    {{4509, 4743, 0, 0}, true, {0, 0, 40}, {255, 0}, {240, 0}, {140, 0}, false, {400, 0}, 0.5f, 0, 0},
    {{4510, 4745, 4711, 0}, true, {0, 0, 120}, {255, 0}, {240, 0}, {140, 0}, false, {400, 0}, 0.5f, 0, 0},
    {{4719, 4720, 0, 0}, true, {0, 0, -15}, {255, 0}, {240, 0}, {140, 0}, false, {400, 0}, 0.5f, 0, 0},
}};

bool listed(const std::array<int, 4>& types, int type)
{
    // 0 is padding, so type 0 matches no row although the short lists contain it.
    for (int t : types)
        if (t != 0 && t == type)
            return true;
    return false;
}

int channel(const Channel& c, float intensity, bool clamp)
{
    float v = c.base + c.perIntensity * intensity;
    if (clamp && v > 255.0f)
        v = 255.0f;
    // The fraction is dropped: 180 + 75 x 0.5 = 217.5 becomes 217.
    return static_cast<int>(v);
}

} // namespace

LightTypeInfo lightTypeRow(int type, std::uint32_t itemFlags, bool poofFlames)
{
    const TypeRow* row = &otherType;
    for (const TypeRow& r : typeRows)
        if (listed(r.types, type))
            row = &r;
    LightTypeInfo info{};
    info.burnTime = row->burnTime;
    // Replaces the table's burn time for 574, 575, 863 and 864: 600 seconds with the flag,
    // otherwise the value that never runs out.
    if (row == &typeRows[0] || row == &typeRows[1])
        info.burnTime = (itemFlags & lights::flagTimedLamp) ? 600 : lights::neverBurnsOut;
    info.litType = row->litType == own ? type : row->litType;
    info.unlitType = row->unlitType == own ? type : row->unlitType;
    if (row == &otherType)
        info.litType = info.unlitType = type;
    info.flameType = row->flameType;
    info.flameCount = row->flameCount;
    info.flameNodes = row->flameType != -1 ? 1 : 0;
    info.flameEffect = row->effectWithPoof && poofFlames ? 1 : 0;
    info.canFlare = row->canFlare;
    info.nightLight = row->nightLight;
    info.useLights = row->useLights;
    info.useDouses = row->useDouses;
    info.playsSounds = row->playsSounds;
    return info;
}

bool pointLightRow(int type, float intensity, const Quaternion& orientation, PointLight& out)
{
    for (const LightRow& row : lightRows) {
        if (!listed(row.types, type))
            continue;
        // Starting from fresh parameters keeps values in a reused out from showing through. When
        // no row matches, out is left untouched.
        out.params = LightSource::Params{};
        out.params.red = channel(row.red, intensity, row.clamp);
        out.params.green = channel(row.green, intensity, row.clamp);
        out.params.blue = channel(row.blue, intensity, row.clamp);
        // Unlike the colours, the radius is neither clamped nor cut to a whole number: type 576
        // gets 50 + 350 x 2 = 750 at intensity 2. attachItemLight may still replace it with the
        // item's own radius.
        out.params.radius = row.radius.base + row.radius.perIntensity * intensity;
        out.params.falloff = row.falloff;
        out.offset = row.offset;
        // This is the one row with a sideways offset, -50 along x, so it has to turn with the
        // item. The other offsets are purely vertical and are used as they stand.
        if (type == 861)
            out.offset = row.offset.rotated(orientation);
        out.flicker = {};
        if (row.flickerDepth > 0.0f) {
            out.params.flags = LightSource::Animated;
            out.flicker.mode = 1;
            out.flicker.rate = 12.0f;
            out.flicker.depth = row.flickerDepth;
            out.flicker.tint = row.flickerTint;
        } else {
            out.params.flags = LightSource::Static;
        }
        // Added after the branch because both arms assign the flags outright and would wipe it.
        out.params.flags |= LightSource::ScaledReach;
        return true;
    }
    return false;
}
