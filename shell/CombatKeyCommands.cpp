/*
 * Turns key events into target locking and weapon toggling. The handlers share two filters:
 * pressed lets press events through while a combat system exists, and firstPress also drops key
 * repeats. A handler answers 1 when it acted on the event and 0 when it did not.
 */
#include "shell/CombatKeyCommands.h"

#include "Gumps/GumpEvent.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "shell/KeymapManager.h"

namespace combatkeycommands {

constexpr int CombatCategory = 2;

bool pressed(const void* event)
{
    // The handlers use combatSystem without a test of their own, so this check has to stay.
    if (!event || !combatSystem)
        return false;
    return (static_cast<const GumpEvent*>(event)->modifiers & GumpEvent::Press) != 0;
}

bool firstPress(const void* event)
{
    // Without the repeat test, a held key would toggle the weapon again and again.
    return pressed(event) && !(static_cast<const GumpEvent*>(event)->modifiers & GumpEvent::Repeat);
}

} // namespace combatkeycommands

int targetLockCommand(const void* event)
{
    if (!combatkeycommands::pressed(event))
        return 0;
    combatSystem->targetLockKey();
    return 1;
}

int getTargetLockCommand(const void* event)
{
    if (!combatkeycommands::pressed(event))
        return 0;
    combatSystem->cycleTarget();
    return 1;
}

int enterCombatCommand(const void* event)
{
    if (!combatkeycommands::firstPress(event) || (avatarControl && avatarControl->locked()))
        return 0;
    const Combatant* avatar = combatSystem->getCombatant(0);
    const QOMovementCon* controller = avatar ? avatar->controller() : nullptr;
    // Travel types above RUN and a slaved controller rule the toggle out.
    if (!controller || controller->getTravelType() > QOMovementCon::RUN || (controller->state() & QOMovementCon::Slaved))
        return 0;
    // With an avatar control the toggle is a request that may be turned down; the combat system is
    // told directly only when there is none.
    if (avatarControl)
        return avatarControl->requestWeaponToggle() ? 1 : 0;
    combatSystem->toggleAvatarWeapon();
    return 1;
}

void registerCombatCommands()
{
    if (!keymapManager)
        return;
    const struct {
        const char* name;
        KeyCommandHandler handler;
    } commands[] = {
        {"target_lock", targetLockCommand},
        {"get_target_lock", getTargetLockCommand},
        {"enter_combat", enterCombatCommand},
    };
    for (const auto& command : commands) {
        const KeyCommand* known = keymapManager->findCommand(command.name);
        // A command the key map already knows keeps its category; a new one gets CombatCategory.
        keymapManager->registerCommand(command.name, command.handler, known ? known->category : combatkeycommands::CombatCategory,
                                       "undefined");
    }
}
