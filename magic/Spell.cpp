/*
 * Carries a spell process through its life: joining the magic manager's queue, answering events of
 * the cast animation, ending, and being saved or taken across a map change. A spell joins the
 * queue in its full constructor or in restoreState; both fill the fields registerSpell reads
 * before calling it, since that call can fire the end callback and suspend the spell. The way out
 * is terminate, which also lets the next spell in the queue resume. Animation callbacks and list
 * entries know a spell by pid and resolve it through live, so a terminated spell is not reached.
 */
#include "magic/Spell.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/SaveFields.h"
#include "magic/MagicManager.h"
#include "magic/SpellSnapshot.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace {

// Contact events of the cast animation: (animation id, event value, item, pid, second).
void castContact(std::int32_t animationId, std::int32_t value, const ItemHandle&, std::int32_t pid, std::int32_t)
{
    if (Spell* spell = Spell::live(pid))
        spell->onCastContact(animationId, value);
}

// The cast animation ended or was replaced: (animation id, pid, item, second, 0).
void castAnimationEnd(std::int32_t animationId, std::int32_t pid, const ItemHandle&, std::int32_t, std::int32_t)
{
    if (Spell* spell = Spell::live(pid))
        spell->onCastAnimationEnd(animationId);
}

} // namespace

Spell* Spell::live(int pid)
{
    Process* process = getProcess(pid);
    if (!process || process->hasFlag(FlagTerminated) || !isSpellProcType(process->getProcType()))
        return nullptr;
    // Companion processes share the spells' procType range but are no spells.
    return dynamic_cast<Spell*>(process);
}

void Spell::destroyItem(Item* item)
{
    if (!Item::isLive(item))
        return;
    if (UsecodeWorld* world = usecodeWorld())
        world->destroyItem(item);
    else
        ItemHandle(item).destroy();
}

QOAnimCon* Spell::animControllerOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    Element* element = world && Item::isLive(item) ? world->element(item) : nullptr;
    return element ? element->animController : nullptr;
}

void Spell::registerCallbacks()
{
    FrameCallbackTable::setAnimation(CastContactCallback, castContact);
    FrameCallbackTable::setAnimation(CastAnimationEndCallback, castAnimationEnd);
}

Spell::Spell(int spell, Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callbackIndex)
    : castFlags(flags), spellId(spell), castAnimation(animation), caster(casterItem), target(targetItem)
{
    // This type, 105, lies outside the range live() accepts. Until one of 106..154 or 169 replaces
    // it, the manager's walks take the spell for dead, and findActiveSpell would drop its entry.
    procType = BaseProcType;
    setEndCallback(callbackIndex);
    setName("Spell");
    setRunMask(63);
    if (magicManager)
        magicManager->registerSpell(this);
}

Spell::Spell()
{
    procType = BaseProcType;
    setName("Spell");
    setRunMask(63);
}

// Deleting a spell does not end it: the callback, the created item and the list entry are handled
// in terminate.
Spell::~Spell()
{
    createdItem.release();
    target.release();
    caster.release();
}

const SpellInfo* Spell::info() const
{
    return magicManager ? magicManager->getSpellInfo(spellId) : nullptr;
}

void Spell::setEndCallback(int index)
{
    endCallbackIndex = index;
    endCallbackSet = FrameCallbackTable::isValid(index);
}

void Spell::callEndCallback(int first)
{
    if (!endCallbackSet)
        return;
    // Index 0 from here on: a save or a carry-over taken later must not arm the callback again.
    const std::int32_t index = endCallbackIndex;
    // Cleared before the call, so a callback that ends this same spell cannot run twice. For the
    // same reason a queued spell that fired its callback early stays silent in terminate.
    endCallbackSet = false;
    endCallbackIndex = 0;
    if (FrameCallback callback = FrameCallbackTable::animation(index))
        callback(first, result, caster, 0, 0);
}

void Spell::terminate()
{
    if (ended || hasFlag(FlagTerminated)) {
        ItemProcess::terminate();
        return;
    }
    // Set before the steps below, which can lead back here: if the end callback terminates this
    // spell again, that call takes the branch above and goes straight to the base.
    ended = true;
    destroyItem(createdItem.get());
    if (Item* t = target.get(); Item::isLive(t) && t->type() == MarkerType)
        destroyItem(t);
    if (endCallbackSet) {
        // The animation gives up the callback first; otherwise it could run it once more after the
        // spell has.
        if (QOAnimCon* animation = animControllerOf(caster.get())) {
            const std::int32_t ids[4] = {endCallbackIndex, endCallbackIndex, endCallbackIndex, endCallbackIndex};
            animation->clearCallbacks(castAnimation, ids);
        }
        callEndCallback(EndedValue);
    }
    // Comes after the callback, so while that runs the spell is still listed and a suspended
    // follower still waits.
    if (magicManager)
        magicManager->unregisterSpell(this);
    logMessage("spell %d ended", spellId);
    ItemProcess::terminate();
}

void Spell::onCastContact(int, int) {}

void Spell::onCastAnimationEnd(int) {}

int Spell::save(std::FILE* file)
{
    // The layer is 15 words, 60 bytes: 11 values and 4 zero words, in the order load reads them. A
    // change to one side needs the same change on the other and a new layerVersion.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion)
        && writeWord(file, caster.save()) && writeWord(file, castFlags) && writeWord(file, createdItem.save())
        && writeInt(file, castAnimation) && writeInt(file, stage) && writeInt(file, spellId) && writeInt(file, result)
        && writeWord(file, upkeepMs) && writeWord(file, target.save()) && writeInt(file, endCallbackIndex)
        && writeZeros(file, 4);
    return written ? 1 : 0;
}

int Spell::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    // Everything is read into locals first, so another version or a short layer leaves this
    // class's fields as they were, although the base record is already loaded.
    std::uint32_t version = 0, casterRow = 0, flags = 0, createdRow = 0, upkeep = 0, targetRow = 0;
    std::int32_t animation = 0, loadedStage = 0, id = 0, loadedResult = 0, callback = 0;
    if (!readWord(file, version) || version != layerVersion || !readWord(file, casterRow) || !readWord(file, flags)
        || !readWord(file, createdRow) || !readInt(file, animation) || !readInt(file, loadedStage)
        || !readInt(file, id) || !readInt(file, loadedResult) || !readWord(file, upkeep)
        || !readWord(file, targetRow) || !readInt(file, callback) || !skipWords(file, 4))
        return 0;
    caster.load(casterRow);
    castFlags = flags;
    createdItem.load(createdRow);
    castAnimation = animation;
    stage = loadedStage;
    spellId = id;
    result = loadedResult;
    upkeepMs = upkeep;
    target.load(targetRow);
    // Whether the callback is armed is not saved but worked out again from the index. Nothing
    // registers here, unlike in restoreState: the place in the queue comes from the manager's own
    // record.
    setEndCallback(callback);
    return 1;
}

void Spell::saveState(SpellSnapshotNode& node)
{
    // Has to be taken before the spell ends, because terminate clears the callback index and
    // destroys the created item. The spellParam travels along here, though save leaves it out.
    auto snapshot = std::make_unique<SpellSnapshot>();
    snapshot->endCallbackIndex = endCallbackIndex;
    snapshot->caster = caster;
    snapshot->castFlags = castFlags;
    snapshot->spellParam = spellParam;
    snapshot->createdItem = createdItem;
    snapshot->castAnimation = castAnimation;
    snapshot->stage = stage;
    snapshot->spellId = spellId;
    snapshot->result = result;
    snapshot->upkeepMs = upkeepMs;
    snapshot->target = target;
    node.snapshot = std::move(snapshot);
}

void Spell::restoreState(SpellSnapshotNode& node)
{
    if (!node.snapshot)
        return;
    const SpellSnapshot& s = *node.snapshot;
    caster = s.caster;
    castFlags = s.castFlags;
    spellParam = s.spellParam;
    createdItem = s.createdItem;
    castAnimation = s.castAnimation;
    stage = s.stage;
    spellId = s.spellId;
    result = s.result;
    upkeepMs = s.upkeepMs;
    target = s.target;
    setEndCallback(s.endCallbackIndex);
    setName("Spell");
    setRunMask(63);
    // The reference s points into the snapshot, so nothing may read it after this line.
    node.snapshot.reset();
    if (magicManager)
        magicManager->registerSpell(this);
}
