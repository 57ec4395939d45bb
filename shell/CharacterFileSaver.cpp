// Writes the running game as a character file: the avatar's place, heading and statistics, the
// world clock, the story flags, the backpack and tool belt, gold and arrows, armour and the bar.

#include "shell/CharacterFile.h"

#include "core/CrashBox.h"
#include "core/GameState.h"
#include "npc/ArmourTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "platform/win/FileSystem.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/WorldClock.h"
#include "talk/GlobalFlags.h"
#include "ui/InterfaceBar.h"
#include "world/GameMap.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"

#include <cmath>
#include <string>

namespace characterfilesaver {

constexpr float RadiansToDegrees = 57.295776f;
// A non-zero value sends an item to the belt section. Both section functions test this property,
// so an item is written by at most one of them; equipped items are left out of the backpack by the
// next property in the same way.
constexpr int BeltProperty = 112;
constexpr int EquippedProperty = 116;
constexpr int QuiverSlot = 5;
// Whole rows only: if the slot count were no multiple of the columns, the slots of the last part
// row would never be filled.
constexpr int BackpackRows = CharacterFile::BackpackSlots / CharacterFile::BackpackColumns;

CharacterItem quantityItem(const Item& item)
{
    return {item.type(), ItemProperty::quantity, item.getProperty(ItemProperty::quantity)};
}

// An item whose place has no slot in the file, or whose slot another item took, cannot be kept.
void notKept(const Item& item, const char* section)
{
    logMessage("Character file: item of type %d has no free %s slot and is not written\n", item.type(), section);
}

// Items neither on the tool belt nor equipped, by grid place. The gold item is written as "Gold".
void saveBackpackSection(const Item& body, CharacterFile& file)
{
    // Just the one item found here is skipped, since saveGoldAndArrows writes the amount; a
    // further item of that type takes a slot like other things. With no gold the pointer is null
    // and matches nothing.
    const Item* gold = body.findContentOfType(MapItemStore::goldBaseType);
    // Walks the body's direct contents through their sibling links; what lies inside a container
    // among them is not visited.
    for (const Item* item = body.getFirstContent(); item; item = item->getNextSibling()) {
        if (item == gold || item->getProperty(BeltProperty) != 0 || item->getProperty(EquippedProperty) != 0)
            continue;
        std::int32_t column = 0, row = 0;
        item->getContentGumpPosition(column, row);
        const int slot = column + row * CharacterFile::BackpackColumns;
        // Column and row are tested apart, because a column one past the edge would give the
        // number of the next row's first slot. The range tests stand before the look into the
        // array, so a slot out of range is not used as an index. Type 0 marks a free slot; of two
        // items at one place, the first in the list keeps it.
        if (column < 0 || column >= CharacterFile::BackpackColumns || row < 0 || row >= BackpackRows ||
            file.backpack[static_cast<std::size_t>(slot)].type != 0) {
            notKept(*item, "backpack");
            continue;
        }
        file.backpack[static_cast<std::size_t>(slot)] = quantityItem(*item);
    }
}

void saveToolbeltSection(const Item& body, CharacterFile& file)
{
    for (const Item* item = body.getFirstContent(); item; item = item->getNextSibling()) {
        if (item->getProperty(BeltProperty) == 0)
            continue;
        std::int32_t column = 0, row = 0;
        item->getContentGumpPosition(column, row);
        // The belt is one row: with a column in range, a row of 1 gives a slot of at least
        // ToolbeltSlots and the item is refused.
        const int slot = column + row * CharacterFile::ToolbeltSlots;
        if (slot < 0 || slot >= CharacterFile::ToolbeltSlots || file.toolbelt[static_cast<std::size_t>(slot)].type != 0) {
            notKept(*item, "tool belt");
            continue;
        }
        file.toolbelt[static_cast<std::size_t>(slot)] = quantityItem(*item);
    }
}

void saveGoldAndArrows(const Item& body, const NPCRecord& avatar, CharacterFile& file)
{
    file.gold = getAvatarGold(&body);
    file.arrows = getAvatarArrowCount(avatar.getEquipped(QuiverSlot));
}

void saveArmorSection(CharacterFile& file)
{
    file.armour = wornArmourSets;
}

void saveInterfaceSection(CharacterFile& file)
{
    GameViewGump* view = gameViewGump();
    const InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    // Without a game view or its bar, the record keeps the interface values and HUD mode it was
    // created with.
    if (!bar)
        return;
    for (int n = 0; n < CharacterFile::InterfaceElements; ++n)
        file.interface[static_cast<std::size_t>(n)] = bar->isAvailable(CharacterFile::interfaceElement[n]);
    file.hudMode = bar->getMode();
}

void saveInit(Item& body, const NPCRecord& avatar, CharacterFile& file)
{
    // gameApp is used unchecked here, so saveCharacterFile has to test it first; the map, the
    // camera and the world clock may each be missing.
    if (gameApp->currentMap)
        file.map = gameApp->currentMap->number;
    const WorldPoint at = body.getWorldPosition();
    file.x = at.x;
    file.y = at.y;
    file.z = at.z;
    // The body's heading, else (no movement controller yet) the view's, which a new game starts
    // the body on; rounded, so a heading read from a file is written back the same.
    float yaw = gameApp->camera ? gameApp->camera->yaw : 0.0f;
    if (const QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(&body)))
        yaw = controller->getYaw();
    // The cast alone would cut a product such as 89.99999 to 89; lround gives 90.
    file.yaw = static_cast<int>(std::lround(yaw * RadiansToDegrees));
    if (worldClock) {
        file.day = worldClock->clock.day;
        file.time = CharacterFile::clockTime(worldClock->clock.timeOfDay);
    }
    file.strength = avatar.strength;
    file.dexterity = avatar.dexterity;
    file.intelligence = avatar.intelligence;
    file.currentHp = avatar.hitPoints;
    file.maxHp = avatar.maxHitPoints;
    file.currentMana = avatar.mana;
    file.maxMana = avatar.maxMana;
    // Copies as many levels as the record has skills, so weaponLevels must be at least that long.
    std::copy(avatar.skills.begin(), avatar.skills.end(), file.weaponLevels.begin());
}

} // namespace characterfilesaver

bool saveCharacterFile(const char* name)
{
    Item* body = getNpcItem(0);
    const NPCRecord* avatar = getNpcRecord(0);
    // Tested before the body or the record is dereferenced. An empty name is refused too, since it
    // would leave just the data folder as the path.
    if (!name || !*name || !gameApp || !Item::isLive(body) || !avatar) {
        logMessage("Character file %s not written: no game to write\n", name ? name : "");
        return false;
    }
    // The record is gathered in memory and written by one call at the end. The backpack and belt
    // sections read type 0 as a free slot, so they need a fresh record and not one already filled.
    CharacterFile file;
    characterfilesaver::saveInit(*body, *avatar, file);
    for (int n = 0; n < CharacterFile::FlagCount; ++n)
        file.flags[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(GlobalFlags::get(n));
    characterfilesaver::saveBackpackSection(*body, file);
    characterfilesaver::saveToolbeltSection(*body, file);
    characterfilesaver::saveGoldAndArrows(*body, *avatar, file);
    characterfilesaver::saveArmorSection(file);
    characterfilesaver::saveInterfaceSection(file);
    std::string error;
    if (!writeCharacterFile(win::resolvePath(dataFolder + "/" + name), file, error)) {
        logMessage("Character file %s not written: %s\n", name, error.c_str());
        return false;
    }
    return true;
}
