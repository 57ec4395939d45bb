// World effects 9 (rockets), 11 (styled missile), 14 (flash), 15 (puff) and 30 (burst of pieces).
#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

using namespace effectbuild;
using poofitems::shown;

namespace worldeffects {

// The tree is built from the leaves up, because node takes child nodes that already exist: the
// shower goes under the flash, the flash and the sparks under the rocket, and the rocket under an
// endless launcher at the target point. The launcher is the one handed to startEffect, so its
// emitter is the result.
PoofEmitter* rockets(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    PoofForceRef* fall = use(force(Gravity, 1.0f));
    PoofForceRef* drag = use(force(Friction, 0.05f));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    PoofParticleDesc* shower = particle();
    shower->lifetime = 20;
    shower->lifetimeJitter = 10;
    shower->startShape = 2;
    shower->radiusMax = 7.0f;
    shower->speed = 20;
    shower->speedJitter = 4;
    shower->scale = s.itemScale;
    shower->scaleJitter = 0.6f;
    s.applyFrames(*shower);
    PoofEmitterDesc* showerNode = node(shower, nullptr, nullptr, nullptr, {}, Forces{fall, drag});

    PoofParticleDesc* flashSpec = particle();
    flashSpec->lifetime = 20;
    flashSpec->birthCount = 30;
    flashSpec->setType(Carrier);
    flashSpec->hasLight = 1;
    flashSpec->lightColour = s.styleColour;
    flashSpec->lightRadius = 1000;
    flashSpec->lightFlag4 = 1;
    // The two ramp keys span the flash's lifetime of 20, so the light passes from the style's
    // colour to its third colour just as the flash ends. If the lifetime changes, the second key
    // has to change with it. The lightRamp force on the node belongs to these keys.
    flashSpec->lightColorRamp.add(0, s.styleColour);
    flashSpec->lightColorRamp.add(20, s.styleColourThird);
    PoofEmitterDesc* flashNode = node(flashSpec, showerNode, nullptr, nullptr, {}, Forces{lightRamp});

    PoofParticleDesc* spark = particle();
    spark->lifetime = 6;
    spark->lifetimeJitter = 2;
    spark->startShape = 2;
    spark->radiusMax = 7.0f;
    spark->speed = 3;
    spark->speedJitter = 2;
    spark->scale = s.itemScale;
    spark->scaleJitter = 0.3f;
    s.applyFrames(*spark);
    PoofEmitterDesc* sparkNode = node(spark, nullptr, nullptr, nullptr, {}, Forces{drag});

    PoofParticleDesc* rocket = particle();
    rocket->essential = 1;
    rocket->lifetime = 30;
    rocket->lifetimeJitter = 5;
    // b[2] sets the spread in x and y while z stays 0, so the rockets start on one level; the
    // upward motion comes from the velocity alone.
    rocket->boxExtent = Vector3(b[2], b[2], 0);
    rocket->velocity = Vector3(0, 0, 40);
    rocket->speedJitter = 5;
    rocket->setType(Carrier);
    rocket->trailBurst = 3;
    rocket->trailInterpolate = 1;
    rocket->hasLight = 1;
    rocket->lightColour = s.styleColour;
    rocket->lightRadius = 400;
    PoofEmitterDesc* rocketNode = node(rocket, nullptr, sparkNode, flashNode, {}, Forces{fall});

    PoofParticleDesc* launcher = particle(b.source);
    launcher->origin = b.targetPoint;
    launcher->lifetime = Forever;
    launcher->trailOnTicks = 1;
    // The random part is drawn once, when the launcher is built, so launchers started together
    // with the same b[3] can still differ in their pause.
    launcher->trailOffTicks = trunc(b[3] + Poof::randomSignedInt(7));
    launcher->setType(Carrier);
    return Poof::startEffect(node(launcher, nullptr, rocketNode));
}

// Flies from the source to the target in a straight line. Velocity and lifetime both come from the
// same distance and speed, so the missile runs out of life about where the target stood when it
// was launched; nothing here follows a target that moves.
PoofEmitter* styledMissile(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    struct Types {
        std::uint16_t missile, trail, flash;
    };
    // The rows are indexed by the style's kind, with the columns in the order of Types. Row 0 is
    // the fallback and equals row 1, so kind 0, kind 1 and a kind of 7 or more look the same. A
    // new row also needs the upper limit in the next statement raised.
    static constexpr Types table[] = {{4915, 5000, 5028}, {4915, 5000, 5028}, {4916, 5001, 5029}, {4914, 4999, 5027},
                                      {4917, 5002, 5030}, {4920, 5003, 5031}, {4912, 4997, 5025}};
    const Types& t = s.kind >= 1 && s.kind <= 6 ? table[s.kind] : table[0];
    Vector3 start = b.sourcePoint;
    // -1 in b[5] means that no node was given. Otherwise it is a node index on the source item,
    // and the start moves there only if the source is shown and the node is found; in the other
    // cases the plain source point stays.
    if (b[5] != -1.0f && shown(b.source))
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), trunc(b[5])))
            start = *at;
    // b[6] is scaled by 4.26, so 10 gives a speed of 42.6; -1 selects the default of 60.
    const float speed = b[6] != -1.0f ? b[6] * 4.26f : 60.0f;
    const Vector3 direction = b.targetPoint - start;
    const float distance = direction.length();

    PoofParticleDesc* flashSpec = particle();
    flashSpec->lifetime = 3;
    flashSpec->setScale(3.0f);
    flashSpec->setType(t.flash);
    flashSpec->hasLight = 1;
    flashSpec->lightColour = s.styleColour;
    flashSpec->lightRadius = 1000;
    flashSpec->lightFlag4 = 1;

    PoofParticleDesc* trail = particle();
    trail->lifetime = 12;
    trail->lifetimeJitter = 4;
    trail->startShape = 2;
    trail->radiusMax = 7.0f;
    trail->speedJitter = 5;
    trail->scale = s.itemScale;
    trail->scaleJitter = 0.3f;
    trail->setType(t.trail);
    PoofEmitterDesc* trailNode = node(trail, nullptr, nullptr, nullptr, {}, Forces{use(force(Friction, 0.1f))});

    PoofParticleDesc* missile = particle(b.source);
    missile->essential = 1;
    missile->origin = start;
    // A missile that has no way to go does not move and ends at once.
    const bool flies = distance > 0.0f && speed != 0.0f && std::isfinite(distance / speed);
    // Dividing by the distance makes the direction a unit vector and multiplying by the speed sets
    // its length, in one step. With a distance of 600 and a speed of 60 the velocity is a tenth of
    // the direction and the lifetime is 10. The flies test keeps a zero distance out of the
    // division.
    missile->velocity = flies ? direction * (speed / distance) : Vector3();
    missile->lifetime = flies ? trunc(distance / speed) : 0;
    missile->slides = 1;
    missile->itemTag = 60003;
    missile->setType(t.missile);
    missile->trailBurst = 3;
    missile->trailInterpolate = 1;
    return Poof::startEffect(node(missile, nullptr, trailNode, node(flashSpec)));
}

// One short-lived lit particle at the source point. The style's kind picks only the particle type;
// the light is white whatever the style.
PoofEmitter* flash(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    int type = 5028;
    switch (s.kind) {
    case 2: type = 5029; break;
    case 3: type = 5027; break;
    case 4: type = 5030; break;
    case 5: type = 5032; break;
    case 6: type = 5025; break;
    // A kind below 1 takes the type number straight from b[3], while kind 1 and kinds above 6 fall
    // back to 5028.
    default: type = s.kind < 1 ? trunc(b[3]) : 5028; break;
    }
    PoofParticleDesc* p = particle();
    p->origin = b.sourcePoint;
    p->lifetime = 1;
    // 0 in b[2] stands for the normal size; other values count in quarters, so 4 is also the
    // normal size and 8 is double.
    p->setScale(b[2] == 0.0f ? 1.0f : b[2] * 0.25f);
    p->setType(static_cast<std::uint16_t>(type));
    p->hasLight = 1;
    p->lightColour = {255, 255, 255};
    p->lightRadius = 800;
    p->lightFlag4 = 1;
    return Poof::startEffect(node(p));
}

PoofEmitter* puff(WorldEffectParameters& b, const WorldEffectStyle& s)
{
    std::uint16_t type = 5112;
    int life = 19;
    // Type and lifetime are chosen together, so a new case should set both; a case that sets only
    // the type keeps the lifetime of 19. Kinds without a case keep 5112 and 19.
    switch (s.kind) {
    case 2: type = 4426; life = 11; break;
    case 3: type = 4258; life = 11; break;
    case 4: type = 4271; life = 11; break;
    case 5: type = 4544; life = 19; break;
    case 6: type = 5456; life = 15; break;
    default: break;
    }
    PoofParticleDesc* p = particle();
    p->origin = b.sourcePoint;
    p->lifetime = life;
    p->setScale(b[2] == 0.0f ? 1.0f : b[2] * 0.25f);
    p->setType(type);
    return Poof::startEffect(node(p));
}

// The style comes by value because its item scale is changed below, and the caller's copy must not
// change. The result is null even though the burst has been started, so null is no sign of failure
// here.
PoofEmitter* pieces(WorldEffectParameters& b, WorldEffectStyle s)
{
    struct Tier {
        int bound;
        float speed;
        int lifetime;
    };
    // The bounds must stay in falling order, since the first row that p3 reaches is taken. A p3 of
    // 180 misses 500 and 300 and stops at 170, which gives speed 50 and lifetime 20. The INT32_MIN
    // row catches whatever is left, negative values included.
    static constexpr Tier tiers[] = {{500, 70.0f, 35}, {300, 60.0f, 28}, {170, 50.0f, 20}, {90, 40.0f, 16},
                                     {40, 30.0f, 12},  {20, 20.0f, 8},   {8, 20.0f, 5},    {INT32_MIN, 10.0f, 2}};
    const int p3 = trunc(b[3]);
    const Tier* tier = &tiers[7];
    for (const Tier& t : tiers)
        if (p3 >= t.bound) {
            tier = &t;
            break;
        }
    // A negative b[4] leaves the style's scale alone; 0.5 halves it. This has to come before the
    // piece copies the scale.
    if (b[4] >= 0.0f)
        s.itemScale *= b[4];
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* fall = use(force(Gravity, 2.0f));
    PoofForce* followForce = force(SnapToItem);
    followForce->item = b.source;
    PoofForceRef* follow = use(followForce);

    PoofParticleDesc* piece = particle();
    piece->lifetime = tier->lifetime;
    // Integer division rounds down: a lifetime of 35 gets a jitter of 17, and one of 5 gets 2.
    piece->lifetimeJitter = tier->lifetime / 2;
    piece->startShape = 2;
    piece->radiusMax = 15.0f;
    piece->speed = tier->speed;
    piece->scale = s.itemScale;
    piece->scaleJitter = 0.3f;
    piece->inheritVelocity = 0;
    s.applyFrames(*piece);
    PoofEmitterDesc* pieceNode = node(piece, nullptr, nullptr, nullptr, {}, Forces{fall, drag});

    PoofParticleDesc* burst = particle(b.source);
    burst->essential = 1;
    burst->origin = b.sourcePoint;
    burst->lifetime = 1;
    // The number of pieces comes from b[2]. The pieces hang in node's second argument, where the
    // shower of the rockets' flash also sits beside a birthCount.
    burst->birthCount = trunc(b[2]);
    burst->setType(Carrier);
    Poof::startEffect(node(burst, pieceNode, nullptr, nullptr, {}, Forces{follow}));
    return nullptr;
}

} // namespace worldeffects
