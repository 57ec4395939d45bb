/*
 * Fills in the function pointers through which combat, creature casting, death and the NPC code
 * reach the magic manager, camera, game view, interface bar and trigger system. One install
 * function assigns them, and its lambdas capture nothing: they look up the global managers when
 * called, so the pointers may be set before those managers exist. A missing manager turns a call
 * into a no-op or into a null, zero or false answer. Pending actions take a separate path, in
 * which a callback index picks a function from a table built at compile time. The cast lock must
 * be assigned before the death services, which copy it.
 */
#include "shell/GameAvatarCombat.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "core/WorldPoint.h"
#include "motion/animation/FrameCallbackTable.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/AvatarControl.h"
#include "creatures/humanoid/StatueFighterCombatant.h"
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"
#include "magic/SpellInfo.h"
#include "magic/spells/SpellSummonUndead.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NpcHudSignal.h"
#include "scene/Element.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "world/ItemCreation.h"

#include <array>
#include <utility>

namespace {

constexpr int CastAnimationDefault = -1;
// Handed to castSpell with the avatar's casts. Creatures' casts bring their own animation and
// callback numbers.
constexpr int CastCallback = 16;
constexpr int TargetingArgument = 2;

const SpellInfo* row(std::int32_t spell)
{
    return magicManager ? magicManager->getSpellInfo(spell) : nullptr;
}

CameraController* camera()
{
    return gameApp ? gameApp->camera : nullptr;
}

// A pending action runs its persistent callback's animation function: the value as its
// parameter, the first handle as its item and the rows of the other two as its two words.
template <int Index>
void runPendingEntry(std::int32_t value, ItemHandle& first, ItemHandle& second, ItemHandle& third)
{
    // The table is asked again at the time of the call, and an index without an animation function
    // does nothing. The second and third handles travel as the 32-bit words that save() gives,
    // because the callback takes plain integers there.
    if (FrameCallback run = FrameCallbackTable::animation(Index))
        run(0, value, first, static_cast<std::int32_t>(second.save()), static_cast<std::int32_t>(third.save()));
}

// Expands the sequence 0, 1, 2... into an array whose element i is runPendingEntry<i>, so that an
// index known only at run time can pick a function whose index is a template argument. The
// sequence must start at 0 and have no gaps, as make_index_sequence gives, or position and index
// would differ.
template <std::size_t... Index>
constexpr std::array<AvatarPendingCallback, sizeof...(Index)> pendingEntries(std::index_sequence<Index...>)
{
    return {&runPendingEntry<static_cast<int>(Index)>...};
}

// Null both without a game view and for a view that has no bar, so callers need a single test.
InterfaceBar* hud()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

void installDeathServices()
{
    AvatarDeathServices& d = AvatarDeathProcess::services;
    // This copies the pointer's present value. A later change of the combatant's setCastLock would
    // not reach the death process.
    d.setCastLock = AvatarCombatant::services.setCastLock;
    d.disableGameView = [] {
        if (GameViewGump* view = gameViewGump()) {
            view->closeContainerGumps();
            view->setInputEnabled(0);
        }
    };
    d.hideHud = [] {
        if (InterfaceBar* bar = hud()) {
            bar->setMode(2);
            bar->showSlots(false);
            bar->setShown(InterfaceBar::Breath, false);
        }
    };
    d.frameTime = [] { return static_cast<std::int32_t>(frameStep); };
    // Tells the caller whether the journal was opened. Without a bar, or with a bar that has no
    // journal element, it answers false and openJournal is not called.
    d.openJournal = [] {
        InterfaceBar* bar = hud();
        if (!bar || !bar->getElement(InterfaceBar::Journal))
            return false;
        openJournal(JournalBook::Journal);
        return true;
    };
}

} // namespace

AvatarPendingCallback resolvePendingCallback(std::int32_t index)
{
    static constexpr auto entries = pendingEntries(std::make_index_sequence<FrameCallbackTable::size>());
    // The range test comes first, so that neither the callback table nor the array is read with a
    // bad index. An entry without an animation function gives null here, though its array element
    // exists and would just do nothing, so the caller can tell that there is nothing to run.
    if (!FrameCallbackTable::isValid(index) || !FrameCallbackTable::animation(index))
        return nullptr;
    return entries[static_cast<std::size_t>(index)];
}

void installGameAvatarCombat()
{
    // Creatures cast through the magic manager; a summoning tells them the creature it raised.
    CreatureSpellCaster::cast = [](Item* caster, int spell, Item* target, std::uint32_t parameter, int animation,
                                   int callback) {
        CreatureCast cast;
        if (magicManager)
            cast.spell = magicManager->castSpell(caster, spell, target, parameter, animation, callback);
        // Asked after the cast, with whatever spell it returned. Without a magic manager that is
        // the default value of CreatureCast.
        cast.created = SpellSummonUndead::summonedBy(cast.spell);
        return cast;
    };
    // Answers false and leaves out untouched when the spell has no row.
    CreatureSpellCaster::spellRow = [](int spell, CreatureSpellRow& out) {
        const SpellInfo* info = row(spell);
        if (!info)
            return false;
        // The values fill the struct by position, so their order must follow the order of
        // CreatureSpellRow's fields.
        out = {info->id, info->targetMode, info->flags, info->minDamage, info->maxDamage, info->manaCost};
        return true;
    };
    CreatureSpellCaster::isSpellActive = [](int spell, Item* caster) {
        return magicManager && magicManager->findActiveSpellByCaster(spell, caster) != nullptr;
    };
    TriggerOnAvatarCombatant::runTrigger = [](Item* item, int script) {
        if (triggerSystem)
            triggerSystem->triggerItem(item, script, 0);
    };
    // A model is seen while the view drew it in its last frame.
    StatueFighterCombatant::visibleFromView = [](Item* item) {
        // No item, or an item without a model, counts as not seen.
        const Element* model = item ? item->getElement() : nullptr;
        return model && !(model->flags & Element::FlagOffScreen);
    };
    AvatarCombatantServices& s = AvatarCombatant::services;
    s.attackHoldDuration = [] { return static_cast<std::int32_t>(gameSettings.attackHoldDuration.value); };
    s.resolveCallback = resolvePendingCallback;
    s.setCastLock = [](bool on) {
        if (avatarControl)
            avatarControl->castLock = on ? 1 : 0;
    };
    // A spell without a row answers 0 here and in spellRowFlags, so callers cannot tell it from a
    // row that holds 0.
    s.spellTargetMode = [](std::int32_t spell) {
        const SpellInfo* info = row(spell);
        return info ? info->targetMode : 0;
    };
    s.spellRowFlags = [](std::int32_t spell) {
        const SpellInfo* info = row(spell);
        return info ? info->flags : 0u;
    };
    s.castSpell = [](Item* caster, std::int32_t spell, Item* target, std::uint32_t flags) -> Process* {
        return magicManager ? magicManager->castSpell(caster, spell, target, flags, CastAnimationDefault, CastCallback)
                            : nullptr;
    };
    // endTargeting is the counterpart that ends the scripted control begun here. Without a camera
    // both do nothing.
    s.beginTargeting = [](std::int32_t mode) {
        if (CameraController* c = camera())
            c->beginScriptedControl(nullptr, mode, TargetingArgument);
    };
    s.endTargeting = [] {
        if (CameraController* c = camera())
            c->endScriptedControl();
    };
    s.createItemAt = [](int type, const Vector3& at, std::uint32_t flags) {
        return createItemOfType(type, WorldPoint(at), flags);
    };
    // The item the camera's target pick chose, held by the game view.
    s.selectedItem = []() -> Item* {
        GameViewGump* view = gameViewGump();
        return view ? view->world().followedItem() : nullptr;
    };
    // A left button release at the last pointer position, queued for the top gump.
    s.pokeTopGump = [] {
        // The receiving gump is chosen now and stored in the event, not when the queue is worked
        // off. Without a dispatcher or an open gump nothing is posted.
        Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
        if (top)
            gumpDispatcher->postNotify(GumpEvent(GumpEvent::LeftUp, gumpDispatcher->lastPointerX,
                                                 gumpDispatcher->lastPointerY, 0, nullptr, top, 0));
    };
    // Ends the caster's running casts of one spell, searching afresh after each. With three active
    // spells of which two match, the first two rounds terminate those and the third finds none and
    // returns.
    s.endActiveSpells = [](Item* caster, std::int32_t spell) {
        // Without a live caster the search would match every caster's spells.
        if (!magicManager || !Item::isLive(caster))
            return;
        // Each ended spell leaves the list; the bound guards a spell that would not end.
        for (std::size_t left = magicManager->activeSpells().size(); left > 0; --left) {
            ActiveSpellEntry* entry = magicManager->findActiveSpellByCaster(spell, caster);
            Spell* running = entry ? entry->getSpell() : nullptr;
            if (!running)
                return;
            running->terminate();
        }
    };
    // Has to come after the assignment of s.setCastLock above, because it copies that pointer; run
    // earlier, it would copy the value from before this installation.
    installDeathServices();
    NpcHud::signal = [](NpcHudSignal signal) {
        InterfaceBar* bar = hud();
        if (!bar)
            return;
        // There is no default case, so a signal without a case here is ignored.
        switch (signal) {
        case NpcHudSignal::HealthGain:
            bar->signalHealthGain();
            break;
        case NpcHudSignal::HealthDropSound:
            bar->playSound(InterfaceBar::DecreaseHealth);
            break;
        case NpcHudSignal::ManaGain:
            bar->signalManaGain();
            break;
        case NpcHudSignal::ManaLoss:
            bar->signalManaLoss();
            break;
        }
    };
}
