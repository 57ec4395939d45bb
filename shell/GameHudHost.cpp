/*
 * Gathers the numbers the heads-up display shows and passes its few actions on to the game. The
 * avatar is entry 0 in both the NPC table and the combat system; lasting values come from the
 * record and poison from the combatant. Camera yaw, gold and the backpack go through the game
 * view's world, which may not exist yet, so those methods return zero or false, or do nothing,
 * without it.
 */
#include "shell/GameHudHost.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/CrashBox.h"
#include "npc/ArmourTable.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/PartClocks.h"
#include "ui/BookTextPages.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"

namespace gamehudhost {

// Tested as a single bit of the record's stateFlags; other bits set beside it do not matter.
constexpr std::uint32_t VenomMark = 0x400;

Combatant* avatarCombatant()
{
    return combatSystem ? combatSystem->getCombatant(0) : nullptr;
}

GameViewWorld* world()
{
    GameViewGump* view = gameViewGump();
    return view ? &view->world() : nullptr;
}

} // namespace gamehudhost

std::uint32_t GameHudHost::now() const
{
    return partclocks::now();
}

HudVitals GameHudHost::vitals() const
{
    const NPCRecord& avatar = npcTable[0];
    HudVitals v;
    v.hitPoints = avatar.hitPoints;
    v.maxHitPoints = avatar.maxHitPoints;
    const Combatant* combatant = gamehudhost::avatarCombatant();
    // Poison lives on the combatant, so it reads 0 while there is none, although the venom bit
    // below can still be set.
    v.poison = combatant ? combatant->poisonAmount : 0;
    v.venom = (avatar.stateFlags & gamehudhost::VenomMark) != 0;
    v.mana = avatar.mana;
    v.maxMana = avatar.maxMana;
    v.breath = avatar.air;
    v.maxBreath = avatar.maxAir;
    return v;
}

bool GameHudHost::avatarAlive() const
{
    return gamehudhost::avatarCombatant() && npcTable[0].hitPoints != 0;
}

int GameHudHost::armourRating() const
{
    return getArmourDefence(0) + getShieldDefence(0);
}

int GameHudHost::bestArmourRating() const
{
    return getBestArmourTotal();
}

void GameHudHost::wieldedWeapon(float& value, std::uint32_t& flags) const
{
    // Cleared before the lookups, so each early return reports a value of 0 and no damage types.
    value = 0.0f;
    flags = 0;
    const NPCRecord& avatar = npcTable[0];
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(avatar.weaponClass, info))
        return;
    // The stow slot is searched first, and the hand slot only when that is empty.
    Item* weapon = avatar.getEquipped(info.stowSlot);
    if (!weapon)
        weapon = avatar.getEquipped(info.handSlot);
    WeaponRecord row;
    // The live check must come first: it stops the test before type() is called on a missing or
    // dead item.
    if (!Item::isLive(weapon) || !getWeaponRecord(weapon->type(), row))
        return;
    flags = getWeaponDamageTypes(weapon->type(), 0);
    // The value is the middle of the damage range: 3 to 8 gives 5.5. Multiplying as a float keeps
    // the half.
    value = static_cast<float>(row.damageMin + row.damageMax) * 0.5f;
}

float GameHudHost::bestWeaponValue() const
{
    return static_cast<float>(getBestWeaponAverage());
}

float GameHudHost::cameraYaw() const
{
    GameViewWorld* w = gamehudhost::world();
    return w ? w->viewYaw() : 0.0f;
}

int GameHudHost::avatarGold() const
{
    GameViewWorld* w = gamehudhost::world();
    return w ? getAvatarGold(w->avatarItem()) : 0;
}

int GameHudHost::findSoundTemplate(const char* name) const
{
    SoundTemplateHeader header;
    // findByName reports success as 0, so the header is read only then; a missing file or name
    // gives -1.
    return sfxTemplateFile && sfxTemplateFile->findByName(name, &header) == 0 ? static_cast<int>(header.id) : -1;
}

int GameHudHost::findSoundCategory(const char* name) const
{
    SfxCategoryRecord record;
    return sfxCategoryFile && sfxCategoryFile->findByName(name, &record) == 0 ? record.id : -1;
}

void GameHudHost::playTemplate(int templateId, int category)
{
    std::int32_t key = 0;
    logMessage("hud: sound %d %d\n", templateId, category);
    if (soundManager)
        soundManager->playTemplate(templateId, category, false, &key);
}

void GameHudHost::openSmallPage(int text)
{
    logMessage("hud: note %d\n", text);
    BookTextPages::openSmallPage(text);
}

void GameHudHost::toggleBackpackWindow()
{
    if (GameViewWorld* w = gamehudhost::world())
        w->toggleBackpack();
}

bool GameHudHost::canTake(Item* item)
{
    GameViewWorld* w = gamehudhost::world();
    Item* avatar = w ? w->avatarItem() : nullptr;
    bool merged = false;
    // Liveness is checked before canAccept is called on the avatar. The merged output is required
    // by that call but not passed on, as only the yes or no matters here.
    return Item::isLive(avatar) && Item::isLive(item) && avatar->canAccept(item, merged);
}

bool GameHudHost::take(Item* item)
{
    GameViewWorld* w = gamehudhost::world();
    return w && w->takeIntoBackpack(item);
}
