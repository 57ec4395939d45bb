// Ritual effects 41 (Spirit Speak), 42 (Reunite), 43 (Summon Pyros) and 44 (Barrier of Life), also
// asked for as 141 to 144, with the virtue table the rituals share.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"
#include "world/ItemSearch.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace spelleffects {

// Maps a raw effect parameter to its row. Values outside 1 to 8 fall back to row 0, so callers may
// pass b.p[0] unchecked: virtueRow(9) and virtueRow(-1) both give row 0. The reference stays valid
// for the whole run because the table is static.
const VirtueRow& virtueRow(int v)
{
    // Rows are filled by position and found by index, so their order must match both the virtue
    // numbers and ShrineTypes, and the order of values must match the fields of VirtueRow. Row 0
    // is the fallback.
    static const VirtueRow rows[9] = {
        {{1, 1, 1}, 4222, 4222, 4222, 4222, 4222, {4222, 4222}, {4222, 4222, 4222}, {4222, 4222, 4222}, 0},
        {{233, 27, 27}, 5025, 5015, 4912, 4906, 2947, {5014, 4991}, {4994, 4984, 4985}, {4995, 4982, 4983}, 0},
        {{247, 138, 0}, 5026, 5016, 4913, 4905, 2945, {5035, 4990}, {5050, 5051, 5052}, {5047, 5048, 5049}, 0},
        {{255, 223, 57}, 5027, 5017, 4914, 4908, 2940, {5034, 4993}, {5056, 5057, 5058}, {5053, 5054, 5055}, 0},
        {{90, 154, 99}, 5028, 5018, 4915, 4911, 2944, {5036, 4988}, {5062, 5063, 5064}, {5059, 5060, 5061}, 0},
        {{49, 105, 156}, 5030, 5020, 4917, 4909, 2941, {5038, 4986}, {5074, 5075, 5076}, {5071, 5072, 5073}, 0},
        {{148, 89, 222}, 5031, 5021, 4920, 4907, 2942, {5039, 4992}, {5080, 5081, 5082}, {5077, 5078, 5079}, 0},
        {{255, 255, 255}, 5031, 5023, 5045, 5101, 2946, {5042, 5046}, {5092, 5093, 5094}, {5089, 5090, 5091}, 0},
        {{255, 255, 255}, 5031, 5024, 5043, 5102, 2943, {5041, 5044}, {5098, 5099, 5100}, {5095, 5096, 5097}, 1},
    };
    return rows[v >= 1 && v <= 8 ? v : 0];
}

namespace spelleffectritualsii {

// Both barrierBeams and altarFlame search for this type and return null when no such item is near
// the source.
constexpr std::uint16_t AltarType = 5408;
// Indexed by the same number as virtueRow. Entry 0 is padding, since the loop in barrierBeams
// starts at 1.
constexpr std::uint16_t ShrineTypes[9] = {0, 5288, 5468, 4956, 5508, 4938, 5472, 5291, 5496};

void threeFrames(PoofParticleDesc& p, std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    // The count has to match the number of frameTypes entries filled below.
    p.frameCount = 3;
    p.frameTypes[0] = a;
    p.frameTypes[1] = b;
    p.frameTypes[2] = c;
    p.randomFrame = 1;
}

// Builds a new descriptor on each call, so a caller can change its copy without touching other
// sparkles. barrierBeams relies on this to widen the scale jitter.
PoofParticleDesc* sparkleOf(std::uint16_t type, float scale)
{
    PoofParticleDesc* p = particle();
    p->lifetime = 7;
    p->lifetimeJitter = 2;
    p->setScale(scale);
    p->scaleJitter = 0.3f;
    p->boxExtent = Vector3(15, 15, 15);
    p->speedJitter = 1.0f;
    p->setType(type);
    return p;
}

// The position of the first item of the type within the square of the half-side around the
// point on the current map, or none.
std::optional<Vector3> findNear(std::uint16_t type, const Vector3& around, int halfSide, float* height = nullptr)
{
    ItemSearch search;
    Item* found = search.startForType(WorldPoint(around), halfSide, type, 0);
    // No match leaves *height unwritten, so a caller that passes the pointer must initialise it
    // first, as barrierBeams does with 0.
    if (!Item::isLive(found))
        return std::nullopt;
    ItemHandle held(found);
    const Vector3 at = Vector3::fromPosition(PoofWorld::get().itemPosition(found));
    // For a found item the height is reset to 0 and replaced only when the item is shown and the
    // world knows a height for its model. A 0 therefore means unknown, and a beam then starts at
    // the item's own position.
    if (height) {
        *height = 0.0f;
        if (shown(held))
            if (auto h = PoofWorld::get().modelHeight(found))
                *height = *h;
    }
    return at;
}

// Variant 7 fades the spirit out behind fog in one stage. Variant 3 first gathers the mist for 100
// ticks, with the longer spirit stage hung on it through spiritNode. Both share the motes, the
// mist builder and the violet light.
PoofEmitter* spiritSpeak(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    // ritualII passes the variant on unchecked, so unknown ones are turned away here, before
    // anything is built.
    if (variant != 3 && variant != 7)
        return nullptr;
    // This local hides the imported poofitems::shown for the rest of the method, so the item test
    // cannot be called by its short name here.
    const auto shown = shownSize(b.source, 5000.0f, 50.0f);
    const float r = shown.first;
    const float h = shown.second;
    // A ramp on a particle goes with the matching force on its node: translucency ramps with fade,
    // light ramps with lightRamp, colour ramps with tint. Add or remove the two together.
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    const PoofRgb dark{0, 0, 0};
    const PoofRgb violet{99, 32, 132};

    PoofParticleDesc* mote = particle();
    mote->lifetime = 10;
    mote->lifetimeJitter = 2;
    mote->relativeToParent = 0;
    mote->origin = b.sourcePoint;
    mote->setScale(3);
    mote->scaleJitter = 0.3f;
    mote->startShape = 3;
    mote->radiusMin = 20;
    mote->radiusMax = 25;
    mote->velocity = Vector3(0, 0, 10);
    threeFrames(*mote, 4526, 4527, 4528);
    PoofEmitterDesc* moteNode = node(mote);

    // Centres the mist at half the height of the source and scales it with that height: h = 128
    // puts it 64 up at scale 2. It starts at transparency 255, which matches the first key of the
    // ramps added by the callers, so it does not pop into view.
    auto mist = [&](int lifetime) {
        PoofParticleDesc* p = particle(b.source);
        p->essential = 1;
        p->lifetime = lifetime;
        p->origin = b.sourcePoint + Vector3(0, 0, h / 2.0f);
        p->setScale(h / 64.0f);
        p->setType(5480);
        p->transparency = 255;
        return p;
    };
    // The light starts black, peaks in violet at tick 33 and is black again at 100. In variant 7
    // that spans the spirit's 100 ticks; in variant 3 the spirit is given 200, so the second half
    // stays dark.
    auto spiritLight = [&](PoofParticleDesc& p) {
        setLight(p, 0, 0, 0, 600);
        p.lightColorRamp.add(0, dark);
        p.lightColorRamp.add(33, violet);
        p.lightColorRamp.add(100, dark);
    };

    // The two ramps run side by side: the fog thickens from 255 to 1 over the same 100 ticks in
    // which the spirit goes from 128 to 255, then the fog thins out again until 200.
    if (variant == 7) {
        PoofParticleDesc* spirit = stillDriver(b.source, 100, Vector3());
        setSound(*spirit, "Spell 1A Ethereal Sight", "Spell Strike 1");
        spiritLight(*spirit);
        spirit->transparency = 128;
        // Starts at 128, the value at which the spirit ramp of variant 3 ends, so the two variants
        // join up.
        spirit->itemTranslucencyRamp.add(0, 128);
        spirit->itemTranslucencyRamp.add(100, 255);
        PoofParticleDesc* fading = mist(200);
        fading->itemTranslucencyRamp.add(0, 255);
        fading->itemTranslucencyRamp.add(100, 1);
        fading->itemTranslucencyRamp.add(200, 255);
        unattachedSound(*fading, "Spell 3W Fog", "Spell Fizzle 1");
        return keep(c, Poof::startEffect(node(
                           fading, node(spirit, nullptr, moteNode, nullptr, {}, Forces{fade, lightRamp}), nullptr,
                           nullptr, {}, Forces{fade})));
    }

    // Created after the variant 7 return because that branch adds no colour ramp.
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofParticleDesc* inner = particle();
    inner->scale = Vector3(0.35f, 0.35f, 0.55f);
    inner->orientationFollowsParent = 1;
    inner->transparency = 255;
    // Fades in over 10 ticks, holds until 90 and fades out by 100, the lifetime of outer. Naming
    // std::pair on the first entry gives the list its element type; without it the other braces
    // could not be deduced.
    for (auto [tick, value] : {std::pair{0, 255}, {10, 1}, {90, 1}, {100, 255}})
        inner->itemTranslucencyRamp.add(tick, static_cast<std::uint8_t>(value));
    inner->setType(4556);
    PoofParticleDesc* outer = particle();
    outer->lifetime = 100;
    outer->relativeToParent = 0;
    outer->origin = b.sourcePoint;
    outer->setScale(0.03f * r);
    // The climb scales with the height of the source: h = 100 gives 0.9 a tick, or 90 over the 100
    // ticks, which is nine tenths of the height.
    outer->velocity = Vector3(0, 0, 0.009f * h);
    outer->rotates = 1;
    outer->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.0016f * h);
    outer->transparency = 255;
    // Copies the ramp as it stands, so inner must have all its keys before this line.
    outer->itemTranslucencyRamp = inner->itemTranslucencyRamp;
    outer->setType(4556);
    PoofEmitterDesc* outerNode = node(outer, nullptr, nullptr, nullptr, {}, Forces{fade}, {}, {},
                                      Attached{node(inner, nullptr, nullptr, nullptr, {}, Forces{fade})});
    // Runs opposite to the gathering mist: that one ends at 1 and this one starts at 1 and thins
    // to 255. The shared scale and type make the two look like one cloud, so change them together
    // with mist.
    PoofParticleDesc* rising = particle(b.source);
    rising->essential = 1;
    rising->lifetime = 100;
    rising->origin = Vector3(0, 0, h / 2.0f);
    rising->setScale(h / 64.0f);
    rising->setType(5480);
    rising->itemTranslucencyRamp.add(0, 1);
    rising->itemTranslucencyRamp.add(100, 255);
    PoofParticleDesc* sound = carrier(b.source, 200, b.sourcePoint);
    sound->essential = 1;
    setSound(*sound, "Spell 1A Ethereal Sight", "Spell Strike 1");
    PoofParticleDesc* spirit = stillDriver(b.source, 200, Vector3());
    spiritLight(*spirit);
    spirit->transparency = 255;
    spirit->itemTranslucencyRamp.add(0, 255);
    spirit->itemTranslucencyRamp.add(100, 128);
    // Equal values at 0 and 66 hold the violet tint before it moves to an even 5, 5, 5 at tick
    // 100.
    spirit->itemColorRamp.add(0, Vector3(3.75f, 1.21f, 5));
    spirit->itemColorRamp.add(66, Vector3(3.75f, 1.21f, 5));
    spirit->itemColorRamp.add(100, Vector3(5, 5, 5));
    PoofEmitterDesc* spiritNode =
        node(spirit, node(sound, node(rising, outerNode, nullptr, nullptr, {}, Forces{fade})), moteNode, nullptr, {},
             Forces{tint, fade, lightRamp});
    // The root of variant 3. Its lifetime of 100 equals the last ramp key, so the mist is at its
    // thickest when it ends.
    PoofParticleDesc* gathering = mist(100);
    gathering->itemTranslucencyRamp.add(0, 255);
    gathering->itemTranslucencyRamp.add(100, 1);
    unattachedSound(*gathering, "Spell 3W Fog", "Spell Pitch 1");
    return keep(c, Poof::startEffect(node(gathering, nullptr, nullptr, spiritNode, {}, Forces{fade})));
}

// Drives colour and light from one flare at the source, with a short flash, a fading glow and a
// friction-slowed spray nested beneath it.
PoofEmitter* reuniteFlare(SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 at = liftedBy(b.sourcePoint, b.source, 0.5f);
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    // Given to the spray's node alone, so the burst at speed 15 slows down while the glow and the
    // flash are unaffected.
    PoofForceRef* friction = use(force(Friction, 0.3f));
    PoofParticleDesc* spray = particle();
    spray->lifetime = 10;
    spray->lifetimeJitter = 5;
    spray->setScale(4);
    spray->scaleJitter = 0.3f;
    spray->startShape = 2;
    spray->radiusMin = 0;
    spray->radiusMax = 15;
    spray->speed = 15;
    spray->setType(5023);
    PoofParticleDesc* glow = particle();
    glow->essential = 1;
    glow->lifetime = 60;
    glow->setScale(3);
    glow->itemTranslucencyRamp.add(0, 1);
    glow->itemTranslucencyRamp.add(60, 255);
    glow->setType(5101);
    unattachedSound(*glow, "Spell Thunder Near", "Spell FX 1");
    PoofParticleDesc* flash = particle();
    flash->lifetime = 3;
    flash->setScale(2);
    flash->setType(5029);
    setLight(*flash, 255, 255, 255, 800);
    flash->lightFlag4 = 1;
    PoofParticleDesc* flare = stillDriver(b.source, 60, at);
    // The colour and light ramps share the keys 0, 10 and 60, so both peak together. Ending on 1,
    // 1, 1 at the last tick brings the tint back to where it began.
    flare->itemColorRamp.add(0, Vector3(1, 1, 1));
    flare->itemColorRamp.add(10, Vector3(5, 5, 5));
    flare->itemColorRamp.add(60, Vector3(1, 1, 1));
    setLight(*flare, 0, 0, 0, 800);
    flare->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    flare->lightColorRamp.add(10, PoofRgb{255, 255, 255});
    flare->lightColorRamp.add(60, PoofRgb{0, 0, 0});
    PoofEmitterDesc* glowNode = node(glow, node(spray, nullptr, nullptr, nullptr, {}, Forces{friction}), nullptr,
                                     nullptr, {}, Forces{fade});
    return keep(c, Poof::startEffect(node(flare, node(flash, glowNode), nullptr, nullptr, {}, Forces{tint, lightRamp})));
}

// Sends a spark from source to target, with a coloured flare at each end. The colour comes from
// b.p[0].
PoofEmitter* reuniteSpark(SpellEffectParameters& b, SpellEffectContext& c)
{
    // This effect accepts only 1, 3 and 5. Other values, even valid rows such as 2, take the item
    // types of row 0 and a black light.
    const bool known = b.p[0] == 1 || b.p[0] == 3 || b.p[0] == 5;
    const VirtueRow& row = virtueRow(known ? b.p[0] : 0);
    // Black must replace the colour of row 0 here: its 1, 1, 1 would make the strongest channel 1
    // and give a tint of 5, 5, 5 instead of none.
    const PoofRgb colour = known ? row.colour : PoofRgb{0, 0, 0};
    // Each channel over the strongest in whole numbers, times 5; a row it does not know has no
    // strongest channel and gives no tint.
    const int strongest = std::max({colour.r, colour.g, colour.b});
    // Whole-number division leaves 1 for the strongest channel and 0 for weaker ones. Row 1 with
    // 233, 27, 27 gives 5, 0, 0, and row 5 with 49, 105, 156 gives 0, 0, 5. The zero test also
    // keeps the division from failing on black.
    const Vector3 tint = strongest == 0 ? Vector3(1, 1, 1)
                                        : Vector3(static_cast<float>(5 * (colour.r / strongest)),
                                                  static_cast<float>(5 * (colour.g / strongest)),
                                                  static_cast<float>(5 * (colour.b / strongest)));
    const Vector3 to = liftedBy(b.targetPoint, b.target, 0.5f);
    const Vector3 from = liftedBy(b.sourcePoint, b.source, 0.5f);
    const Vector3 d = to - from;
    const float length = d.length();
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    PoofParticleDesc* targetFlare = stillDriver(b.target, 60, to);
    targetFlare->itemColorRamp.add(0, Vector3(1, 1, 1));
    targetFlare->itemColorRamp.add(10, tint);
    targetFlare->itemColorRamp.add(60, Vector3(1, 1, 1));
    setLight(*targetFlare, 0, 0, 0, 800);
    targetFlare->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    targetFlare->lightColorRamp.add(10, colour);
    targetFlare->lightColorRamp.add(60, PoofRgb{0, 0, 0});
    // Half as long as the target flare and without a light ramp, which is why its node gets
    // tintRamp alone.
    PoofParticleDesc* sourceFlare = stillDriver(b.source, 30, from);
    sourceFlare->itemColorRamp.add(0, Vector3(1, 1, 1));
    sourceFlare->itemColorRamp.add(10, tint);
    sourceFlare->itemColorRamp.add(30, Vector3(1, 1, 1));
    PoofParticleDesc* launch = particle();
    launch->lifetime = 3;
    launch->setScale(3);
    launch->setType(row.flash);
    setLight(*launch, colour.r, colour.g, colour.b, 500);
    launch->lightFlag4 = 1;
    PoofParticleDesc* spark = particle();
    spark->essential = 1;
    // Flight time at the speed of 20 set below. A distance of 500 gives 25 ticks, and 25 times 20
    // covers it exactly. Change the 0.05 and the 20 together, or the spark stops short of the
    // target or overshoots it.
    spark->lifetime = trunc(0.05f * length);
    spark->origin = from;
    // With source and target at the same point the length is 0, and the guard avoids dividing by
    // it.
    spark->velocity = length > 0.0f ? d * (20.0f / length) : Vector3();
    spark->trailBurst = 10;
    spark->trailInterpolate = 1;
    spark->setType(row.relic);
    setLight(*spark, colour.r, colour.g, colour.b, 500);
    unattachedSound(*spark, "Spell 3T Skygate", "Spell Pitch 1");
    return keep(c, Poof::startEffect(node(
                       spark, node(launch, node(sourceFlare, nullptr, nullptr, nullptr, {}, Forces{tintRamp})),
                       node(sparkleOf(row.spark, 4.0f)),
                       node(targetFlare, nullptr, nullptr, nullptr, {}, Forces{tintRamp, lightRamp}))));
}

// Leaves the summoning itself to the world effect. The marker carries no visible setup here and
// gives the caller an emitter to hold, even when the source is gone and no world effect is made.
PoofEmitter* summonPyros(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofEmitter* marker = keep(c, Poof::startEffect(node(carrier(b.source, 20, b.sourcePoint))));
    // The pointer is fetched first but used only once live() has accepted the handle.
    if (Item* source = b.source.get(); live(b.source)) {
        const float words[12] = {0, 40.0f, 0, 0, -1.0f, 30.0f, 0, -1, -1, -1, -1, -1};
        createWorldEffectAtItem(6, 0, source, words);
    }
    return marker;
}

// Starts two separate effects: a brief flash with camera shock, and the lasting relic with its
// symbol and sparks. The relic's emitter is the one kept and returned, because it lives on after
// the flash.
PoofEmitter* relicSetDown(SpellEffectParameters& b, SpellEffectContext& c)
{
    const VirtueRow& row = virtueRow(b.p[0]);
    const Vector3 at = b.targetPoint + Vector3(0, 0, 16);
    PoofParticleDesc* spark = particle();
    spark->lifetime = 12;
    spark->lifetimeJitter = 3;
    spark->setScale(7);
    spark->scaleJitter = 0.2f;
    spark->startShape = 2;
    spark->radiusMax = 100;
    spark->speed = 10;
    spark->speedJitter = 5;
    spark->setType(row.spark);
    PoofParticleDesc* symbol = particle(b.source);
    symbol->birthCount = 40;
    // Repeats the range test of virtueRow because the symbol has its own fallback, 1183, rather
    // than the value in row 0.
    symbol->setType(b.p[0] >= 1 && b.p[0] <= 8 ? row.symbol : 1183);
    symbol->keepItem = 1;
    symbol->clearsCreateFlag = 1;
    PoofParticleDesc* relic = particle(b.source);
    // Has no end of its own, so the kept emitter is the handle by which the relic can be reached
    // later.
    relic->lifetime = Forever;
    relic->origin = at;
    relic->keepItem = 1;
    relic->clearsCreateFlag = 1;
    relic->setScale(2);
    relic->setType(row.relic);
    PoofParticleDesc* flash = particle();
    flash->lifetime = 2;
    flash->origin = at;
    flash->setScale(2);
    flash->setType(row.flash);
    setLight(*flash, row.colour.r, row.colour.g, row.colour.b, 1000);
    flash->lightFlag4 = 1;
    flash->lightFlag2 = row.lightFlag2;
    flash->shockAmplitude1 = 0.0f;
    flash->shockAmplitude2 = 1.0f;
    flash->shockSteps = 50;
    unattachedSound(*flash, "Spell 7T Barrier of Life", "Spell Pitch 1");
    // CameraShock goes into the fifth argument of node, whereas the ramps, friction and attraction
    // in the other effects go into the sixth. The two force lists are not interchangeable.
    Poof::startEffect(node(flash, nullptr, nullptr, nullptr, Forces{use(force(CameraShock))}));
    return keep(c, Poof::startEffect(node(relic, nullptr, nullptr, nullptr, {}, {}, {}, {},
                                          Attached{node(symbol, node(spark))})));
}

// Only describes the barrier and starts nothing. barrierBeams hangs the result on its first beam.
// A 15-tick growth stage comes first, with the lasting barrier nested in it.
PoofEmitterDesc* barrierRising(SpellEffectParameters& b, const Vector3& centre, PoofForceRef* grow)
{
    const PoofRgb colour = virtueRow(1).colour;
    // A null category leaves the flash silent. The growth stage uses that, while the barrier stage
    // passes a category and gets the sound.
    auto whiteFlash = [](const char* category) {
        PoofParticleDesc* p = particle();
        p->lifetime = 3;
        p->setScale(3);
        p->setType(5029);
        setLight(*p, 255, 255, 255, 1000);
        p->lightFlag4 = 1;
        if (category)
            unattachedSound(*p, "Spell 7T Barrier of Life", category);
        return node(p);
    };
    // Makes a new node per call, since both stages attach a shell of their own. Following the
    // parent's scale makes the shell swell along with the growth stage.
    auto shell = [] {
        PoofParticleDesc* p = particle();
        p->lifetime = Forever;
        p->scaleFollowsParent = 1;
        p->setType(3746);
        return node(p);
    };
    PoofParticleDesc* barrier = particle(b.source);
    barrier->lifetime = Forever;
    barrier->setType(5046);
    setLight(*barrier, colour.r, colour.g, colour.b, 500);
    setSound(*barrier, "Spell 7T Barrier of Life", "Spell FX 1");
    barrier->soundKeyed = 1;
    PoofEmitterDesc* barrierNode =
        node(barrier, nullptr, nullptr, whiteFlash("Spell Fizzle 1"), {}, {}, {}, {}, Attached{shell()});
    PoofParticleDesc* growth = particle(b.source);
    growth->lifetime = 15;
    growth->relativeToParent = 0;
    growth->origin = centre;
    growth->setType(5046);
    setLight(*growth, colour.r, colour.g, colour.b, 500);
    // Matches the first key of the ramp, so the barrier does not show at full size before the ramp
    // takes hold. The last key falls on tick 15, the end of the lifetime, at the full size the
    // lasting barrier then has.
    growth->setScale(0.1f);
    growth->itemScaleRamp.add(0, Vector3(0.1f, 0.1f, 0.1f));
    growth->itemScaleRamp.add(15, Vector3(1, 1, 1));
    setSound(*growth, "Spell 7T Barrier of Life", "Spell FX 1");
    growth->soundKeyed = 1;
    return node(growth, whiteFlash(nullptr), nullptr, barrierNode, {}, Forces{grow}, {}, {}, Attached{shell()});
}

// Sends eight beams, one per virtue, from the shrines to a point above the altar. It needs a live
// source to search from and an altar within 2000 of it; otherwise nothing is started.
PoofEmitter* barrierBeams(SpellEffectParameters& b, SpellEffectContext& c)
{
    if (!live(b.source))
        return nullptr;
    const Vector3 sourceAt = Vector3::fromPosition(PoofWorld::get().itemPosition(b.source.get()));
    const std::optional<Vector3> altar = findNear(AltarType, sourceAt, 2000);
    if (!altar)
        return nullptr;
    // The common goal: the shrine search, the beam directions, the attraction and the barrier all
    // use this raised point, not the altar's own position.
    const Vector3 centre = *altar + Vector3(0, 0, 100);
    PoofEmitter* last = nullptr;
    for (int v = 1; v <= 8; ++v) {
        const VirtueRow& row = virtueRow(v);
        float height = 0.0f;
        const std::optional<Vector3> shrine = findNear(ShrineTypes[v], centre, 1400, &height);
        // A missing shrine does not drop its beam; the beam leaves from the source point instead.
        // For a found one the start is half the model height up.
        const Vector3 start = shrine ? *shrine + Vector3(0, 0, height * 0.5f) : b.sourcePoint;
        const Vector3 d = centre - start;
        const float length = d.length();
        PoofForceRef* grow = use(force(ItemScaleRamp));
        PoofForceRef* attract = use(attractAt(centre, 900, 10, 2.0f, 40));
        PoofParticleDesc* launch = particle();
        launch->lifetime = 3;
        launch->setScale(3);
        launch->setType(row.flash);
        setLight(*launch, row.colour.r, row.colour.g, row.colour.b, 500);
        launch->lightFlag4 = 1;
        PoofParticleDesc* beam = particle();
        beam->essential = 1;
        // Time for the straight path at speed 40, plus a tenth for the curve. A length of 1000
        // gives 25 ticks, 27.5 with the extra, and 27 after truncation. The 0.025 belongs to the
        // 40 below, so change both together.
        beam->lifetime = trunc(length * 0.025f * 1.1f);
        beam->origin = start;
        // Turned 18 degrees off the straight line; the pull bends it back in.
        if (length > 0.0f) {
            // The turn is about the vertical axis, so z and the overall speed stay the same. A
            // straight velocity of 40, 0, 0 becomes about 38.0, 12.4, 0. The length test above
            // prevents a division by zero when a beam would start at the centre.
            const Vector3 straight = d * (40.0f / length);
            const float cs = std::cos(0.314159f), sn = std::sin(0.314159f);
            beam->velocity = Vector3(straight.x * cs - straight.y * sn, straight.x * sn + straight.y * cs, straight.z);
        }
        beam->trailBurst = 10;
        beam->trailInterpolate = 1;
        beam->setType(row.relic);
        setLight(*beam, row.colour.r, row.colour.g, row.colour.b, 500);
        PoofEmitterDesc* sparkle = node(sparkleOf(row.spark, 3.0f));
        // Reaches the particle through its node to replace the 0.3 set by sparkleOf. This has to
        // happen before startEffect is called below.
        sparkle->particle->scaleJitter = 0.5f;
        // Just the first beam carries the barrier; hanging it on each one would raise eight in the
        // same place.
        last = Poof::startEffect(node(beam, node(launch), sparkle, v == 1 ? barrierRising(b, centre, grow) : nullptr,
                                      {}, Forces{attract}));
        // Each beam gets its own one-tick sound carrier at the source, started separately and not
        // kept.
        PoofParticleDesc* sound = carrier(b.source, 1, b.sourcePoint);
        unattachedSound(*sound, "Spell 7T Barrier of Life", "Spell Windup 1");
        Poof::startEffect(node(sound));
    }
    // After the loop this is the emitter of the eighth beam. The barrier belongs to the first, so
    // the returned emitter does not lead to it.
    return keep(c, last);
}

// Finds the altar as barrierBeams does, then starts a flame there with a widening wave nested
// beneath it.
PoofEmitter* altarFlame(SpellEffectParameters& b, SpellEffectContext& c)
{
    if (!live(b.source))
        return nullptr;
    const std::optional<Vector3> altar =
        findNear(AltarType, Vector3::fromPosition(PoofWorld::get().itemPosition(b.source.get())), 2000);
    if (!altar)
        return nullptr;
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofParticleDesc* wave = particle();
    wave->lifetime = 36;
    wave->origin = Vector3(0, 0, 100);
    wave->scale = Vector3(1, 1, 0.1f);
    wave->velocity = Vector3(0, 0, 1.5f);
    wave->transparency = 255;
    wave->setType(5717);
    // Springs to full height by tick 3, then spreads to 15 times its width by tick 20. The first
    // key repeats the starting scale set above.
    wave->itemScaleRamp.add(0, Vector3(1, 1, 0.1f));
    wave->itemScaleRamp.add(3, Vector3(1, 1, 1));
    wave->itemScaleRamp.add(20, Vector3(15, 15, 2));
    // Back at 255 by tick 20, so the wave has faded out for the last 16 of its 36 ticks, although
    // its light is set without a ramp.
    for (auto [tick, value] : {std::pair{0, 255}, {2, 1}, {15, 1}, {20, 255}})
        wave->itemTranslucencyRamp.add(tick, static_cast<std::uint8_t>(value));
    setLight(*wave, 255, 255, 255, 600);
    PoofParticleDesc* flame = particle();
    flame->lifetime = 20;
    flame->origin = *altar;
    flame->slides = 1;
    flame->slideFlag = 1;
    flame->keepItem = 1;
    flame->registersFootprint = 1;
    flame->clearsCreateFlag = 1;
    flame->setType(5529);
    flame->transparency = 255;
    // Held at 255 until tick 15, then brought to 0 by tick 20, just as the wave fades out, so the
    // flame appears from behind it. Unlike the other fades that end an effect, this one finishes
    // at 0.
    flame->itemTranslucencyRamp.add(0, 255);
    flame->itemTranslucencyRamp.add(15, 255);
    flame->itemTranslucencyRamp.add(20, 0);
    unattachedSound(*flame, "Spell 6F Ring of Fire", "Spell Pitch 1");
    return keep(c, Poof::startEffect(node(flame, node(wave, nullptr, nullptr, nullptr, {}, Forces{grow, fade}),
                                          nullptr, nullptr, {}, Forces{fade})));
}

// Pairs a 3-tick flash above the source with a 60-tick tint on it. The tint starts at its
// strongest, without the rise used in the reunite flares, and settles to 1, 1, 1.
PoofEmitter* casterGlow(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofParticleDesc* glow = stillDriver(b.source, 60, Vector3());
    glow->itemColorRamp.add(0, Vector3(5, 2, 5));
    glow->itemColorRamp.add(60, Vector3(1, 1, 1));
    PoofParticleDesc* flash = particle();
    flash->lifetime = 3;
    flash->origin = liftedBy(b.sourcePoint, b.source, 1.0f);
    flash->setScale(2);
    setLight(*flash, 255, 100, 255, 1000);
    flash->lightFlag4 = 1;
    flash->setType(5032);
    return keep(c, Poof::startEffect(
                       node(flash, node(glow, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemColorRamp))}))));
}

} // namespace spelleffectritualsii

// Picks the builder for an effect and variant, and returns null for pairs it does not know. The
// switch handles 41 to 44 alone, so a number such as 141 must be brought down to 41 before the
// call.
PoofEmitter* ritualII(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (effect) {
    case 41: return spelleffectritualsii::spiritSpeak(variant, b, c);
    case 42:
        if (variant == 3)
            return spelleffectritualsii::reuniteSpark(b, c);
        return variant == 5 ? spelleffectritualsii::reuniteFlare(b, c) : nullptr;
    // The variant is ignored here, so any value starts the same summoning.
    case 43: return spelleffectritualsii::summonPyros(b, c);
    case 44:
        switch (variant) {
        case 2: return spelleffectritualsii::barrierBeams(b, c);
        case 3: return spelleffectritualsii::relicSetDown(b, c);
        case 5: return spelleffectritualsii::altarFlame(b, c);
        case 6: return spelleffectritualsii::casterGlow(b, c);
        default: return nullptr;
        }
    default: return nullptr;
    }
}

} // namespace spelleffects
