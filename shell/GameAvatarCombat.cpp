#include "shell/GameAvatarCombat.h"

#include "core/WorldPoint.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/AvatarControl.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "world/ItemCreation.h"

namespace {

constexpr int CastAnimationDefault = -1;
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

InterfaceBar* hud()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

void installDeathServices()
{
    AvatarDeathServices& d = AvatarDeathProcess::services;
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
    d.openJournal = [] {
        InterfaceBar* bar = hud();
        if (!bar || !bar->getElement(InterfaceBar::Journal))
            return false;
        openJournal(JournalBook::Journal);
        return true;
    };
}

} // namespace

void installGameAvatarCombat()
{
    AvatarCombatantServices& s = AvatarCombatant::services;
    s.attackHoldDuration = [] { return static_cast<std::int32_t>(gameSettings.attackHoldDuration.value); };
    s.setCastLock = [](bool on) {
        if (avatarControl)
            avatarControl->castLock = on ? 1 : 0;
    };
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
    installDeathServices();
}
