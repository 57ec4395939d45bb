/*
 * Borrows an NPC for one conversation and returns it afterwards. The constructor moves the NPC and
 * takes the use block and the save lock; run() then steps through calling effect, conversation and
 * parting effect, waiting for each to end. However the process ends in play, terminate() gives
 * everything back, while the destructor frees only the holds on the game. Two flags, borrowed_ and
 * holdsGame_, record what is still owed, so each is returned once.
 */
#include "usecode/SpiritReturn.h"

#include "core/CrashBox.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

namespace spiritreturn {

constexpr std::uint32_t SolidFlag = 0x2;
constexpr int TranslucencyProperty = 32;
constexpr int Translucent = 255;
constexpr float OfferingDrop = 10000.0f;
constexpr float OfferingMargin = 1.0f;

const int noParameters[4] = {-1, -1, -1, -1};

WorldPoint pointOf(const Vector3& v)
{
    // The casts drop fractions toward zero: 12.9 becomes 12 and -3.5 becomes -3. The height must
    // fit 16 bits.
    return WorldPoint(static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y), static_cast<std::int16_t>(v.z));
}

} // namespace spiritreturn

SpiritReturnHooks& SpiritReturnHooks::get()
{
    static SpiritReturnHooks hooks;
    return hooks;
}

SpiritReturn::SpiritReturn(Item* callItem, Item* listener, int npc)
    : callItem_(callItem), listener_(listener), npc_(static_cast<std::uint16_t>(npc))
{
    setName("SpiritReturn");
    procType = 0;
    setRunMask(63);
    NPCRecord* record = getNpcRecord(npc);
    UsecodeWorld* world = usecodeWorld();
    SpiritReturnHooks& hooks = SpiritReturnHooks::get();
    // These checks come before anything is taken, so a failure here leaves borrowed_ and
    // holdsGame_ false and nothing to give back.
    if (!record || !world || !Item::isLive(callItem) || !hooks.moveNpc) {
        fail();
        return;
    }
    // Map and place are copied before the move, while the record still tells where the NPC came
    // from.
    savedMap_ = record->mapNumber;
    savedPosition_ = Vector3(static_cast<float>(record->positionX), static_cast<float>(record->positionY),
                             static_cast<float>(record->positionZ));
    Item* spirit = hooks.moveNpc(npc, world->currentMap(), world->position(callItem));
    if (!Item::isLive(spirit)) {
        fail();
        return;
    }
    borrowed_ = true;
    spiritItem_ = ItemHandle(spirit);
    // The old translucency has to be read before it is overwritten below; giveBack() restores this
    // value.
    savedTranslucency_ = world->getProperty(spirit, spiritreturn::TranslucencyProperty);
    spirit->setFlagWord(spirit->flags() & ~spiritreturn::SolidFlag);
    world->setProperty(spirit, spiritreturn::TranslucencyProperty, spiritreturn::Translucent);
    holdsGame_ = true;
    if (hooks.setUseBlock)
        hooks.setUseBlock(true);
    if (hooks.lockSaving)
        hooks.lockSaving(true);
    const WorldPoint at = world->position(spirit);
    logMessage("ritual: spirit %d called to %d %d", npc, static_cast<int>(at.x), static_cast<int>(at.y));
}

SpiritReturn::~SpiritReturn()
{
    // Deleted without ending (a load clears the processes): the game is given back its clicks and
    // its saving, not the NPC, which the loaded world holds where it was saved.
    releaseGame();
    for (ItemHandle* handle : {&callItem_, &listener_, &effectItem_, &spiritItem_})
        handle->release();
}

void SpiritReturn::giveBack()
{
    if (!borrowed_)
        return;
    // Cleared first, so a repeated call does nothing.
    borrowed_ = false;
    UsecodeWorld* world = usecodeWorld();
    // If the spirit's item is gone, its looks are skipped but the NPC is still sent home by
    // number.
    if (Item* spirit = spiritItem_.get(); spirit && world) {
        world->setProperty(spirit, spiritreturn::TranslucencyProperty, savedTranslucency_);
        spirit->setFlagWord(spirit->flags() | spiritreturn::SolidFlag);
    }
    if (SpiritReturnHooks::get().moveNpc)
        SpiritReturnHooks::get().moveNpc(npc_, savedMap_, spiritreturn::pointOf(savedPosition_));
    logMessage("ritual: spirit %d back on map %d at %d %d", static_cast<int>(npc_), savedMap_,
               static_cast<int>(savedPosition_.x), static_cast<int>(savedPosition_.y));
    // The save lock goes last, once the NPC is back in its place.
    releaseGame();
}

void SpiritReturn::releaseGame()
{
    // Both giveBack() and the destructor come here; the flag keeps a second call from releasing a
    // lock that this process no longer holds.
    if (!holdsGame_)
        return;
    holdsGame_ = false;
    const SpiritReturnHooks& hooks = SpiritReturnHooks::get();
    if (hooks.setUseBlock)
        hooks.setUseBlock(false);
    if (hooks.lockSaving)
        hooks.lockSaving(false);
}

void SpiritReturn::terminate()
{
    giveBack();
    ItemProcess::terminate();
}

bool SpiritReturn::keepEffect(int variant)
{
    // The emitter's item is kept as a handle so that run() can tell when the effect is over.
    // Without one the process fails, and the false result keeps the caller from advancing its
    // state.
    PoofEmitter* emitter = createSpellEffectAtItem(CallEffect, variant, spiritItem_.get(), spiritreturn::noParameters);
    effectItem_ = emitter ? emitter->item : ItemHandle();
    if (effectItem_.get())
        return true;
    fail();
    return false;
}

void SpiritReturn::run()
{
    // The spirit can vanish between runs, and no later state can work without it.
    if (!spiritItem_.get()) {
        fail();
        return;
    }
    switch (state_) {
    case 0:
        if (keepEffect(3))
            state_ = 1;
        return;
    case 1: {
        // An effect has ended when its handle no longer finds an item; until then each run returns
        // here.
        if (effectItem_.get())
            return;
        auto start = SpiritReturnHooks::get().startConversation;
        // With a conversation the process sleeps until it ends and resumes in state 2. An NPC that
        // has none goes to the parting effect on the next run.
        if (Process* talk = start ? start(npc_, spiritItem_.get(), listener_.get()) : nullptr)
            waitFor(talk);
        state_ = 2;
        return;
    }
    case 2:
        // The flag is set after the conversation and only for NPC 126; the altar's spirit, 244,
        // leaves it alone.
        if (npc_ == CalledSpirit)
            GlobalFlags::set(CalledFlag, 1);
        if (keepEffect(7))
            state_ = 3;
        return;
    default:
        // The parting effect is over, and fail() is the normal end: it leads to the NPC's return.
        if (!effectItem_.get())
            fail();
    }
}

void placeSpiritOffering(UsecodeArgs* args)
{
    Item* offering = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(offering) || !world || (offering->flags() & SpiritReturn::OfferedFlag))
        return;
    const Vector3 at = Vector3::fromPosition(world->position(offering));
    // The sweep goes straight down from the offering to find what it was dropped on.
    Item* below = world->sweepHits(offering, at, at - Vector3(0.0f, 0.0f, spiritreturn::OfferingDrop), spiritreturn::OfferingMargin);
    // The altar is any type derived from it, as the honor shrine's talking object is.
    const Type* altar = Type::get(SpiritReturn::AltarType);
    // The chain is compared by the address of the altar's type record; a negative result means
    // that neither this type nor one it derives from is the altar.
    if (!Item::isLive(below) || !altar ||
        Type::findInChain(below->type(), [altar](const Type& type) { return &type == altar; }) < 0)
        return;
    new SpiritReturn(offering, args->other.get(), SpiritReturn::AltarSpirit);
    // This mark is what the test at the top looks for, so dropping the same offering again calls
    // nobody.
    offering->setFlagWord(offering->flags() | SpiritReturn::OfferedFlag);
}
