/*
 * Gives the avatar mana, spells and a test outfit by key command, and casts spells by name.
 * registerMagicCommands hands the handlers to the key map; the three set-up commands share
 * setUpSpells and differ only in their row of spellSets. That set-up runs in a fixed order:
 * refill, empty the inventory, equip, fill the belt, then show the bar. New items travel as
 * handles and are tested with Item::isLive before use.
 */
#include "shell/MagicCommands.h"

#include "Gumps/GumpEvent.h"
#include "magic/MagicManager.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "talk/GlobalFlags.h"
#include "ui/InterfaceBar.h"
#include "ui/ToolbeltGump.h"
#include "usecode/RestorationProcess.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <array>

namespace {

constexpr int CodeTestCategory = 10;
constexpr std::uint16_t FullValue = 200;
constexpr int SpellNumberProperty = 20;
constexpr int SpellItemType = 5523;
constexpr int TestArmourSet = 10;
constexpr std::int32_t CreationHeight = 30000;
constexpr int ReadiedTypes[] = {1042, 755};
constexpr int CarriedTypes[] = {799, 4956, 5288, 5291, 4938, 5468, 5472, 5496, 5508, 5525};
// The story flags from which the avatar's spell circle is counted.
constexpr int ShrineFlags[] = {2, 49, 117, 123, 164, 222, 236, 249};

// Between them the rows hold each number from 1 to 36 once, twelve to a row; a spell's place in
// its row is the belt slot it is offered to.
constexpr std::array<int, 12> spellSets[3] = {
    {1, 2, 3, 4, 5, 18, 7, 8, 9, 10, 11, 12},
    {17, 6, 15, 16, 29, 14, 19, 20, 21, 22, 23, 24},
    {13, 26, 27, 28, 25, 30, 31, 32, 33, 34, 35, 36},
};

Item* avatarItem()
{
    GameViewGump* view = gameViewGump();
    Item* avatar = view ? view->world().avatarItem() : nullptr;
    return Item::isLive(avatar) ? avatar : nullptr;
}

void fillMana(NPCRecord& record)
{
    // Both maxima are set first because the mana is taken from the smaller of them; all three end
    // at 200.
    record.maxMana = record.baseMaxMana = FullValue;
    record.mana = std::min(record.maxMana, record.baseMaxMana);
}

int rechargeMana(const void*)
{
    if (NPCRecord* record = getNpcRecord(0))
        fillMana(*record);
    return 0;
}

// Does nothing for an item that is not live, so callers can pass the result of a creation
// unchecked.
void carry(Item* avatar, ItemHandle& item)
{
    if (Item::isLive(item.get()) && currentItemStore)
        currentItemStore->addToContainer(avatar, item.get(), nullptr, false);
}

void setUpSpells(const std::array<int, 12>& spells)
{
    Item* avatar = avatarItem();
    NPCRecord* record = getNpcRecord(0);
    // Every condition is tested before the first change, so a refused set-up leaves the avatar as
    // it was. Without the combat test the wipe below would take its gear in the middle of a fight.
    if (!avatar || !record || !currentItemStore || (combatSystem && combatSystem->isAvatarInCombat()))
        return;
    GameViewGump* view = gameViewGump();
    InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    fillMana(*record);
    // Kept from before the refill because the signals compare against it: 150 signals a gain, 250
    // a loss and exactly 200 neither.
    const std::uint16_t hitPointsBefore = record->hitPoints;
    record->hitPoints = record->maxHitPoints = record->baseMaxHitPoints = FullValue;
    if (bar && hitPointsBefore < FullValue)
        bar->signalHealthGain();
    else if (bar && hitPointsBefore > FullValue)
        bar->signalHealthLoss();

    // Everything the avatar held goes; the belt's slots let their items go with it.
    ToolbeltGump* belt = bar ? bar->toolbelt() : nullptr;
    // Asks for the first content again on each pass, because the item just handled is destroyed
    // and cannot lead to the next one. The belt lets go of an item before it is destroyed, so no
    // slot is left holding it.
    for (Item* inside = avatar->getFirstContent(); inside; inside = avatar->getFirstContent()) {
        if (belt)
            belt->releaseCell(inside);
        currentItemStore->destroyItem(inside, true);
    }
    if (belt)
        belt->refresh();
    applyArmourSetLook(TestArmourSet);

    WorldPoint at = avatar->getWorldPosition();
    // The new items are created at the avatar's x and y but at this height, and from there go to
    // the avatar or its belt.
    at.z = CreationHeight;
    for (int type : ReadiedTypes) {
        ItemHandle item = createItemOfType(type, at, 0);
        std::array<ItemHandle, 3> displaced;
        bool deferred = false;
        // An item that could not be readied goes into the inventory instead.
        if (Item::isLive(item.get()) && !equipAvatarWeapon(*record, item, displaced, deferred))
            carry(avatar, item);
    }
    for (int type : CarriedTypes) {
        ItemHandle item = createItemOfType(type, at, 0);
        carry(avatar, item);
    }
    for (int flag : ShrineFlags)
        GlobalFlags::set(flag, 1);

    for (int slot = 0; slot < static_cast<int>(spells.size()); ++slot) {
        ItemHandle item = createItemOfType(SpellItemType, at, 0);
        if (!Item::isLive(item.get()))
            continue;
        // The spell number sits above the property's low 16 bits: spell 5 is stored as 5 * 65536 =
        // 327680.
        item.get()->setProperty(SpellNumberProperty, spells[static_cast<std::size_t>(slot)] << 16);
        int slotX = 0, slotY = 0;
        // With no belt, or when the belt does not take the item, the spell goes into the inventory
        // instead.
        if (!belt || !belt->takeItem(item, slotX, slotY, slot, 0))
            carry(avatar, item);
    }
    record->setHighestSpellCircle(8);
    for (int n = 0; n < NPCRecord::spellCount; ++n)
        record->learnSpell(n);
    if (bar) {
        for (int n = 0; n < InterfaceBar::ElementCount; ++n) {
            // Breath keeps its present state; the other elements are made available and shown.
            if (n == InterfaceBar::Breath)
                continue;
            bar->setAvailable(n, true);
            bar->setShown(n, true);
        }
        bar->setMode(0);
    }
    // Item gumps placed while the belt was hidden stay hidden until it is refreshed.
    if (ToolbeltGump* shownBelt = bar ? bar->toolbelt() : nullptr)
        shownBelt->refresh();
}

// A test aid: the avatar knows every spell and may cast up to the eighth circle.
int fillSpellbook(const void* event)
{
    const auto* key = static_cast<const GumpEvent*>(event);
    // Acts once per key press, unlike the set-ups; it answers 1 only when the record was changed.
    if (!key || !(key->modifiers & GumpEvent::Press) || (key->modifiers & GumpEvent::Repeat))
        return 0;
    NPCRecord* record = getNpcRecord(0);
    if (!record)
        return 0;
    for (int n = 0; n < NPCRecord::spellCount; ++n)
        record->learnSpell(n);
    record->setHighestSpellCircle(8);
    return 1;
}

// A handler receives nothing but the event, so the row is a template argument and each row gets a
// function of its own to register.
template <int Set>
int spellSetCommand(const void*)
{
    setUpSpells(spellSets[Set]);
    return 0;
}

struct CastName {
    std::string_view name;
    int spell;
};

// Entries are found by name, so their order is free; number 39 has no entry.
constexpr CastName castNames[] = {
    {"cast_stone", 1}, {"cast_gust", 2}, {"cast_ignite", 3}, {"cast_douse", 4},
    {"cast_create_reagents", 5}, {"cast_telekenesis", 6}, {"cast_light", 7}, {"cast_light_heal", 8},
    {"cast_crystal_barrier", 9}, {"cast_lightning_bolt", 10}, {"cast_infernal_armor", 11}, {"cast_cure", 12},
    {"cast_meteorite", 13}, {"cast_wizard_eye", 14}, {"cast_fireball", 15}, {"cast_fog", 16},
    {"cast_charm", 17}, {"cast_ethereal_sight", 18}, {"cast_day", 19}, {"cast_freeze", 20},
    {"cast_summon_undead", 21}, {"cast_levitate", 22}, {"cast_flame_thrower", 23}, {"cast_full_heal", 24},
    {"cast_death", 25}, {"cast_invisibility", 26}, {"cast_ring_of_fire", 27}, {"cast_mana_breath", 28},
    {"cast_time_stop", 29}, {"cast_teleport", 30}, {"cast_summon_deamon", 31}, {"cast_frost_storm", 32},
    {"cast_earthquake", 33}, {"cast_lightning_storm", 34}, {"cast_inferno", 35}, {"cast_acid_rain", 36},
    {"cast_sanctify", 37}, {"cast_bind", 38},
    {"cast_spirit_talk", 41}, {"cast_berserker", 42}, {"cast_skygate", 40}, {"cast_resurrect", 44},
    {"cast_summon_pyros", 43}, {"cast_armageddon", 45},
};

} // namespace

int castSpellCommand(const void* event, std::string_view name)
{
    if (!event)
        return 0;
    const std::uint32_t modifiers = static_cast<const GumpEvent*>(event)->modifiers;
    if (!(modifiers & GumpEvent::Press) || (modifiers & GumpEvent::Repeat))
        return 0;
    Item* avatar = avatarItem();
    if (!avatar)
        return 0;
    // Handled ahead of the table, which has no entry of this name. It needs no magic manager,
    // unlike the casts below.
    if (name == "cast_mana_recover") {
        new RestorationProcess(avatar);
        return 0;
    }
    // The loop runs on after a match, so the names must stay distinct: a second entry of the same
    // name would cast a second spell.
    for (const CastName& entry : castNames) {
        if (entry.name == name && magicManager)
            magicManager->castSpell(avatar, entry.spell, nullptr, 0, -1, 0);
    }
    return 0;
}

void registerMagicCommands(KeymapManager* keymap)
{
    if (!keymap)
        return;
    // These names are what a key-map file has to use to bind the commands, in the section of
    // category 10.
    keymap->registerCommand("recharge_mana", rechargeMana, CodeTestCategory, "undefined");
    keymap->registerCommand("spells_0-2", spellSetCommand<0>, CodeTestCategory, "undefined");
    keymap->registerCommand("spells_3-5", spellSetCommand<1>, CodeTestCategory, "undefined");
    keymap->registerCommand("spells_6-8", spellSetCommand<2>, CodeTestCategory, "undefined");
    keymap->registerCommand("fill_spellbook", fillSpellbook, CodeTestCategory, "undefined");
}
