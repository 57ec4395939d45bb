// The four description records: creation, linking into the particle system's lists and the
// references they hold.
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/PoofSpellSounds.h"
#include "effects/detail/PoofState.h"

#include "world/Item.h"

// Supplies what the class's own initialisers leave out: the two frame arrays, the bone number and
// the overlay material.
PoofParticleDesc::PoofParticleDesc()
{
    // frameTypes and frameTicks have no initialiser in the class, so without these two fills they
    // would hold indeterminate values. All ten slots are set although frameCount starts at 1,
    // because saving writes the ten slots whatever the count.
    frameTypes.fill(DefaultType);
    frameTicks.fill(1);
    attachBone = PoofSpellSounds::bone(PoofSpellSounds::Root);
    overlayMaterial = Material{};
    overlayMaterial.bitmapId = 0;
    overlayMaterial.baseAlpha = 0;
    overlayMaterial.alpha = 0;
    overlayMaterial.flags = Material::Blended;
}

PoofParticleDesc* PoofParticleDesc::create(const ItemHandle& source)
{
    auto* spec = new PoofParticleDesc;
    if (Item::isLive(source.get()))
        spec->sourceItem = source;
    poofState().particles.push_back(spec);
    return spec;
}

PoofForce* PoofForce::create(std::uint8_t kind)
{
    auto* force = new PoofForce;
    force->kind = kind;
    poofState().forces.push_back(force);
    return force;
}

PoofForceRef* PoofForceRef::create(PoofForce* force)
{
    if (!force)
        return nullptr;
    // The position is copied, so moving the force later leaves this reference where it was. The
    // new reference's own refCount stays 0 until a node takes it.
    auto* ref = new PoofForceRef;
    ref->force = force;
    ref->position = force->position;
    force->addRef();
    poofState().references.push_back(ref);
    return ref;
}

PoofEmitterDesc* PoofEmitterDesc::create(PoofParticleDesc* particle, PoofEmitterDesc* birthChild,
                                         PoofEmitterDesc* trailChild, PoofEmitterDesc* deathChild,
                                         const Forces& birthForces, const Forces& tickForces, const Forces& deathForces,
                                         const Forces& carriedForces, const Attached& attached)
{
    if (!particle)
        return nullptr;
    auto* node = new PoofEmitterDesc;
    node->particle = particle;
    node->birthChild = birthChild;
    node->trailChild = trailChild;
    node->deathChild = deathChild;
    node->birthForces = birthForces;
    node->tickForces = tickForces;
    node->deathForces = deathForces;
    node->carriedForces = carriedForces;
    node->attached = attached;
    // One count is taken for each filled slot, so a child or reference named in two slots is
    // counted twice; releaseHeld gives back one per slot and the two must stay in step. The node's
    // own count is not raised here.
    particle->addRef();
    for (PoofEmitterDesc* child : {birthChild, trailChild, deathChild})
        if (child)
            child->addRef();
    for (const Forces* group : {&birthForces, &tickForces, &deathForces, &carriedForces})
        for (PoofForceRef* ref : *group)
            if (ref)
                ref->addRef();
    for (PoofEmitterDesc* child : attached)
        if (child)
            child->addRef();
    poofState().nodes.push_back(node);
    return node;
}

// Undoes the counts taken by create, or by the loader when it links children itself. Slots are
// cleared as they are released, so a second call finds nulls and lowers nothing twice.
void PoofEmitterDesc::releaseHeld()
{
    if (particle)
        particle->release();
    for (PoofEmitterDesc* child : {birthChild, trailChild, deathChild})
        if (child)
            child->release();
    for (Forces* group : {&birthForces, &tickForces, &deathForces, &carriedForces})
        for (PoofForceRef*& ref : *group)
            if (ref) {
                ref->release();
                ref = nullptr;
            }
    for (PoofEmitterDesc*& child : attached)
        if (child) {
            child->release();
            child = nullptr;
        }
    particle = nullptr;
    birthChild = trailChild = deathChild = nullptr;
}
