// Builds the game from a character file: the game object at the file's place and heading, the
// world clock, the story flags, the avatar's inventory, armour, heads-up bar and statistics.

#include "shell/CharacterFile.h"

#include "core/CrashBox.h"
#include "core/File.h"
#include "core/FileProblems.h"
#include "core/GameState.h"
#include "core/WorldPoint.h"
#include "npc/ArmourTable.h"
#include "npc/NPCRecord.h"
#include "platform/win/FileSystem.h"
#include "shell/GameApp.h"
#include "shell/GameSetup.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "shell/WorldClock.h"
#include "talk/GlobalFlags.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"

#include <algorithm>
#include <string>

namespace {

// Pi / 180: a yaw of 90 degrees becomes about 1.5708 radians.
constexpr float DegreesToRadians = 0.017453292f;
constexpr std::int16_t CreationHeight = 30000;
constexpr std::uint32_t CreationFlags = 2;
constexpr int QuantityProperty = 17;
constexpr int BeltProperty = 112;
constexpr int GoldType = 908;
constexpr int ArrowType = 1298;
constexpr int QuiverSlot = 5;
constexpr std::uint32_t MaxTextBytes = 1u << 20;

// The text of a regular file only: a FIFO, device or folder in its place is refused without
// waiting on it. False with why reported when it cannot be read.
bool readText(const std::string& path, std::string& text)
{
    // The fault is asked for before the open, and a non-empty answer skips the open altogether,
    // since opening a FIFO could block.
    const std::string fault = win::describeOpenFailure(path.c_str());
    File file;
    if (!fault.empty() || !file.open(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING,
                                     win::FILE_ATTRIBUTE_NORMAL)) {
        FileProblems::report(path, fault.empty() ? std::string("cannot be opened") : fault);
        return false;
    }
    // The length is checked before the buffer is sized, so an oversized file costs no memory. The
    // limit is 1 << 20 = 1048576 bytes, and a file of exactly that length still passes.
    if (file.size() > MaxTextBytes) {
        FileProblems::report(path, "is damaged: it is longer than a character file can be");
        return false;
    }
    text.resize(file.size());
    // A short read counts as failure; otherwise the unread tail would reach the parser as zero
    // bytes.
    if (file.read(text.data(), static_cast<std::uint32_t>(text.size()), 0) != text.size()) {
        FileProblems::report(path, "cannot be read whole");
        return false;
    }
    return true;
}

// A new item of the type in the avatar's body item; null when it cannot be made or put there.
Item* giveAvatar(int type, int property, int value)
{
    Item* body = getNpcItem(0);
    const NPCRecord* avatar = getNpcRecord(0);
    // Both are needed: the body is the container, the record supplies the place where the item is
    // created.
    if (!Item::isLive(body) || !avatar)
        return nullptr;
    const WorldPoint at(avatar->positionX, avatar->positionY, CreationHeight);
    ItemHandle item = createItemOfType(type, at, CreationFlags);
    // An item that was made but does not fit is destroyed, so it is not left lying in the world at
    // the creation point.
    if (!item.get() || !item.putInto(ItemHandle(body), false)) {
        item.destroy();
        return nullptr;
    }
    if (property != 0 && value != 0)
        item.setProperty(property, value);
    return item.get();
}

// Clears what the avatar already carries so that the file's items are the whole inventory. It must
// run before giveItems and the armour steps, because it would take away what they hand out.
void emptyAvatarInventory()
{
    Item* body = getNpcItem(0);
    if (!Item::isLive(body))
        return;
    // Equipped items are inside the body too: their slots are emptied first so none names a
    // destroyed item.
    if (NPCRecord* avatar = getNpcRecord(0))
        for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
            avatar->unequipSlot(slot);
    // Asks for the first content again on each pass, so the loop ends just because the item is
    // taken out of the body. The handle is made before that and destroys the item afterwards.
    while (Item* inside = body->getFirstContent()) {
        ItemHandle handle(inside);
        inside->removeFromContainer();
        handle.destroy();
    }
}

// Hands out backpack, toolbelt, gold and arrows in that order. An item that cannot be made is
// skipped and the others still follow.
void giveItems(const CharacterFile& file)
{
    for (int n = 0; n < CharacterFile::BackpackSlots; ++n) {
        const CharacterItem& slot = file.backpack[static_cast<std::size_t>(n)];
        if (slot.type == 0)
            continue;
        // With 5 columns, slot 7 lands in column 7 % 5 = 2 and row 7 / 5 = 1.
        if (Item* item = giveAvatar(slot.type, slot.property, slot.value))
            item->setContentGumpPosition(CharacterFile::backpackColumn(n), CharacterFile::backpackRow(n));
    }
    for (int n = 0; n < CharacterFile::ToolbeltSlots; ++n) {
        const CharacterItem& slot = file.toolbelt[static_cast<std::size_t>(n)];
        if (slot.type == 0)
            continue;
        // Created without its property so that the belt mark goes on first; a file that sets
        // property 112 itself then has the last word.
        if (Item* item = giveAvatar(slot.type, 0, 0)) {
            item->setProperty(BeltProperty, 1);
            if (slot.property != 0 && slot.value != 0)
                item->setProperty(slot.property, slot.value);
            item->setContentGumpPosition(n, 0);
        }
    }
    // Gold is one item whose quantity property holds the amount, not one item per coin; arrows
    // work the same way.
    if (file.gold != 0)
        giveAvatar(GoldType, QuantityProperty, file.gold);
    // The arrows go into the body first and are then equipped if the quiver slot is free. If it is
    // taken, they stay as plain inventory.
    if (file.arrows != 0)
        if (Item* arrows = giveAvatar(ArrowType, QuantityProperty, file.arrows))
            if (NPCRecord* avatar = getNpcRecord(0); avatar && !avatar->getEquipped(QuiverSlot))
                avatar->equipItem(QuiverSlot, arrows);
}

// Needs the avatar's items in place, as it scans the body's contents. Without a game view or bar
// it does nothing.
void setInterface(const CharacterFile& file)
{
    GameViewGump* view = gameViewGump();
    InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    if (!bar)
        return;
    // Switches elements off as well as on, so whatever was available before is replaced by the
    // file's choice.
    for (int n = 0; n < CharacterFile::InterfaceElements; ++n)
        bar->setAvailable(CharacterFile::interfaceElement[n], file.interface[static_cast<std::size_t>(n)]);
    // The armour and weapons the file gives bring their slots as taking them does; the Interface
    // keys name no slot.
    if (Item* body = getNpcItem(0); Item::isLive(body))
        for (Item* item = body->getFirstContent(); item; item = item->getNextSibling())
            if (const int element = InterfaceBar::elementForItem(item);
                element == InterfaceBar::Armour || element == InterfaceBar::Weapon)
                bar->setAvailable(element, true);
    bar->setMode(file.hudMode);
    view->refreshContainerGumps();
}

} // namespace

void applyCharacterStatistics(const CharacterFile& file, NPCRecord& avatar)
{
    avatar.strength = file.strength;
    avatar.dexterity = file.dexterity;
    avatar.intelligence = file.intelligence;
    std::copy(file.weaponLevels.begin(), file.weaponLevels.end(), avatar.skills.begin());
    // The maximum is set before the current value, which is held to it: MaxHP 50 with CurrentHP 80
    // gives 50 hit points. With MaxHP 0 the limit is the maximum the record already has. Mana
    // below follows the same order.
    if (file.maxHp != 0)
        avatar.maxHitPoints = avatar.baseMaxHitPoints = static_cast<std::uint16_t>(file.maxHp);
    if (file.currentHp != 0)
        avatar.hitPoints = static_cast<std::uint16_t>(std::min<int>(file.currentHp, avatar.maxHitPoints));
    if (file.maxMana != 0)
        avatar.maxMana = avatar.baseMaxMana = static_cast<std::uint16_t>(file.maxMana);
    if (file.currentMana != 0)
        avatar.mana = static_cast<std::uint16_t>(std::min<int>(file.currentMana, avatar.maxMana));
}

bool loadCharacterFile(const char* name, void (*restartSound)())
{
    if (!name)
        return false;
    const std::string path = win::resolvePath(dataFolder + "/" + name);
    std::string text, refusal;
    CharacterFile file;
    if (!readText(path, text) || !parseCharacterFile(text, file, &refusal)) {
        // The refusal is filled by the parser alone; readText has already reported its own
        // failure, so a file is not reported twice.
        if (!refusal.empty())
            FileProblems::report(path, "is refused: " + refusal);
        logMessage("Character file %s not loaded\n", name);
        return false;
    }
    auto* app = new GameApp;
    // The observer is told again with false if starting fails, so its view of the game object
    // stays in step.
    GameSetup::notifyObserver("game object", true);
    const Vector3 start(static_cast<float>(file.x), static_cast<float>(file.y), static_cast<float>(file.z));
    app->startPosition = start;
    if (!app->init(file.map, &start, static_cast<float>(file.yaw) * DegreesToRadians)) {
        // The half-built game object goes, and with it the global pointer to it.
        app->destroy();
        delete app;
        if (gameApp == app)
            gameApp = nullptr;
        GameSetup::notifyObserver("game object", false);
        return false;
    }
    // The clock is set before the world starts, so the start already runs at the file's day and
    // time.
    if (worldClock)
        worldClock->clock.set(file.timeOfDay(), file.day);
    if (restartSound)
        restartSound();
    gameApp->startWorld();
    // All flags are set, zeros included, so a flag raised while the world started does not survive
    // unless the file has it.
    for (int n = 0; n < CharacterFile::FlagCount; ++n)
        GlobalFlags::set(n, file.flags[static_cast<std::size_t>(n)]);
    // The order matters from here on: the old inventory goes before the new one comes, and the bar
    // is set after items and armour because it looks at what the body holds.
    emptyAvatarInventory();
    giveItems(file);
    applyArmourSet(file.armour);
    reapplyAvatarArmourLooks();
    setInterface(file);
    // The statistics come last, so the file's values overwrite whatever the steps above left in
    // these fields of the record.
    if (NPCRecord* avatar = getNpcRecord(0))
        applyCharacterStatistics(file, *avatar);
    return true;
}
