// The particle system's save record: every description and active particle, linked by save
// indices. Loading checks every count, index and array index and refuses the record (answering 0)
// rather than trusting it.
#include "effects/Poof.h"

#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/detail/PoofFields.h"
#include "effects/detail/PoofState.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <span>

namespace {

// Records beyond these counts are refused: far more than a table and an overflow hold in play.
constexpr std::int32_t MaxDescriptions = 1 << 16;
constexpr std::int32_t MaxEmitters = 1 << 16;

// Moves a description between the record and the file, writing when w is true and reading when it
// is false. Both directions share this one sequence of calls, so the order here is the file
// format: moving, adding or resizing a field changes what older records load as unless it is tied
// to version. The reference count is left out because loading rebuilds it.
void transferParticle(PoofFields& io, PoofParticleDesc& p, bool w, std::int32_t version)
{
    io.i32(p.saveIndex, w);
    io.i32(p.effectId, w);
    io.u8(p.essential, w);
    io.i32(p.lifetime, w);
    io.i32(p.lifetimeJitter, w);
    io.i32(p.userWord, w);
    io.u8(p.startShape, w);
    io.u8(p.moving, w);
    io.vec(p.origin, w);
    io.vec(p.parentOffset, w);
    io.u8(p.relativeToParent, w);
    io.u8(p.followParent, w);
    io.vec(p.boxExtent, w);
    io.f32(p.radiusMin, w);
    io.f32(p.radiusMax, w);
    io.vec(p.scale, w);
    io.f32(p.scaleJitter, w);
    io.vec(p.scaleJitterXYZ, w);
    io.u8(p.scaleFromParent, w);
    io.u8(p.scaleFollowsParent, w);
    io.vec(p.velocity, w);
    io.f32(p.speed, w);
    io.f32(p.speedJitter, w);
    io.u8(p.inheritVelocity, w);
    io.i32(p.angleMin, w);
    io.i32(p.angleMax, w);
    io.u8(p.rotates, w);
    io.quat(p.orientation, w);
    io.quat(p.orientationJitter, w);
    io.u8(p.orientationFromParent, w);
    io.u8(p.orientationFollowsParent, w);
    io.quat(p.spin, w);
    io.quat(p.spinJitter, w);
    io.u8(p.spinFromParent, w);
    io.i32(p.birthCount, w);
    io.i32(p.trailBurst, w);
    io.u8(p.trailStartsOn, w);
    io.i32(p.trailOnTicks, w);
    io.i32(p.trailOffTicks, w);
    io.i32(p.deathCount, w);
    io.u8(p.trailInterpolate, w);
    io.u8(p.needsSourceItem, w);
    io.u8(p.typeFromParent, w);
    io.i32(p.frameCount, w);
    io.u8(p.frameAnimation, w);
    io.u8(p.randomFrame, w);
    io.i32(p.nextFrame, w);
    io.u8(p.slides, w);
    io.u8(p.slideFlag, w);
    io.u8(p.keepItem, w);
    for (std::uint8_t& b : p.spareBytes)
        io.u8(b, w);
    io.i32(p.transparency, w);
    io.i32(p.spareWord, w);
    // Holds a place in the format: zero is written, and whatever is read is dropped. The member
    // spareByte is not touched, so a loaded record keeps its default.
    std::uint8_t spare = 0;
    io.u8(spare, w);
    // Records older than version 4 lack these two flags. Reading one skips them and leaves the
    // defaults from create, and measuring with the same version gives a size without them.
    if (version >= 4) {
        io.u8(p.registersFootprint, w);
        io.u8(p.clearsCreateFlag, w);
    }
    // The ten slots go through whatever frameCount says. That keeps the record the same size for a
    // given version, which lets load measure it once.
    for (int i = 0; i < 10; ++i) {
        io.u16(p.frameTypes[i], w);
        io.i32(p.frameTicks[i], w);
    }
    io.u8(p.hasLight, w);
    io.rgb(p.lightColour, w);
    io.i32(p.lightFalloff, w);
    io.i32(p.lightRadius, w);
    io.u8(p.lightFlag2, w);
    io.u8(p.lightFlag4, w);
    io.i32(p.sound, w);
    io.u8(p.soundCategory, w);
    io.u8(p.soundUnattached, w);
    io.u8(p.soundKeyed, w);
    io.u16(p.itemTag, w);
    io.f32(p.shockAmplitude1, w);
    io.f32(p.shockAmplitude2, w);
    io.i32(p.shockSteps, w);
    io.u8(p.curvesOverLifetime, w);
    // The curve counts travel here, well ahead of the values and times they govern, so they cannot
    // be used to shorten the loop further down.
    io.u8(p.inceptMeanRamp.count, w);
    io.u8(p.childLifespanRamp.count, w);
    io.u8(p.itemScaleRamp.count, w);
    io.u8(p.itemColorRamp.count, w);
    io.u8(p.itemTranslucencyRamp.count, w);
    io.u8(p.curve5.count, w);
    io.u8(p.animCount, w);
    io.u8(p.animRandom, w);
    io.u8(p.lightColorRamp.count, w);
    io.u8(p.lightRangeRamp.count, w);
    io.u8(p.lightDiffRamp.count, w);
    io.i32(p.overlay, w);
    io.material(p.overlayMaterial, w);
    io.rgb(p.overlayColour, w);
    io.rgb(p.overlayCentreColour, w);
    io.u8(p.overlayOption, w);
    io.u8(p.camFilterColorRamp.count, w);
    io.u8(p.camFilterTranslucencyRamp.count, w);
    // The curves are interleaved by slot: slot 0 of each one, then slot 1, and so on. Unused slots
    // are included, which again keeps the size fixed.
    for (int i = 0; i < 10; ++i) {
        io.i32(p.inceptMeanRamp.values[i], w);
        io.i32(p.inceptMeanRamp.times[i], w);
        io.i32(p.childLifespanRamp.values[i], w);
        io.i32(p.childLifespanRamp.times[i], w);
        io.vec(p.itemScaleRamp.values[i], w);
        io.i32(p.itemScaleRamp.times[i], w);
        io.vec(p.itemColorRamp.values[i], w);
        io.i32(p.itemColorRamp.times[i], w);
        io.u8(p.itemTranslucencyRamp.values[i], w);
        io.i32(p.itemTranslucencyRamp.times[i], w);
        io.u8(p.curve5.values[i], w);
        io.i32(p.curve5.times[i], w);
        io.i32(p.anims[i], w);
        io.i32(p.animBlendMs[i], w);
        io.i32(p.animStartTicks[i], w);
        io.rgb(p.lightColorRamp.values[i], w);
        io.i32(p.lightColorRamp.times[i], w);
        io.i32(p.lightRangeRamp.values[i], w);
        io.i32(p.lightRangeRamp.times[i], w);
        io.i32(p.lightDiffRamp.values[i], w);
        io.i32(p.lightDiffRamp.times[i], w);
        io.rgb(p.camFilterColorRamp.values[i], w);
        io.i32(p.camFilterColorRamp.times[i], w);
        io.i32(p.camFilterTranslucencyRamp.values[i], w);
        io.i32(p.camFilterTranslucencyRamp.times[i], w);
    }
    io.u8(p.useParentItem, w);
    io.u16(p.attachMesh, w);
    io.i32(p.attachBone, w);
    io.i32(p.attachInstance, w);
    io.handle(p.sourceItem, w);
    io.handle(p.attachItem, w);
}

// Refuses counts and positions that would run past the ten-slot arrays. A count may equal 10 but
// nextFrame is an index, so 10 is already too large there: frameCount 10 with nextFrame 9 passes,
// nextFrame 10 fails. A frameCount of 0 is accepted.
bool particleInRange(const PoofParticleDesc& p)
{
    const int curves[] = {p.inceptMeanRamp.count, p.childLifespanRamp.count, p.itemScaleRamp.count,
                          p.itemColorRamp.count, p.itemTranslucencyRamp.count, p.curve5.count, p.animCount,
                          p.lightColorRamp.count, p.lightRangeRamp.count, p.lightDiffRamp.count,
                          p.camFilterColorRamp.count, p.camFilterTranslucencyRamp.count};
    // These counts are unsigned bytes, so the upper bound is the only test they need.
    for (int count : curves)
        if (count > 10)
            return false;
    return p.frameCount >= 0 && p.frameCount <= 10 && p.nextFrame >= 0 && p.nextFrame < 10 && p.overlay >= 0 &&
           p.overlay <= 7;
}

// Has no version parameter: the layout of a force is the same in the versions load accepts.
// refCount is not stored, since creating the references again restores it.
void transferForce(PoofFields& io, PoofForce& f, bool w)
{
    io.i32(f.saveIndex, w);
    io.u8(f.kind, w);
    io.i32(f.endTick, w);
    io.i32(f.bombTick, w);
    io.i32(f.startTick, w);
    io.vec(f.position, w);
    io.f32(f.strength, w);
    io.i32(f.radius, w);
    io.i32(f.innerRadius, w);
    io.vec(f.vector, w);
    io.i32(f.maxSpeed, w);
    io.vec(f.paramsA, w);
    io.vec(f.paramsB, w);
    io.i32(f.boneNumber, w);
    io.i32(f.attachPointNumber, w);
    io.i32(f.damageBits, w);
    io.handle(f.item, w);
}

// The bytes of one record, measured by gathering it (transfer writes a record into the fields).
template <typename Transfer>
std::size_t recordSize(Transfer transfer)
{
    // The sizer is given no file, and the callers pass w as true, so the record is gathered from
    // and not altered by being measured.
    PoofFields sizer(PoofFields::Measuring{});
    transfer(sizer);
    return sizer.size();
}

// A force reference: its own index, age, position and force index. A node: its own index, then
// the particle, three children, four groups of four references and ten attached children.
constexpr std::size_t ReferenceBytes = 4 + 4 + 12 + 4;
// 31 indices of four bytes, 124 bytes in all: the node's own index and the 30 entries of the array
// v that save and load both use. The three must change together.
constexpr std::size_t NodeBytes = 4 * (1 + 1 + 3 + 16 + 10);

// Meaningful while saving only after the lists have been numbered; before that it returns whatever
// index the record last held.
template <typename T>
std::int32_t indexOf(const T* record)
{
    return record ? record->saveIndex : -1;
}

// The record named by a save index: null for -1; false for an index that names none.
template <typename T>
bool lookUp(const std::vector<T*>& list, std::int32_t index, T*& out)
{
    out = nullptr;
    if (index == -1)
        return true;
    // Indices count from 1. In a list of three, index 1 gives the first entry and 3 the last,
    // while 0, 4 and -2 are refused. Since -1 succeeds with a null result, callers that need a
    // record must test out as well.
    if (index < 1 || index > static_cast<std::int32_t>(list.size()))
        return false;
    out = list[static_cast<std::size_t>(index - 1)];
    return true;
}

// True when the birth and attached children of a node lead back to a node on the way.
bool startsLoop(const PoofEmitterDesc* node, std::vector<const PoofEmitterDesc*>& path)
{
    // Walks depth first, with path holding just the nodes between the start and here. If A has B
    // as its birth child and B has A attached, the walk reaches A with A and B on the path and
    // reports a loop. Trail and death children are not followed, so a cycle through those links is
    // not reported.
    if (!node)
        return false;
    if (std::find(path.begin(), path.end(), node) != path.end())
        return true;
    path.push_back(node);
    bool loop = startsLoop(node->birthChild, path);
    for (const PoofEmitterDesc* child : node->attached)
        loop = loop || startsLoop(child, path);
    // Leaving the node takes it off the path, so one node shared by two branches is not mistaken
    // for a loop.
    path.pop_back();
    return loop;
}

// The spec, parent and attached emitters are pointers and cannot be stored, so they pass through
// the three index arguments. The caller fills these before writing and resolves them after
// reading; the emitter's own pointers are not touched here.
void transferEmitter(PoofFields& io, PoofEmitter& e, bool w, std::int32_t& specIndex, std::int32_t& parentIndex,
                     std::array<std::int32_t, 10>& attachedIndex)
{
    io.i32(e.saveIndex, w);
    io.i32(specIndex, w);
    io.i32(parentIndex, w);
    for (std::int32_t& a : attachedIndex)
        io.i32(a, w);
    io.i32(e.lifetime, w);
    io.i32(e.age, w);
    io.vec(e.position, w);
    io.vec(e.velocity, w);
    io.vec(e.lastStep, w);
    io.vec(e.scale, w);
    io.quat(e.orientation, w);
    io.quat(e.spin, w);
    io.i32(e.trailBurst, w);
    io.i32(e.trailPhaseTicks, w);
    io.u8(e.trailOn, w);
    io.u16(e.itemType, w);
    io.i32(e.reserved, w);
    io.i32(e.frame, w);
    io.i32(e.childFrame, w);
    io.i32(e.frameTicksNow, w);
    io.i32(e.attachNode, w);
    io.i32(e.soundHandle, w);
    // A light is stored as a yes or no. Testing loadedHasLight too means an emitter that was
    // loaded with a light but does not hold one yet is still saved as having one.
    std::uint8_t hasLight = w ? (e.light || e.loadedHasLight ? 1 : 0) : 0;
    io.u8(hasLight, w);
    // Just the flag is remembered here; light itself is not set by reading.
    if (!w)
        e.loadedHasLight = hasLight;
    io.i32(e.endCallback, w);
    io.i32(e.endWord1, w);
    io.i32(e.endWord2, w);
    io.handle(e.endItem, w);
    io.handle(e.item, w);
}

} // namespace

// Writes the base class's record first, then the header, then the descriptions and emitters. All
// indices are given out before the first record is written, because a node or emitter can name one
// that comes later in the file. Returns 1 on success and 0 if the base record or the final flush
// fails.
int Poof::save(std::FILE* file)
{
    if (!ItemProcess::save(file))
        return 0;
    PoofState& s = poofState();
    // Without a clock a default one is written, so the header keeps its shape.
    PoofClock clock = s.clock ? *s.clock : PoofClock{};
    // Numbering follows list order from 1. The records are written in the same order, which load
    // relies on when it demands that record i carries index i + 1.
    std::int32_t n = 0;
    for (PoofParticleDesc* p : s.particles)
        p->saveIndex = ++n;
    n = 0;
    for (PoofEmitterDesc* node : s.nodes)
        node->saveIndex = ++n;
    n = 0;
    for (PoofForce* f : s.forces)
        f->saveIndex = ++n;
    n = 0;
    for (PoofForceRef* r : s.references)
        r->saveIndex = ++n;
    std::vector<PoofEmitter*> active;
    // Inactive emitters are not saved. Setting them to -1 first clears an index left by an earlier
    // save, which could otherwise point at a different emitter.
    s.forEachEmitter([&](PoofEmitter& e) {
        e.saveIndex = -1;
        if (e.active) {
            active.push_back(&e);
            e.saveIndex = static_cast<std::int32_t>(active.size());
        }
    });

    PoofFields io(file);
    std::uint32_t version = RecordVersion;
    io.u32(version, true);
    io.u32(clock.accumulatedMs, true);
    std::uint8_t reserved = 0;
    io.u8(reserved, true);
    io.i32(clock.lastEffectId, true);
    // The counts go in the order particles, nodes, emitters, forces, references, which is not the
    // order of the records below. Load unpacks them in this same order.
    std::int32_t counts[5] = {static_cast<std::int32_t>(s.particles.size()), static_cast<std::int32_t>(s.nodes.size()),
                              static_cast<std::int32_t>(active.size()), static_cast<std::int32_t>(s.forces.size()),
                              static_cast<std::int32_t>(s.references.size())};
    for (std::int32_t& c : counts)
        io.i32(c, true);
    for (PoofParticleDesc* p : s.particles)
        transferParticle(io, *p, true, RecordVersion);
    // Forces come before references, references before nodes and nodes before emitters, so that on
    // loading the things a record needs in order to be created already exist.
    for (PoofForce* f : s.forces)
        transferForce(io, *f, true);
    for (PoofForceRef* r : s.references) {
        std::int32_t force = indexOf(r->force);
        io.i32(r->saveIndex, true);
        io.i32(r->age, true);
        io.vec(r->position, true);
        io.i32(force, true);
    }
    for (PoofEmitterDesc* node : s.nodes) {
        // Slot 0 is the particle, 1 to 3 the children, 4 to 19 the force references and 20 to 29
        // the attached children.
        std::int32_t v[1 + 3 + 16 + 10];
        v[0] = indexOf(node->particle);
        v[1] = indexOf(node->birthChild);
        v[2] = indexOf(node->trailChild);
        v[3] = indexOf(node->deathChild);
        // The four groups are interleaved by k. For k = 2, slots 12 to 15 hold the third birth,
        // tick, death and carried reference in that order.
        for (int k = 0; k < 4; ++k) {
            v[4 + 4 * k] = indexOf(node->birthForces[k]);
            v[5 + 4 * k] = indexOf(node->tickForces[k]);
            v[6 + 4 * k] = indexOf(node->deathForces[k]);
            v[7 + 4 * k] = indexOf(node->carriedForces[k]);
        }
        for (int k = 0; k < 10; ++k)
            v[20 + k] = indexOf(node->attached[k]);
        io.i32(node->saveIndex, true);
        for (std::int32_t& x : v)
            io.i32(x, true);
    }
    for (PoofEmitter* e : active) {
        std::int32_t specIndex = indexOf(e->spec);
        // A link to an inactive emitter is written as -1, since that emitter has no record to be
        // found again.
        std::int32_t parentIndex = e->parent && e->parent->active ? e->parent->saveIndex : -1;
        std::array<std::int32_t, 10> attachedIndex;
        for (int k = 0; k < 10; ++k)
            attachedIndex[k] = e->attached[k] && e->attached[k]->active ? e->attached[k]->saveIndex : -1;
        transferEmitter(io, *e, true, specIndex, parentIndex, attachedIndex);
    }
    return io.flush() ? 1 : 0;
}

// Rebuilds the lists in the order save wrote them. Nodes and emitters take two passes: the first
// creates them and the second turns stored indices into pointers, since an index may name a later
// record. Reference counts are not read but arise again as the links are made. After a result of
// 1, postLoad still has to run.
int Poof::load(std::FILE* file)
{
    // The code below uses s.clock without a null test, so the clock must exist once this call has
    // returned.
    initStatics();
    if (!ItemProcess::load(file))
        return 0;
    PoofState& s = poofState();
    PoofFields io(file);
    std::uint32_t version = 0;
    io.u32(version, false);
    // Version 1 and anything newer than RecordVersion are turned away before a single record is
    // created, so a plain return is enough here.
    if (!io.ok() || version > RecordVersion || version == 1)
        return 0;
    s.clock->loadedVersion = static_cast<std::int32_t>(version);
    io.u32(s.clock->accumulatedMs, false);
    // A step leaves at most one tick on the clock.
    s.clock->accumulatedMs = std::min(s.clock->accumulatedMs, TickMs);
    io.u8(s.clock->reserved, false);
    // The byte is read to keep the stream in step, then its value is thrown away.
    s.clock->reserved = 0;
    io.i32(s.clock->lastEffectId, false);
    auto& c = s.clock->counts;
    for (std::int32_t& count : c)
        io.i32(count, false);
    const std::int32_t P = c[0], E = c[1], N = c[2], F = c[3], R = c[4];
    // Creating a record links it into the shared lists at once, so from here on a bare return
    // would leave a half-built set behind. Failures below must go through this.
    auto refuse = [&] {
        poofDiscardAll();
        return 0;
    };
    // Checked before the loops, so a damaged count cannot drive a huge number of allocations. A
    // count of exactly 65536 is still accepted.
    if (!io.ok() || P < 0 || E < 0 || N < 0 || F < 0 || R < 0 || P > MaxDescriptions || E > MaxDescriptions ||
        F > MaxDescriptions || R > MaxDescriptions || N > MaxEmitters)
        return refuse();

    std::vector<PoofParticleDesc*> particles;
    std::vector<PoofForce*> forces;
    std::vector<PoofForceRef*> references;
    std::vector<PoofEmitterDesc*> nodes;
    std::size_t particleBytes = 0, forceBytes = 0;
    for (std::int32_t i = 0; i < P && io.ok(); ++i) {
        PoofParticleDesc* p = PoofParticleDesc::create();
        particles.push_back(p);
        const auto v = static_cast<std::int32_t>(version);
        // One measurement serves all the particles because a record's size depends on the version
        // alone. It uses the version read from the file, not the current one.
        if (i == 0)
            particleBytes = recordSize([&](PoofFields& f) { transferParticle(f, *p, true, v); });
        io.fill(particleBytes);
        transferParticle(io, *p, false, v);
        // The index must match the record's place, which is what lets lookUp treat an index as a
        // position. Failing the stream ends this loop, keeps the force loop from starting and
        // leads to the refusal after it.
        if (p->saveIndex != i + 1 || !particleInRange(*p))
            io.fail();
    }
    for (std::int32_t i = 0; i < F && io.ok(); ++i) {
        PoofForce* f = PoofForce::create();
        forces.push_back(f);
        if (i == 0)
            forceBytes = recordSize([&](PoofFields& sizer) { transferForce(sizer, *f, true); });
        io.fill(forceBytes);
        transferForce(io, *f, false);
        if (f->saveIndex != i + 1)
            io.fail();
    }
    // Answers for both loops above, and must precede the references, which point into the list of
    // forces.
    if (!io.ok())
        return refuse();
    for (std::int32_t i = 0; i < R && io.ok(); ++i) {
        std::int32_t own = 0, age = 0, force = -1;
        Vector3 position;
        io.fill(ReferenceBytes);
        io.i32(own, false);
        io.i32(age, false);
        io.vec(position, false);
        io.i32(force, false);
        PoofForce* target = nullptr;
        // A reference without a force is refused, so -1, which lookUp accepts, is caught by the
        // test on target.
        if (!io.ok() || own != i + 1 || !lookUp(forces, force, target) || !target)
            return refuse();
        // Creating the reference puts its count on the force. It also copies the force's position,
        // so the saved position has to be stored afterwards.
        PoofForceRef* r = PoofForceRef::create(target);
        r->age = age;
        r->position = position;
        r->saveIndex = own;
        references.push_back(r);
    }
    for (std::int32_t i = 0; i < E && io.ok(); ++i) {
        std::int32_t own = 0;
        std::int32_t v[1 + 3 + 16 + 10];
        io.fill(NodeBytes);
        io.i32(own, false);
        for (std::int32_t& x : v)
            io.i32(x, false);
        PoofParticleDesc* particle = nullptr;
        // The particle is required: PoofEmitterDesc::create returns null without one, and the node
        // is used straight after that call.
        if (!io.ok() || own != i + 1 || !lookUp(particles, v[0], particle) || !particle)
            return refuse();
        PoofEmitterDesc::Forces groups[4] = {};
        // Reverses the interleaving done by save. With k = 2 and g = 1, entry 13 goes to the third
        // slot of the tick forces. An empty slot, stored as -1, stays null.
        for (int k = 0; k < 4; ++k)
            for (int g = 0; g < 4; ++g)
                if (!lookUp(references, v[4 + 4 * k + g], groups[g][k]))
                    return refuse();
        // The children are passed as null because they may be nodes not read yet. The particle and
        // the force references are already known, so create counts those.
        PoofEmitterDesc* node = PoofEmitterDesc::create(particle, nullptr, nullptr, nullptr, groups[0], groups[1],
                                                        groups[2], groups[3]);
        node->saveIndex = own;
        nodes.push_back(node);
        // Keeps the 13 child indices for the next pass and steps over the 16 force entries: k = 0
        // to 2 takes v[1] to v[3], and k = 3 to 12 takes v[20] to v[29].
        for (int k = 0; k < 13; ++k)
            node->loadedIndices[k] = v[1 + (k < 3 ? k : 16 + k)];
    }
    if (!io.ok())
        return refuse();
    for (PoofEmitterDesc* node : nodes) {
        PoofEmitterDesc* children[13] = {};
        // All 13 indices are resolved before one is stored, so a refusal here leaves this node
        // with no child it has not counted.
        for (int k = 0; k < 13; ++k)
            if (!lookUp(nodes, node->loadedIndices[k], children[k]))
                return refuse();
        node->birthChild = children[0];
        node->trailChild = children[1];
        node->deathChild = children[2];
        for (int k = 0; k < 10; ++k)
            node->attached[k] = children[3 + k];
        // Create saw no children, so their counts are taken here, one per filled slot. Without
        // this, releaseHeld would give back counts that were never taken.
        for (PoofEmitterDesc* child : children)
            if (child)
                child->addRef();
    }
    // Has to wait until the nodes are all linked, since a loop may run through one later in the
    // list. A record in which a node starts itself through birth or attached children is refused.
    for (PoofEmitterDesc* node : nodes) {
        std::vector<const PoofEmitterDesc*> path;
        if (startsLoop(node, path))
            return refuse();
    }

    // These three vectors run in parallel: entry i of each belongs to emitter i.
    std::vector<PoofEmitter*> loaded;
    std::vector<std::int32_t> parents;
    std::vector<std::array<std::int32_t, 10>> children;
    std::size_t emitterBytes = 0;
    for (std::int32_t i = 0; i < N && io.ok(); ++i) {
        auto e = std::make_unique<PoofEmitter>();
        e->reset();
        std::int32_t specIndex = -1, parentIndex = -1;
        std::array<std::int32_t, 10> attachedIndex{};
        // The first emitter is measured straight after its reset; its values do not affect the
        // size.
        if (i == 0)
            emitterBytes = recordSize(
                [&](PoofFields& f) { transferEmitter(f, *e, true, specIndex, parentIndex, attachedIndex); });
        io.fill(emitterBytes);
        transferEmitter(io, *e, false, specIndex, parentIndex, attachedIndex);
        PoofEmitterDesc* node = nullptr;
        // Both frame numbers must lie within 0 to 9, and a position that is infinite or not a
        // number is refused. An emitter must also name a node, so -1 is not accepted for
        // specIndex.
        if (!io.ok() || e->saveIndex != i + 1 || !lookUp(nodes, specIndex, node) || !node || e->frame < 0 ||
            e->frame >= 10 || e->childFrame < 0 || e->childFrame >= 10 || !std::isfinite(e->position.x) ||
            !std::isfinite(e->position.y) || !std::isfinite(e->position.z))
            return refuse();
        // The emitter holds one count on its node. The active flag is not in the record because
        // only active emitters are saved, so it is set here together with the count of active
        // ones.
        e->spec = node;
        node->addRef();
        e->active = 1;
        ++s.activeCount;
        // Taken before the move below empties e. The emitter itself stays where it is in memory,
        // so this raw pointer remains valid for the linking pass.
        loaded.push_back(e.get());
        parents.push_back(parentIndex);
        children.push_back(attachedIndex);
        // The first TableSize emitters fill the table from slot 0 and the rest go to the overflow
        // in file order.
        if (i < TableSize) {
            s.table[static_cast<std::size_t>(i)] = std::move(e);
            ++s.tableCount;
        } else {
            s.overflow.push_back(std::move(e));
        }
    }
    if (!io.ok())
        return refuse();
    // Follows the same index rules as lookUp, over the emitters just loaded.
    auto emitterAt = [&](std::int32_t index, PoofEmitter*& out) {
        out = nullptr;
        if (index == -1)
            return true;
        if (index < 1 || index > static_cast<std::int32_t>(loaded.size()))
            return false;
        out = loaded[static_cast<std::size_t>(index - 1)];
        return true;
    };
    // Runs once all the emitters exist, as a parent or attached emitter may have been saved after
    // the one that names it.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (!emitterAt(parents[i], loaded[i]->parent))
            return refuse();
        // An attached emitter was spawned from the node's attached node in the same slot; holding to
        // that keeps the emitters' attachments as free of loops as the nodes' are.
        for (std::size_t k = 0; k < 10; ++k) {
            // Bound by reference, so emitterAt writes straight into the emitter's slot. If the
            // node has nothing attached in slot k, an emitter named there is refused, since a
            // loaded emitter's spec is not null.
            PoofEmitter*& child = loaded[i]->attached[k];
            if (!emitterAt(children[i][k], child) || (child && child->spec != loaded[i]->spec->attached[k]))
                return refuse();
        }
    }
    return 1;
}

// Second half of loading, to be called after load has succeeded. It goes over the active emitters,
// calling reattach on them, and steps the system last, so that the step finds them already
// reattached.
void Poof::postLoad()
{
    poofState().forEachEmitter([](PoofEmitter& e) {
        if (e.active)
            e.reattach();
    });
    step(0);
}
