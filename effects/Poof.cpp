/*
 * Runs the particle system over one shared state: a fixed table of reusable records, an overflow
 * list for a full table, and lists of reference-counted descriptions. startEffect and spawn get a
 * record from place and start it; step then turns world time into ticks, updates the active
 * records and ages the force references. Finished particles stay as inactive records for reuse.
 * The clock has to exist before effects can start: initStatics makes it, freeAll drops it, and
 * exists and step test it.
 */
#include "effects/Poof.h"

#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofState.h"
#include "platform/win/Time.h"
#include "world/Item.h"

#include <algorithm>
#include <climits>

Poof* poof = nullptr;

PoofState& poofState()
{
    // Never destroyed: particles hold item handles, whose table may be gone at exit.
    static PoofState* state = new PoofState;
    return *state;
}

namespace {

// Frees every record of a list whose count is 0, oldest first.
template <typename T, typename OnFree>
void collect(std::vector<T*>& list, OnFree onFree)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        T* record = list[i];
        if (record->refCount == 0) {
            onFree(record);
            delete record;
            list[i] = nullptr;
        }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void collectGarbage()
{
    PoofState& s = poofState();
    // Nodes go first, and references before forces: freeing a holder lowers counts in later lists,
    // so a force whose last reference dies here is freed in the same pass.
    collect(s.nodes, [](PoofEmitterDesc* node) { node->releaseHeld(); });
    collect(s.particles, [](PoofParticleDesc*) {});
    collect(s.references, [](PoofForceRef* ref) {
        if (ref->force)
            ref->force->release();
    });
    collect(s.forces, [](PoofForce*) {});
}

// Stops every active emitter silently (or drops it as it is) and frees the emitters and every
// description.
void freeEmittersAndDescriptions(bool stopFirst = true)
{
    PoofState& s = poofState();
    s.forEachEmitter([&](PoofEmitter& e) {
        if (e.active && stopFirst)
            e.stop(true, true);
        e.active = 0;
    });
    s.overflow.clear();
    for (auto& slot : s.table)
        slot.reset();
    s.tableCount = 0;
    s.activeCount = 0;
    // All nodes let go of what they hold before the first one is deleted, so that releaseHeld can
    // still reach other nodes of the list.
    for (PoofEmitterDesc* node : s.nodes)
        node->releaseHeld();
    for (PoofEmitterDesc* node : s.nodes)
        delete node;
    for (PoofParticleDesc* p : s.particles)
        delete p;
    for (PoofForceRef* r : s.references)
        delete r;
    for (PoofForce* f : s.forces)
        delete f;
    s.nodes.clear();
    s.particles.clear();
    s.references.clear();
    s.forces.clear();
}

} // namespace

void poofDiscardAll()
{
    // Skips stop, and with it the world calls that stop makes for sounds, lights and items; the
    // clock and statistics stay.
    freeEmittersAndDescriptions(false);
}

namespace {

float drawUnit()
{
    PoofState& s = poofState();
    // A 16-bit linear congruential step; the cast keeps it modulo 65536. State 1 goes to 39022,
    // which read as a signed 16-bit number is -26514 and gives about -0.809.
    s.randomState = static_cast<std::uint16_t>(s.randomState * 25173u + 13849u);
    return static_cast<float>(static_cast<std::int16_t>(s.randomState)) / 32768.0f;
}

bool sameItem(const ItemHandle& a, const Item* b)
{
    return b && a.get() == b;
}

} // namespace

Poof::Poof()
{
    setName("Poof");
    setRunMask(RunMask);
    procType = ProcType;
    poof = this;
}

Poof::~Poof()
{
    if (poof == this)
        poof = nullptr;
}

Poof* Poof::create()
{
    auto* process = new Poof;
    initStatics();
    return process;
}

void Poof::initStatics()
{
    PoofState& s = poofState();
    if (!s.clock)
        s.clock = std::make_unique<PoofClock>();
    if (!s.statistics)
        s.statistics = std::make_unique<PoofStatistics>();
    s.activeCount = 0;
    s.tableCount = 0;
    // The caller has freed the records before; any left are dropped with their items.
    for (auto& slot : s.table)
        slot.reset();
    s.overflow.clear();
    PoofSpellSounds::resolve();
}

bool Poof::exists()
{
    return poofState().clock != nullptr;
}

void Poof::run()
{
    step();
    PoofState& s = poofState();
    if (s.statistics)
        s.statistics->frameDone(win::getTickCount());
}

void Poof::terminate()
{
    if (poof == this)
        poof = nullptr;
    Process::terminate();
}

void Poof::step()
{
    step(PoofWorld::get().frameStepMs());
}

void Poof::step(std::uint32_t elapsedMs)
{
    PoofState& s = poofState();
    if (!s.clock)
        return;
    collectGarbage();
    // Records without an active one mean that the last particle has ended: the else branch then
    // frees the records and all descriptions, whatever their counts. With no records at all the
    // clock just keeps running.
    if (s.activeCount != 0 || (s.tableCount == 0 && s.overflow.empty())) {
        s.clock->accumulatedMs += elapsedMs;
        int ticks = 0;
        // However many ticks fit, the particles are updated once. With 150 ms stored the loop
        // leaves 18 and counts 2, and one update follows. Exactly 66 ms stays stored, since the
        // test is strict.
        while (s.clock->accumulatedMs > TickMs) {
            s.clock->accumulatedMs -= TickMs;
            ++ticks;
        }
        if (ticks == 0)
            return;
        for (auto& node : s.overflow)
            if (node->active)
                node->update();
        // A child started during this loop is updated in the same tick if its slot is still ahead,
        // and in the next one if its slot has been passed.
        for (int i = 0; i < TableSize; ++i)
            if (s.table[i] && s.table[i]->active)
                s.table[i]->update();
        // References age after the particles have read them, once a tick however many particles
        // share one, and stop at endTick + 1.
        for (PoofForceRef* ref : s.references)
            if (ref->force && ref->age <= ref->force->endTick)
                ++ref->age;
        if (s.statistics)
            s.statistics->frame[PoofStatistics::Particles] += static_cast<std::uint32_t>(s.activeCount);
    } else {
        freeEmittersAndDescriptions();
        s.clock->accumulatedMs = 0;
    }
}

void Poof::freeAll()
{
    PoofState& s = poofState();
    freeEmittersAndDescriptions();
    s.clock.reset();
    s.statistics.reset();
}

void Poof::reattachAll()
{
    poofState().forEachEmitterOverflowFirst([](PoofEmitter& e) {
        if (e.active)
            e.reattachToBone();
    });
}

bool Poof::stopEffect(int effectId, bool immediately)
{
    PoofState& s = poofState();
    bool found = false;
    s.forEachEmitter([&](PoofEmitter& e) {
        if (e.active && e.getEffectId() == effectId) {
            e.stop(false, immediately);
            found = true;
        }
    });
    if (immediately && s.clock) {
        // Death children of an immediate stop begin at lifetime - 1 and need two updates to end:
        // the first raises the age to the lifetime, the second stops them. While flushing is set,
        // stops inside these steps shorten their own death children the same way.
        s.clock->flushing = 1;
        step();
        step();
        s.clock->flushing = 0;
    }
    return found;
}

bool Poof::stopEffectsOnItem(ItemHandle item)
{
    Item* record = item.get();
    item.release();
    if (!Item::isLive(record))
        return false;
    bool found = false;
    poofState().forEachEmitter([&](PoofEmitter& e) {
        if (e.active && e.particle() && sameItem(e.particle()->sourceItem, record)) {
            e.stop(false, false);
            found = true;
        }
    });
    return found;
}

bool Poof::stopEffectsOnBone(std::int32_t bone, ItemHandle item)
{
    Item* record = item.get();
    item.release();
    if (!Item::isLive(record))
        return false;
    bool found = false;
    poofState().forEachEmitter([&](PoofEmitter& e) {
        PoofParticleDesc* p = e.particle();
        if (e.active && p && p->attachBone == bone && sameItem(p->attachItem, record)) {
            e.stop(false, false);
            found = true;
        }
    });
    return found;
}

PoofEmitter* Poof::findEmitterOfItem(ItemHandle item)
{
    Item* record = item.get();
    item.release();
    PoofEmitter* found = nullptr;
    if (!Item::isLive(record))
        return nullptr;
    poofState().forEachEmitter([&](PoofEmitter& e) {
        if (!found && e.active && sameItem(e.item, record))
            found = &e;
    });
    return found;
}

int Poof::newEffectId()
{
    PoofState& s = poofState();
    if (!s.clock)
        s.clock = std::make_unique<PoofClock>();
    const int last = s.clock->lastEffectId;
    // startEffect and spawn read 0 as a description without an id, so the count wraps from INT_MAX
    // to 1, not to 0; a negative stored value also restarts at 1.
    s.clock->lastEffectId = last >= INT_MAX || last < 0 ? 1 : last + 1;
    return s.clock->lastEffectId;
}

namespace {
// A record for a new particle: a reused inactive table record, a new one in the first empty slot,
// or (full table) a new overflow node when allowed. reused tells which.
PoofEmitter* place(bool overflowAllowed, bool& reused)
{
    PoofState& s = poofState();
    // Finished records are reused first, so the table grows only when all its records are active.
    // The record returned is still inactive: start has to activate it before the next call, or it
    // would be handed out again.
    for (auto& slot : s.table)
        if (slot && !slot->active) {
            reused = true;
            return slot.get();
        }
    reused = false;
    for (auto& slot : s.table)
        if (!slot) {
            slot = std::make_unique<PoofEmitter>();
            ++s.tableCount;
            return slot.get();
        }
    if (!overflowAllowed)
        return nullptr;
    s.overflow.push_front(std::make_unique<PoofEmitter>());
    return s.overflow.front().get();
}
} // namespace

PoofEmitter* Poof::startEffect(PoofEmitterDesc* node)
{
    if (!exists() || !node || !node->particle)
        return nullptr;
    if (node->particle->effectId == 0)
        node->particle->effectId = newEffectId();
    bool reused = false;
    PoofEmitter* e = place(true, reused);
    // The reference keeps collectGarbage from freeing the node while the particle reads it through
    // spec.
    node->addRef();
    PoofState& s = poofState();
    ++s.startDepth;
    e->start(node, nullptr, false, reused);
    --s.startDepth;
    if (s.statistics)
        ++s.statistics->frame[PoofStatistics::New];
    return e;
}

PoofEmitter* Poof::spawn(PoofEmitterDesc* node, PoofEmitter* parent, bool attached)
{
    PoofState& s = poofState();
    // The depth counts starts within starts, so a chain of birth or attached children that leads
    // back to itself ends once 32 starts are nested.
    if (!exists() || !node || !node->particle || s.startDepth >= MaxStartDepth)
        return nullptr;
    if (node->particle->effectId == 0)
        node->particle->effectId = newEffectId();
    bool reused = false;
    PoofEmitter* e = place(node->particle->essential != 0, reused);
    if (!e)
        return nullptr;
    node->addRef();
    ++s.startDepth;
    e->start(node, parent, attached, reused);
    --s.startDepth;
    if (s.statistics)
        ++s.statistics->frame[PoofStatistics::New];
    return e;
}

void Poof::seedRandom(std::uint16_t state)
{
    poofState().randomState = state;
}

float Poof::randomUnit()
{
    return drawUnit();
}

float Poof::randomSigned(float a)
{
    return drawUnit() * a;
}

float Poof::randomSignedInt(int n)
{
    return drawUnit() * static_cast<float>(n);
}

float Poof::randomBetween(float lo, float hi)
{
    // The draw u is moved from -1..1 to 0..1: between 2 and 6, u = -1 gives 2 and u = 0 gives 4.
    return lo + (hi - lo) * (drawUnit() + 1.0f) * 0.5f;
}

float Poof::randomBetweenInt(int lo, int hi)
{
    // The bounds are whole but the result is not rounded: between 0 and 5, u = 0 gives 2.5.
    return static_cast<float>(lo) + static_cast<float>(hi - lo) * (drawUnit() + 1.0f) * 0.5f;
}

int Poof::activeCount()
{
    return poofState().activeCount;
}

int Poof::tableCount()
{
    return poofState().tableCount;
}

int Poof::overflowCount()
{
    return static_cast<int>(poofState().overflow.size());
}

std::uint32_t Poof::accumulatedMs()
{
    const PoofState& s = poofState();
    return s.clock ? s.clock->accumulatedMs : 0;
}

PoofEmitter* Poof::tableSlot(int index)
{
    return index >= 0 && index < TableSize ? poofState().table[index].get() : nullptr;
}

bool Poof::touchItems()
{
    const PoofState& s = poofState();
    return !s.clock || s.clock->touchItems != 0;
}

void Poof::setTouchItems(bool on)
{
    if (PoofState& s = poofState(); s.clock)
        s.clock->touchItems = on ? 1 : 0;
}

bool Poof::flushing()
{
    const PoofState& s = poofState();
    return s.clock && s.clock->flushing != 0;
}

int Poof::descriptionCount()
{
    const PoofState& s = poofState();
    return static_cast<int>(s.particles.size() + s.nodes.size() + s.forces.size() + s.references.size());
}

void Poof::countActive(int delta)
{
    // step reads this count to choose between ticking and freeing everything, so it must change
    // once per real flag change, as PoofEmitter::setActive sees to.
    poofState().activeCount += delta;
}
