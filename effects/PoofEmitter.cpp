// A particle's start, tick and end, and putting it back together after a load or a map change.
#include "effects/PoofEmitter.h"

#include "effects/Poof.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/detail/PoofState.h"
#include "motion/animation/FrameCallbackTable.h"
#include "scene/ScreenOverlay.h"

#include <algorithm>

using poofitems::live;
using poofitems::shown;

namespace {
constexpr int MaxBurst = 1024;

int frameCountOf(const PoofParticleDesc& s)
{
    return std::clamp(s.frameCount, 1, PoofParticleDesc::MaxFrames);
}

// The frames an animated particle cycles through: indices 0 to frameCount, within the table.
int frameCycleOf(const PoofParticleDesc& s)
{
    // One frame more than frameCountOf counts: a frameCount of 3 cycles through 4 frames, indices
    // 0 to 3.
    return std::clamp(s.frameCount, 0, PoofParticleDesc::MaxFrames - 1) + 1;
}

int clampIndex(float f, int count)
{
    // Random picks pass a float a little inside the range: with 4 frames a draw from 0.1 to 3.9 is
    // cut to an index from 0 to 3.
    return std::clamp(static_cast<int>(f), 0, count - 1);
}

Quaternion randomQuaternion(const Quaternion& jitter)
{
    // Named locals fix the order of the four draws; as constructor arguments their order would be
    // left to the compiler.
    const float x = Poof::randomSigned(jitter.x);
    const float y = Poof::randomSigned(jitter.y);
    const float z = Poof::randomSigned(jitter.z);
    const float w = Poof::randomSigned(jitter.w);
    Quaternion q(w, x, y, z);
    q.normalize();
    return q;
}

Vector3 perAxis(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Where a ramp that a force of the node's tick group reads was last read at the particle's age: past
// its last key (keys at times) the last key, as the ramp left the model. False when no tick force of
// the kind reads it, it has no keys, or the age lies before its first key (the start value stands).
template <typename T>
bool rampReadAt(const PoofEmitterDesc& node, PoofForceKind kind, const PoofCurve<T>& curve, std::int32_t age,
                std::int32_t lifetime, PoofCurveSegment& out)
{
    const bool read = std::any_of(node.tickForces.begin(), node.tickForces.end(), [&](const PoofForceRef* ref) {
        return ref && ref->force && ref->force->kind == kind;
    });
    if (!read || curve.count == 0)
        return false;
    const bool even = node.particle->curvesOverLifetime != 0;
    const int last = std::min<int>(curve.count, PoofCurve<T>::MaxKeys) - 1;
    if (!even)
        age = std::min(age, curve.times[static_cast<std::size_t>(last)]);
    return findCurveSegment(curve.count, curve.times.data(), even, age, lifetime, out);
}
} // namespace

PoofParticleDesc* PoofEmitter::particle() const
{
    return spec ? spec->particle : nullptr;
}

int PoofEmitter::getEffectId() const
{
    const PoofParticleDesc* s = particle();
    return s ? s->effectId : 0;
}

void PoofEmitter::setEndCallback(int index, const ItemHandle& it, int word1, int word2)
{
    // Index 0 means no callback. It has to be set after start, which clears it on a reused record.
    endCallback = index;
    endItem = it;
    endWord1 = word1;
    endWord2 = word2;
}

void PoofEmitter::setActive(bool on)
{
    // Counting only real changes keeps activeCount right when a record is switched off twice, as
    // reset does to one that stop has already ended.
    if (on && !active)
        Poof::countActive(1);
    else if (!on && active)
        Poof::countActive(-1);
    active = on ? 1 : 0;
}

// Blanks a record that place hands out again. It forgets the light and the item without removing
// them from the world: stop has already done that, or left the item alone for keepItem.
void PoofEmitter::reset()
{
    setActive(false);
    spec = nullptr;
    lifetime = age = 0;
    position = velocity = lastStep = Vector3();
    scale = Vector3(1.0f, 1.0f, 1.0f);
    orientation = spin = Quaternion();
    trailBurst = 1;
    trailOn = 1;
    trailPhaseTicks = 1;
    itemType = 0;
    item.release();
    reserved = 0;
    frame = childFrame = 0;
    frameTicksNow = 1;
    parent = nullptr;
    attached.fill(nullptr);
    attachNode = -1;
    animation = -1;
    animationBlendMs = 0;
    light = nullptr;
    soundHandle = 0;
    saveIndex = -1;
    loadedParent = -1;
    loadedAttached.fill(-1);
    endCallback = 0;
    endItem.release();
    endWord1 = endWord2 = 0;
    loadedHasLight = 0;
}

void PoofEmitter::applyGroup(std::array<PoofForceRef*, 4>& group, PoofEmitter* given)
{
    for (PoofForceRef*& ref : group) {
        if (!ref)
            continue;
        // The group belongs to the node, so an expired reference is dropped for all particles of
        // that node at once.
        if (ref->expired()) {
            ref->release();
            ref = nullptr;
            continue;
        }
        applyForce(given, ref);
    }
}

// Hangs the description's mesh on the host's bone and moves the particle to the new node. With
// again the model is rebuilt for a particle already under way, so its carrier item is kept and the
// ramps are read at the present age. Answers false when the world gives no node.
bool PoofEmitter::hangModel(bool again)
{
    PoofParticleDesc& s = *particle();
    PoofWorld& world = PoofWorld::get();
    Item* host = s.attachItem.get();
    // Transparency counts the other way from alpha: 55 becomes 200. Without transparency, -1 is
    // passed in place of an alpha.
    int alpha = s.transparency != 0 ? 255 - std::clamp(s.transparency, 0, 255) : -1;
    Vector3 modelScale = s.scale;
    PoofCurveSegment seg;
    // A fresh model would show the description's start values, although the tick forces had
    // already changed the old one.
    if (again && rampReadAt(*spec, ItemTranslucencyRamp, s.itemTranslucencyRamp, age, lifetime, seg))
        alpha = 255 - std::clamp(static_cast<int>(curveValue(s.itemTranslucencyRamp, seg)), 0, 255);
    if (again && rampReadAt(*spec, ItemScaleRamp, s.itemScaleRamp, age, lifetime, seg)) {
        modelScale = curveValue(s.itemScaleRamp, seg);
        for (float* c : {&modelScale.x, &modelScale.y, &modelScale.z})
            if (*c == 0.0f)
                *c = 0.01f;
    }
    attachNode = world.hangModel(host, s.attachMesh, s.attachBone, s.attachInstance, modelScale, alpha);
    if (attachNode < 0) {
        attachNode = -1;
        return false;
    }
    if (auto at = world.hungNodePosition(host, attachNode))
        position = *at;
    // update stops a particle whose item is not shown, so a hung one also gets an item of its own,
    // placed at the node.
    if (!again)
        item = world.createItem(PoofParticleDesc::CarrierType, WorldPoint(position), Quaternion(), 0);
    return true;
}

void PoofEmitter::addLight()
{
    const PoofParticleDesc& s = *particle();
    LightSource::Params params;
    params.red = s.lightColour.r;
    params.green = s.lightColour.g;
    params.blue = s.lightColour.b;
    params.falloff = static_cast<float>(s.lightFalloff);
    params.radius = static_cast<float>(s.lightRadius);
    params.flags = (s.lightFlag2 ? 2u : 0u) | (s.lightFlag4 ? 4u : 0u);
    PoofWorld& world = PoofWorld::get();
    light = world.addLight(params, item.get());
    if (light)
        world.invalidateAroundLight(light, true);
}

// Sets a record going in a fixed order: place and motion, item type, the item itself, then
// animation, light, sound and overlay, and last forces and children, which read the finished
// state. given is the particle it comes from and supplies start values; parent is set here only
// for an attached child, which goes on reading it in later ticks.
void PoofEmitter::start(PoofEmitterDesc* node, PoofEmitter* given, bool isAttached, bool reused)
{
    if (reused)
        reset();
    // Must come before children are spawned below: place hands out inactive records and would give
    // this one to its own child.
    setActive(true);
    spec = node;
    Poof::setTouchItems(true);
    PoofParticleDesc& s = *node->particle;
    PoofWorld& world = PoofWorld::get();

    if (isAttached) {
        // An attached child has no lifetime of its own; its parent's stop ends it.
        parent = given;
        lifetime = PoofParticleDesc::Forever;
        s.slides = 0;
    } else {
        // The jitter is cut toward zero: lifetime 30 with jitter 5 and a draw of -0.5 gives 30 - 2
        // = 28 ticks.
        lifetime = s.lifetime + static_cast<std::int32_t>(Poof::randomSignedInt(s.lifetimeJitter));
    }

    if (!s.moving) {
        position = s.origin;
    } else {
        if (s.useParentItem && given) {
            s.attachItem = given->item;
        } else if (parent && s.followParent) {
            position = parent->position + s.parentOffset;
        } else {
            switch (s.startShape) {
            case 1:
                // Each axis is drawn on its own from -extent to +extent, so the box is twice
                // boxExtent wide.
                position = s.origin + Vector3(Poof::randomSigned(s.boxExtent.x), Poof::randomSigned(s.boxExtent.y),
                                              Poof::randomSigned(s.boxExtent.z));
                velocity = s.velocity + Vector3(Poof::randomSigned(s.speedJitter), Poof::randomSigned(s.speedJitter),
                                                 Poof::randomSigned(s.speedJitter));
                break;
            case 2: {
                // A direction on a sphere: a runs round the z axis and e is the angle from that
                // axis, in degrees turned to radians. An angle of 0 points along +z and 90 lies
                // flat. The velocity uses the same direction, so a positive speed flies outward.
                const float a = Poof::randomBetween(0.0f, 6.2831855f);
                const float e = Poof::randomBetweenInt(s.angleMin, s.angleMax) * 0.0174532925199433f;
                const float r = Poof::randomBetween(s.radiusMin, s.radiusMax);
                const float w = s.speed + Poof::randomSigned(s.speedJitter);
                const Vector3 q(std::cos(a) * std::sin(e), std::sin(a) * std::sin(e), std::cos(e));
                position = s.origin + q * r;
                velocity = q * w;
                break;
            }
            case 3: {
                // A ring: once normalised, the draw in the square gives only a direction, and r
                // sets the distance from the origin between radiusMin and radiusMax.
                Vector3 p(Poof::randomBetween(-s.radiusMax, s.radiusMax), Poof::randomBetween(-s.radiusMax, s.radiusMax),
                          0.0f);
                p.normalize();
                const float r = Poof::randomBetween(s.radiusMin, s.radiusMax);
                position = s.origin + Vector3(r * p.x, r * p.y, Poof::randomSigned(s.boxExtent.z));
                velocity = s.velocity + Vector3(Poof::randomSigned(s.speedJitter), Poof::randomSigned(s.speedJitter),
                                                 Poof::randomSigned(s.speedJitter));
                break;
            }
            default:
                break;
            }
            // Tests given, not parent, so that a loose child also starts where its giver is at
            // that moment, without following it afterwards.
            if (given && s.relativeToParent && s.startShape <= 3) {
                position += given->position;
                if (s.inheritVelocity)
                    velocity += given->velocity;
            }
        }

        if (parent && s.scaleFollowsParent) {
            scale = perAxis(s.scale, parent->scale);
        } else {
            const float j = Poof::randomSigned(s.scaleJitter);
            const Vector3 jxyz(Poof::randomSigned(s.scaleJitterXYZ.x), Poof::randomSigned(s.scaleJitterXYZ.y),
                               Poof::randomSigned(s.scaleJitterXYZ.z));
            const Vector3 base = given && s.scaleFromParent ? perAxis(s.scale, given->scale) : s.scale;
            // jxyz varies each axis alone and j all three alike: base 1 with jxyz (0.1, 0, 0) and
            // j 0.2 gives (1.3, 1.2, 1.2).
            scale = base + jxyz + Vector3(j, j, j);
        }

        if (parent && s.orientationFollowsParent) {
            orientation = Quaternion::product(parent->orientation, s.orientation);
        } else if (s.rotates || s.orientationFromParent || s.spinFromParent) {
            const Quaternion q = randomQuaternion(s.orientationJitter);
            orientation = s.orientationFromParent && given
                              ? Quaternion::product(Quaternion::product(given->orientation, s.orientation), q)
                              : Quaternion::product(s.orientation, q);
            const Quaternion k = randomQuaternion(s.spinJitter);
            spin = s.spinFromParent && given ? Quaternion::product(Quaternion::product(given->spin, s.spin), k)
                                             : Quaternion::product(s.spin, k);
        }
    }

    const int frames = frameCountOf(s);
    if (s.typeFromParent && given) {
        itemType = given->itemType;
    } else if (s.randomFrame) {
        itemType = s.frameTypes[clampIndex(Poof::randomBetween(0.1f, frames - 0.1f), frames)];
    } else if (s.frameAnimation) {
        itemType = s.frameTypes[0];
    } else if (given) {
        // The giver's counter deals the frames in turn: 0, 1, 2, 0 for three frames. Children of
        // another description use the same counter and may have fewer frames, hence the clamp.
        given->childFrame = std::clamp(given->childFrame, 0, frames - 1);
        itemType = s.frameTypes[given->childFrame];
        if (++given->childFrame >= frames)
            given->childFrame = 0;
    } else {
        s.nextFrame = std::clamp(s.nextFrame, 0, frames - 1);
        itemType = s.frameTypes[s.nextFrame];
        if (++s.nextFrame >= frames)
            s.nextFrame = 0;
    }
    std::uint32_t createFlags = s.transparency != 0 || s.itemTranslucencyRamp.count ? 0x1400u : 0x400u;

    if (live(s.attachItem)) {
        if (!shown(s.attachItem) || !hangModel(false)) {
            // With no model to show, the age is set to the end so that the next update stops the
            // particle; sound, forces and children are skipped.
            age = lifetime;
            return;
        }
    } else if (s.needsSourceItem && shown(s.sourceItem)) {
        // An existing item is taken over instead of a new one, and its place, scale and
        // orientation replace the values drawn above.
        item = s.sourceItem;
        Item* it = item.get();
        position = Vector3::fromPosition(world.itemPosition(it));
        scale = world.getScale(it);
        orientation = it->getOrientation();
        if (it->flags() & Item::flagSolid)
            s.slides = 1;
        if (s.transparency)
            world.setProperty(it, 32, s.transparency);
    } else {
        if (s.clearsCreateFlag)
            createFlags &= ~0x400u;
        item = world.createItem(itemType, WorldPoint(position), orientation, createFlags);
        if (Item* it = item.get(); Item::isLive(it)) {
            if (s.registersFootprint)
                world.updateFootprint(it);
            if (s.slides && !s.slideFlag) {
                world.setFlagWord(it, it->flags() | Item::flagSolid);
                if (shown(s.sourceItem))
                    world.ignoreCollisionWith(it, s.sourceItem.get());
            }
            world.setScale(it, scale);
            it->setTag(s.itemTag);
            if (s.transparency)
                world.setProperty(it, 32, s.transparency);
            if (s.slides)
                world.setFlagWord(it, it->flags() | Item::flagSolid);
        }
    }

    if (s.animCount)
        startAnimation();

    if (s.hasLight)
        addLight();

    if (s.sound != PoofParticleDesc::NoSound && active) {
        if (s.soundUnattached)
            world.playTemplate(s.sound, s.soundCategory, s.soundKeyed != 0, soundHandle);
        else
            world.playItemSound(item.get(), s.sound, s.soundCategory, s.soundKeyed != 0);
    }

    if (s.overlay > 0 && s.overlay < 8) {
        if (ScreenOverlay* o = world.overlay(s.overlay)) {
            o->setVisible(true);
            o->setCentrePosition(320.0f, 240.0f);
            o->setUseCentre(true);
            s.overlayMaterial.flags |= Material::Blended;
            o->setAnimation(&s.overlayMaterial);
            o->setColour(poofitems::rgb(s.overlayColour.r, s.overlayColour.g, s.overlayColour.b));
            o->setCentreColour(poofitems::rgb(s.overlayCentreColour.r, s.overlayCentreColour.g, s.overlayCentreColour.b));
            o->setMaterialOption(s.overlayOption != 0);
            o->setAlpha(s.overlayMaterial.alpha);
            o->setCentreAlpha(s.overlayMaterial.alpha);
        }
    }

    // Birth forces are the one group that receives given. A force may leave a position or velocity
    // that is not finite, which ends the particle.
    applyGroup(node->birthForces, given);
    if (!poofitems::finite(position) || !poofitems::finite(velocity))
        end();

    if (node->trailChild) {
        trailBurst = s.trailBurst;
        trailOn = s.trailStartsOn;
    }
    if (node->birthChild)
        for (int n = 0, count = std::min(s.birthCount, MaxBurst); n < count; ++n)
            Poof::spawn(node->birthChild, this, false);
    // The list ends at the first empty entry. A child that could not be made leaves null in its
    // place.
    for (int i = 0; i < MaxAttached && node->attached[i]; ++i)
        attached[i] = Poof::spawn(node->attached[i], this, true);
}

void PoofEmitter::startAnimation()
{
    const PoofParticleDesc& s = *particle();
    // A random pick draws from entries 0 to animCount, as the timed requests of the tick forces do.
    const int count = std::min<int>(s.animCount, PoofParticleDesc::MaxAnims - 1);
    // With animCount 3 the draw runs from 0.1 to 3.9 and picks entry 0 to 3. The blend time is
    // that of entry 0 whichever is picked.
    animation = s.animRandom ? s.anims[clampIndex(Poof::randomBetween(0.1f, s.animCount + 0.9f), count + 1)] : s.anims[0];
    animationBlendMs = s.animBlendMs[0];
    if (shown(item))
        PoofWorld::get().startAnimation(item.get(), animation, animationBlendMs);
}

void PoofEmitter::setItemScale()
{
    if (Poof::touchItems() && live(item))
        PoofWorld::get().setScale(item.get(), scale);
}

void PoofEmitter::moveItem()
{
    if (Poof::touchItems() && live(item))
        PoofWorld::get().moveWithCollision(item.get(), position, orientation);
}

// Runs one tick: end tests first, then forces, the hung node or frame change, movement, turning
// and scaling, and last the carried forces and the trail, which need the new position. A step that
// ends the particle returns at once, since stop has released the item.
void PoofEmitter::update()
{
    // Tested before the age rises, so lifetime 3 gives three working updates and the stop comes in
    // the fourth.
    if (age >= lifetime) {
        stop(false, false);
        return;
    }
    ++age;
    PoofParticleDesc& s = *particle();
    PoofEmitterDesc& node = *spec;
    PoofWorld& world = PoofWorld::get();
    if (!shown(item) || (hangsOnBone() && !shown(s.attachItem)) || (s.needsSourceItem && !shown(s.sourceItem))) {
        stop(false, false);
        return;
    }
    // An unseen particle goes on ageing but is not moved and feels no forces. Essential, sliding
    // and hung ones are exempt.
    if (!world.isVisible(item.get()) && !s.essential && !s.slides && !hangsOnBone()) {
        Poof::setTouchItems(false);
        return;
    }
    Poof::setTouchItems(true);

    // Forces act before movement, so a changed velocity counts in this same tick. One of them may
    // also end the particle, hence the test after it.
    applyGroup(node.tickForces, nullptr);
    if (!active)
        return;
    if (!poofitems::finite(position) || !poofitems::finite(velocity)) {
        end();
        return;
    }

    const bool touch = Poof::touchItems();
    const int frames = frameCountOf(s);
    if (shown(s.attachItem)) {
        if (hangsOnBone()) {
            if (auto at = world.hungNodePosition(s.attachItem.get(), attachNode)) {
                lastStep = *at - position;
                position = *at;
            }
            moveItem();
        }
    } else if (s.frameAnimation) {
        bool changed = false;
        if (s.randomFrame) {
            itemType = s.frameTypes[clampIndex(Poof::randomBetween(0.01f, frames - 0.1f), frames)];
            changed = true;
        } else {
            const int cycle = frameCycleOf(s);
            frame = std::clamp(frame, 0, cycle - 1);
            // The counter restarts at 1: with frameTicks 3 it goes to 2, then 3, and the frame
            // changes at the second update. A frame with 0 ticks stays for good.
            if (s.frameTicks[frame] > 0 && ++frameTicksNow >= s.frameTicks[frame]) {
                if (++frame >= cycle)
                    frame = 0;
                frameTicksNow = 1;
                itemType = s.frameTypes[frame];
                changed = true;
            }
        }
        if (changed && touch && live(item)) {
            world.setType(item.get(), itemType);
            world.setScale(item.get(), scale);
        }
    }

    if (s.moving && !live(s.attachItem)) {
        bool moved = false;
        if (parent && s.followParent) {
            lastStep = parent->position - position;
            position = parent->position;
            moved = true;
        } else if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f) {
            // Velocity is a distance per tick, not per second.
            position += velocity;
            moved = true;
        }
        if (moved && live(item)) {
            Item* it = item.get();
            if (s.slides) {
                // With slideFlag the item is solid only between moves: the flag is cleared for the
                // slide and set again after it.
                if (s.slideFlag)
                    world.setFlagWord(it, it->flags() & ~Item::flagSolid);
                if (!world.slideTo(it, WorldPoint(position))) {
                    world.setFlagWord(it, it->flags() & ~Item::flagSolid);
                    // A blocked slide ends the particle. Its position is first replaced by the
                    // result of tracing the step just tried, so that death children start from
                    // there and not from the target.
                    position = world.traceMovement(position - velocity, position);
                    stop(false, false);
                    return;
                }
                if (s.slideFlag)
                    world.setFlagWord(it, it->flags() | Item::flagSolid);
            } else {
                moveItem();
            }
        }
    }

    if (s.orientationFollowsParent && parent && parent->spin.w != 0.0f) {
        orientation = Quaternion::product(parent->orientation, s.orientation);
        if (live(item))
            world.setOrientation(item.get(), orientation);
    } else if (s.rotates && spin.w != 0.0f) {
        orientation = Quaternion::product(orientation, spin);
        if (touch && live(item))
            world.setOrientation(item.get(), orientation);
    }

    if (s.scaleFollowsParent && parent) {
        scale = perAxis(s.scale, parent->scale);
        if (hangsOnBone())
            world.setHungNodeScale(s.attachItem.get(), attachNode, s.scale);
        else
            setItemScale();
    }

    for (PoofForceRef*& ref : node.carriedForces) {
        if (!ref)
            continue;
        if (ref->expired()) {
            ref->release();
            ref = nullptr;
        } else {
            // References are shared through the node, so with several particles of one node the
            // one updated last sets the position.
            ref->position = position;
        }
    }

    if (trailOn && node.trailChild) {
        const int burst = std::min(trailBurst, MaxBurst);
        if (s.trailInterpolate && burst >= 1) {
            const Vector3 stepVector = velocity / static_cast<float>(burst);
            // Spreads the children along the last step. At 112 with velocity 12 and burst 4 the
            // position goes back to 100, children start at 103, 106, 109 and 112, and it ends
            // where it was.
            position -= velocity;
            for (int n = 0; n < burst; ++n) {
                position += stepVector;
                Poof::spawn(node.trailChild, this, false);
            }
        } else {
            for (int n = 0; n < burst; ++n)
                Poof::spawn(node.trailChild, this, false);
        }
    }
    // A phase of 0 keeps the trail as it is. Counting from 1, a phase of 3 lasts three updates,
    // and the switch comes after this tick's children.
    const std::int32_t phase = trailOn ? s.trailOnTicks : s.trailOffTicks;
    if (phase >= 1) {
        if (trailPhaseTicks >= phase) {
            trailPhaseTicks = 1;
            trailOn = trailOn ? 0 : 1;
        } else {
            ++trailPhaseTicks;
        }
    }
}

// Ends the particle once; a later call finds it inactive and returns. silent leaves out death
// children and death forces, but the end callback still runs. The record stays active until the
// last steps, so that a death child spawned here cannot be placed in it.
void PoofEmitter::stop(bool silent, bool immediately)
{
    if (!active || !spec)
        return;
    PoofParticleDesc& s = *particle();
    PoofEmitterDesc& node = *spec;
    PoofWorld& world = PoofWorld::get();

    if (node.deathChild && !silent) {
        for (int n = 0, count = std::min(s.deathCount, MaxBurst); n < count; ++n) {
            PoofEmitter* child = Poof::spawn(node.deathChild, this, false);
            // One more update brings such a child to its lifetime and the following one stops it.
            if (child && (immediately || Poof::flushing()))
                child->age = child->lifetime - 1;
        }
    }
    if (silent) {
        for (PoofForceRef*& ref : node.deathForces)
            if (ref) {
                ref->release();
                ref = nullptr;
            }
    } else {
        applyGroup(node.deathForces, nullptr);
    }
    // Carried forces are set to their last tick, not released; step then ages them past it.
    for (PoofForceRef* ref : node.carriedForces)
        if (ref && ref->force)
            ref->age = ref->force->endTick;
    for (PoofEmitter*& child : attached) {
        if (child && child->active)
            child->stop(silent, immediately);
        child = nullptr;
    }
    // A record is reused by the next start: a parent must not keep pointing at it once it ends alone.
    if (parent) {
        for (PoofEmitter*& sibling : parent->attached)
            if (sibling == this)
                sibling = nullptr;
        parent = nullptr;
    }
    if (light) {
        world.removeLight(light);
        light = nullptr;
    }
    if (s.sound != PoofParticleDesc::NoSound) {
        if (s.soundKeyed && soundHandle)
            world.stopSample(soundHandle);
        else if (!s.soundUnattached && live(item))
            world.removeItemSounds(item.get());
    }
    if (s.overlay > 0 && s.overlay < 8)
        if (ScreenOverlay* o = world.overlay(s.overlay))
            o->setVisible(false);
    if (endCallback != 0) {
        const int index = endCallback;
        // Cleared before the call, so that a callback that stops this particle again does not run
        // twice.
        endCallback = 0;
        if (FrameCallback callback = FrameCallbackTable::animation(index))
            callback(endWord1, endWord2, endItem, 0, 0);
    }
    if (hangsOnBone()) {
        if (shown(s.attachItem))
            world.unhangModel(s.attachItem.get(), attachNode);
        // keepItem has no say here: the carrier of a hung model was made by the particle and goes
        // with it.
        if (live(item))
            world.destroyItem(item.get());
    } else if (!s.keepItem && live(item)) {
        world.destroyItem(item.get());
    }
    item.release();
    attachNode = -1;
    animation = -1;
    // Only now may place hand the record out again. spec stays set, so particle and getEffectId
    // still answer until the next start.
    setActive(false);
    if (PoofState& state = poofState(); state.statistics)
        ++state.statistics->frame[PoofStatistics::Killed];
}

void PoofEmitter::reattach()
{
    PoofParticleDesc* s = particle();
    if (!s)
        return;
    PoofWorld& world = PoofWorld::get();
    light = loadedHasLight && live(item) ? world.findItemLight(item.get()) : nullptr;
    if (hangsOnBone()) {
        // A particle whose model cannot be hung again is stopped by the next update.
        if (!shown(s->attachItem) || !hangModel(true))
            age = lifetime;
    } else if (live(item)) {
        // The drawn scale is not kept with the item: its model comes back at its type's size.
        world.setScale(item.get(), scale);
    }
    // The request is not saved: it is made again as at the start.
    if (s->animCount)
        startAnimation();
    if (s->sound != PoofParticleDesc::NoSound && s->soundKeyed && active) {
        if (s->soundUnattached)
            world.playTemplate(s->sound, s->soundCategory, true, soundHandle);
        else
            world.playItemSound(item.get(), s->sound, s->soundCategory, true);
    }
}

void PoofEmitter::reattachToBone()
{
    PoofParticleDesc* s = particle();
    if (!s || !hangsOnBone())
        return;
    PoofWorld& world = PoofWorld::get();
    // Only a node that survived the change is hung again; one the change took ends the particle.
    if (shown(s->attachItem) && world.hungNodeExists(s->attachItem.get(), attachNode)) {
        // The old node is removed first, or the model would hang there twice.
        world.unhangModel(s->attachItem.get(), attachNode);
        if (hangModel(true))
            return;
    }
    attachNode = -1;
    age = lifetime;
}
