// The game view's world: the heads-up bar, the backpack, the toolbelt, container and icon gumps,
// and the avatar's armour, weapons and equipment slots.
#include "shell/GameViewWorld.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "effects/WorldEffects.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "shell/GameBookHost.h"
#include "shell/GameHudHost.h"
#include "shell/GameViewGump.h"
#include "shell/KeymapManager.h"
#include "ui/ContainerGump.h"
#include "ui/ItemGump.h"
#include "ui/HudElement.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/JournalBook.h"
#include "ui/ToolbeltGump.h"
#include "usecode/ItemFades.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/GoldAndArrows.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int FlashRate = 15;
// The item's place on the toolbelt; an item taken into the backpack leaves it.
constexpr int BeltSlotProperty = 112;
constexpr std::int32_t OutOfSightHeight = 30000;
// The persistent callback that stows what a deferred weapon change on the avatar displaced.
constexpr int StowCallback = 35;
// A spell icon let go over the world burns (world effect 6) and fades out, a step every 12 ms.
constexpr int SpellIconFire = 6;
constexpr std::uint32_t SpellIconFadeStepMs = 12;

// Null while there is no game view or the view has no bar, so callers test the result before using
// it.
InterfaceBar* bar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

NPCRecord& avatarRecord()
{
    return npcTable[0];
}

// Does nothing while a book is already open or before the journal has become available on the bar.
void openJournalOnPause()
{
    InterfaceBar* interfaceBar = bar();
    if (currentBook || !interfaceBar || !interfaceBar->isAvailable(InterfaceBar::Journal))
        return;
    openJournal(JournalBook::Journal);
}

ItemHandle itemOfRow(std::int32_t row)
{
    return ItemHandle(row > 0 ? ItemHandleTable::getItem(static_cast<std::uint32_t>(row)) : nullptr);
}

// Entry 35 in the table's animation role, run once the combatant has made a deferred change of a
// weapon dropped on the avatar: the value is the weapon's bar element, the item the weapon put
// away, first and second the handle rows of the two further displaced items (0 for none).
void stowDisplacedItems(std::int32_t, std::int32_t element, const ItemHandle& putAway, std::int32_t row1,
                        std::int32_t row2)
{
    GameViewGump* view = gameViewGump();
    if (!view)
        return;
    GameViewWorld& world = view->world();
    // Clears the callback and element that deferStowing left with the combatant, before the
    // stowing below changes the inventory.
    world.setPendingAction(0, -1);
    if (Item* avatar = world.avatarItem(); Item::isLive(avatar)) {
        std::array<ItemHandle, 3> displaced{putAway, itemOfRow(row1), itemOfRow(row2)};
        for (ItemHandle& item : displaced)
            if (Item::isLive(item.get()))
                stowOrDrop(item, true, avatar->getWorldPosition(), false, world);
    }
    // The element arrives as a plain number, and -1 stands for an item with no place on the bar.
    // Values outside 0 to Weapon are ignored, and of those inside, armour and weapon also flash.
    if (element >= 0 && element <= InterfaceBar::Weapon) {
        world.setBarElementAvailable(element);
        if (element == InterfaceBar::Armour || element == InterfaceBar::Weapon)
            world.flashBarElement(element);
    }
}

} // namespace

// The hosts are installed by address, so they are static and outlive the call.
void installInterfaceHosts()
{
    static GameHudHost hudHost;
    HudHost::install(&hudHost);
    static GameBookHost bookHost;
    BookHost::install(&bookHost);
}

// Connects the interface classes to the game view. The hooks capture nothing and look up the view
// when called, so they hold no pointer to a view that has since closed and can be installed before
// one exists.
void installInventoryHooks()
{
    installInterfaceHosts();
    pauseJournalOpener = openJournalOnPause;
    inventoryOwner = [] {
        GameViewGump* view = gameViewGump();
        return view ? view->world().avatarItem() : nullptr;
    };
    ItemGump::worldDrag = []() -> ItemDrag* {
        GameViewGump* view = gameViewGump();
        return view ? &view->itemDrag : nullptr;
    };
    ContainerGump::updatePointerMode = [] {
        if (GameViewGump* view = gameViewGump())
            view->updatePointerMode();
    };
    ToolbeltGump::registerCallbacks();
    FrameCallbackTable::setAnimation(StowCallback, stowDisplacedItems);
    ToolbeltGump::currentBelt = []() -> ToolbeltGump* {
        InterfaceBar* interfaceBar = bar();
        return interfaceBar ? interfaceBar->toolbelt() : nullptr;
    };
    // The avatar's new items go the way a picked-up item does. Without the backpack on the bar (or
    // without a game view) they go into the avatar's item all the same; what it cannot hold is put
    // down beside it.
    NPCRecord::takeIntoInventory = [](Item* item) -> Item* {
        GameViewGump* view = gameViewGump();
        // A true result with kept null is a complete answer too: an item that became a bar element
        // has been destroyed, and the caller gets null. The code below must not run for it, as it
        // would use the item again.
        Item* kept = nullptr;
        if (view && view->world().keepInBackpack(item, kept))
            return kept;
        // The avatar is reached through its NPC record here, because this path also serves when
        // there is no view whose world could be asked.
        NPCRecord* record = getNpcRecord(0);
        Item* avatar = record ? record->getItem() : nullptr;
        if (!Item::isLive(avatar) || !Item::isLive(item))
            return item;
        bool merged = false;
        if (avatar->canAccept(item, merged) && currentItemStore && currentItemStore->ownsRecord(item))
            if (Item* inside = currentItemStore->addToContainer(avatar, item, nullptr, true))
                return inside;
        // Reached when the avatar cannot accept the item, the store does not own its record, or
        // the container refuses it. The return value is read back from the handle after placing,
        // not from the original pointer.
        ItemHandle left(item);
        if (view)
            findDropSpot(left, avatar->getWorldPosition(), view->world());
        else
            left.placeNearestFree(avatar->getWorldPosition());
        return left.get();
    };
}

// Opening the backpack also stops the avatar, while closing it leaves the avatar's movement alone.
void GameViewWorld::toggleBackpack()
{
    GameViewGump* view = gameViewGump();
    if (!view)
        return;
    if (findBackpackGump(view)) {
        closeBackpackGump(view);
        return;
    }
    openBackpackGump(view, avatarItem());
    stopAvatar();
}

// The mode changes only for an avatar that has a combatant and whose hit points are not zero.
void GameViewWorld::cycleBarMode()
{
    if (InterfaceBar* interfaceBar = bar(); interfaceBar && avatarHasCombatant() && avatarRecord().hitPoints != 0)
        interfaceBar->cycleMode();
}

void GameViewWorld::toggleBarEquipment()
{
    if (InterfaceBar* interfaceBar = bar())
        interfaceBar->toggleSlots();
}

void GameViewWorld::useToolbeltSlot(int slot)
{
    InterfaceBar* interfaceBar = bar();
    if (ToolbeltGump* belt = interfaceBar ? interfaceBar->toolbelt() : nullptr)
        belt->useCell(slot);
}

// Gives -1 when the pointer is over the bare view, which is itself left out of the hit test.
int GameViewWorld::gumpKindUnder(const GumpEvent& event)
{
    GameViewGump* view = gameViewGump();
    const Gump* hit = view ? view->hitTestExcluding(event.x, event.y, view, -1) : nullptr;
    return hit ? static_cast<int>(hit->kind()) : -1;
}

void GameViewWorld::showDraggedIcon(Item* item, const GumpEvent& event)
{
    GameViewGump* view = gameViewGump();
    if (!view)
        return;
    // Made on the window or element under the pointer, in its coordinates.
    Gump* under = view->hitTestExcluding(event.x, event.y, view, ItemGump::Kind);
    Gump* parent = under && (under->kind() == ContainerGump::Kind || under->kind() == HudElement::Kind) ? under : view;
    int x = event.x;
    int y = event.y;
    // Each ancestor's corner is subtracted up to the view. For a container at (100, 50) directly
    // in the view, an event at (130, 90) becomes (30, 40) inside it. When the view is the parent
    // the loop does not run and the event's coordinates stand.
    for (Gump* g = parent; g && g != view; g = g->parent) {
        x -= g->rect.left;
        y -= g->rect.top;
    }
    new ItemGump(parent, item, x, y, 0, 0, true);
}

// The item may be shown as an icon and also have its own container window open, so both kinds of
// gump are closed.
void GameViewWorld::closeGumpsOf(Item* item)
{
    GameViewGump* view = gameViewGump();
    closeItemGumps(view, item);
    closeContainerGumpsOf(view, item);
}

void GameViewWorld::refreshContainerGumps()
{
    if (GameViewGump* view = gameViewGump())
        view->refreshContainerGumps();
}

int GameViewWorld::barElementFor(Item* item)
{
    return InterfaceBar::elementForItem(item);
}

bool GameViewWorld::barElementAvailable(int element)
{
    InterfaceBar* interfaceBar = bar();
    return interfaceBar && interfaceBar->isAvailable(element);
}

void GameViewWorld::setBarElementAvailable(int element)
{
    if (InterfaceBar* interfaceBar = bar())
        interfaceBar->setAvailable(element, true);
}

void GameViewWorld::flashBarElement(int element)
{
    if (InterfaceBar* interfaceBar = bar())
        interfaceBar->flash(element, FlashRate);
}

void GameViewWorld::playPickupSound(Item* item, int flags)
{
    if (InterfaceBar* interfaceBar = bar())
        interfaceBar->playPickupSound(item, flags != 0, true);
}

bool GameViewWorld::takeIntoBackpack(Item* item)
{
    Item* kept = nullptr;
    return keepInBackpack(item, kept);
}

// True means the item has been dealt with and the caller must not place it again. kept is the item
// that now stands for it, in the inventory or on the ground, and may be null when the item was
// destroyed or merged into another pile. False leaves the item where it was, for the caller to
// handle.
bool GameViewWorld::keepInBackpack(Item* item, Item*& kept)
{
    kept = nullptr;
    Item* avatar = avatarItem();
    if (!Item::isLive(avatar) || !Item::isLive(item) || !currentItemStore)
        return false;
    const int element = barElementFor(item);
    // From Compass upward the bar element takes the item's place, so the item is destroyed and
    // kept stays null. This comes before the backpack test, so such items can be taken without a
    // backpack.
    if (element >= InterfaceBar::Compass) {
        setBarElementAvailable(element);
        ItemHandle(item).destroy();
        return true;
    }
    bool merged = false;
    if (!barElementAvailable(InterfaceBar::Backpack) || !avatar->canAccept(item, merged))
        return false;
    const Type* type = Type::get(item->type());
    const int base = type ? type->baseType : -1;
    // Coins and arrows are taken out of a bag before the bag itself goes in, so that they join the
    // avatar's supplies and do not stay inside it.
    if (base == ItemDrag::BagType)
        lootCoinsAndArrows(item, *this);
    // Elements below Compass become available while their item still goes into the inventory. The
    // backpack test has passed by now, so a refused item does not light up its element.
    if (element >= 0)
        setBarElementAvailable(element);
    ItemHandle pile(item);
    pile.setProperty(BeltSlotProperty, 0);
    // Adding to a supply can use up the pile, split it, or leave a remainder in overflow. Either
    // handle may therefore be empty afterwards, and both are tested before use.
    ItemHandle overflow;
    const bool gold = base == MapItemStore::goldBaseType;
    const bool arrows = base == MapItemStore::arrowsBaseType;
    if (gold)
        addGoldToAvatar(pile, overflow, avatar);
    else if (arrows)
        addArrowsToAvatar(pile, overflow, quiver(), avatar);
    // The sound is chosen from what is left after the merge: the pile if it is live, else the
    // overflow.
    if (InterfaceBar* interfaceBar = bar())
        interfaceBar->playPickupSound(Item::isLive(pile.get()) ? pile.get() : overflow.get(), true, true);
    if (Item::isLive(pile.get())) {
        Item* inside = currentItemStore->addToContainer(avatar, pile.get(), nullptr, true);
        // With no quiver equipped, the arrow pile just stored becomes the quiver, and later arrows
        // are then added to that supply.
        if (inside && arrows && !quiver())
            equipQuiver(inside);
        // Marks a stored gold or arrow pile as part of the avatar's supply. The mark goes on the
        // item the container returned, which need not be the one passed in.
        if (inside && (gold || arrows))
            ItemHandle(inside).setProperty(ItemDrag::PropertyInSupply, 1);
        kept = inside;
    }
    // What the supply could not hold is put down near the avatar, after the accepted part is
    // safely stored.
    if (Item::isLive(overflow.get()))
        findDropSpot(overflow, avatar->getWorldPosition(), *this);
    // A supply with no room at all leaves the whole pile on the ground.
    if (!kept && Item::isLive(overflow.get()))
        kept = overflow.get();
    refreshContainerGumps();
    return true;
}

// Fails until the toolbelt has become available on the bar, even if the gump exists. The slot
// found by the belt is not passed on.
bool GameViewWorld::toolbeltTake(Item* item)
{
    InterfaceBar* interfaceBar = bar();
    ToolbeltGump* belt = interfaceBar && interfaceBar->isAvailable(InterfaceBar::Toolbelt) ? interfaceBar->toolbelt() : nullptr;
    ItemHandle handle(item);
    int slotX = -1;
    int slotY = -1;
    return belt && belt->takeItem(handle, slotX, slotY, -1, -1);
}

Item* GameViewWorld::quiver()
{
    return avatarRecord().getEquipped(NPCRecord::quiverSlot);
}

void GameViewWorld::equipQuiver(Item* pile)
{
    avatarRecord().equipItem(NPCRecord::quiverSlot, pile);
}

bool GameViewWorld::isArmour(const Item* item)
{
    return Item::isLive(item) && isArmourType(item->type());
}

bool GameViewWorld::isWeapon(const Item* item)
{
    return Item::isLive(item) && isWeaponType(item->type());
}

void GameViewWorld::wearArmour(ItemHandle& piece, std::vector<ItemHandle>& replaced)
{
    wearArmourPiece(piece, replaced);
}

bool GameViewWorld::equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred)
{
    return equipAvatarWeapon(avatarRecord(), weapon, displaced, deferred);
}

// A change must wait while a weapon is being drawn or another is queued. Without a combatant the
// answer is false.
bool GameViewWorld::canChangeWeapon()
{
    const AvatarCombatant* combatant = avatarCombatant();
    return combatant && !combatant->isDrawingWeapon() && !Item::isLive(combatant->queuedWeapon.get());
}

void GameViewWorld::setPendingAction(int callback, int value)
{
    if (AvatarCombatant* combatant = avatarCombatant())
        combatant->setPendingAction(callback, value);
}

// The displaced items are not kept here. stowDisplacedItems receives them as arguments when the
// combatant has made the change, so only the bar element is stored.
void GameViewWorld::deferStowing(int element, std::array<ItemHandle, 3>&)
{
    setPendingAction(StowCallback, element);
}

// The sound and the fire start while the item is still there, and the fade comes last.
void GameViewWorld::spellIconDropped(Item* item)
{
    if (!Item::isLive(item))
        return;
    item->playSound("Destroy", nullptr, 0);
    const float fire[12] = {0.0f, 20.0f, 0.0f, 0.0f, -1.0f, 10.0f, 0.0f, 5317.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    createWorldEffectAtItem(SpellIconFire, 0, item, fire);
    startFadeOutItem(-1, 0, ItemHandle(item), SpellIconFadeStepMs, 0, 0);
}

namespace {

// True when the latest pick hit the avatar's model.
bool pickHitAvatar(GameViewWorld& world)
{
    const Element* element = world.viewState().getPickedElement();
    const Item* avatar = world.avatarItem();
    return element && Item::isLive(avatar) && element->item == avatar;
}

} // namespace

// Pick value C counts as a body node only when the pick hit the avatar's own model. Over anything
// else the result is -1.
int GameViewWorld::bodyNodeUnderPointer()
{
    return pickHitAvatar(*this) ? viewState().getPickC() : -1;
}

// The picked value is translated from what the model shows to an equipment slot. A value that
// belongs to no slot gives null.
Item* GameViewWorld::equippedItemUnderPointer()
{
    if (!pickHitAvatar(*this))
        return nullptr;
    const int slot = avatarRecord().slotShownAs(static_cast<std::uint32_t>(viewState().getPickD()));
    return slot >= 0 ? avatarRecord().getEquipped(slot) : nullptr;
}

// Tries an equipped item first and then a piece of armour on the picked body node. The drag
// records which it was, and for equipment the slot, because putBackOnAvatar needs this to undo the
// removal. Null means nothing was taken.
Item* GameViewWorld::takeOffAvatar(const GumpEvent&, ItemDrag& drag)
{
    Item* avatar = avatarItem();
    if (!Item::isLive(avatar))
        return nullptr;
    // Keeps the avatar's x and y and replaces the height with 30000, so the item leaves the
    // inventory without appearing at the avatar's feet before the drag takes it over.
    WorldPoint away = avatar->getWorldPosition();
    away.z = OutOfSightHeight;
    if (Item* equipped = equippedItemUnderPointer()) {
        const int slot = avatarRecord().findEquipSlot(equipped);
        if (slot < 0)
            return nullptr;
        // Out of the avatar's inventory into the world, high above it.
        if (Item* out = avatarRecord().unequipSlot(slot, true); Item::isLive(out))
            equipped = out;
        // The slot is noted once the item has been unequipped, and the avatar's body is rebuilt
        // because its equipment has changed.
        drag.equipSlot = slot;
        ItemHandle(avatar).rebuildPhysicsBody(true);
        ItemHandle item(equipped);
        // Out of sight even where nothing can be fitted (no shown model).
        if (!item.placeNearestFree(away))
            item.place(away, equipped->getOrientation(), false);
        drag.fromEquipment = 1;
        return item.get();
    }
    ItemHandle piece;
    // Unlike equipment, the armour piece is taken off at the avatar's own position.
    if (!takeOffArmourAt(bodyNodeUnderPointer(), avatar->getWorldPosition(), piece))
        return nullptr;
    drag.fromBody = 1;
    return piece.get();
}

// Reverses takeOffAvatar by the marks it left in the drag. False means that the item came from
// neither body nor equipment and the caller must find another place for it.
bool GameViewWorld::putBackOnAvatar(Item* item, const ItemDrag& drag)
{
    if (drag.fromBody) {
        ItemHandle piece(item);
        std::vector<ItemHandle> replaced;
        wearArmourPiece(piece, replaced);
        Item* avatar = avatarItem();
        // Putting the armour back may push off other pieces. They are stowed, or dropped at the
        // avatar's position, one by one.
        for (ItemHandle& other : replaced)
            if (Item::isLive(avatar))
                stowOrDrop(other, false, avatar->getWorldPosition(), false, *this);
        return true;
    }
    if (drag.fromEquipment) {
        avatarRecord().equipItem(drag.equipSlot, item);
        return true;
    }
    return false;
}

bool GameViewWorld::returnToGump(Gump* gump, Item* item, int slotX, int slotY)
{
    // Only a window still open under the view: a closed one is gone.
    GameViewGump* view = gameViewGump();
    bool open = false;
    for (Gump* child = view ? view->children.first() : nullptr; child && !open; child = GumpList::after(child))
        open = child == gump;
    // The open test must come first. Until the pointer has been matched with a child of the view
    // it may name a gump that no longer exists, so its kind cannot be read before that.
    if (!open || gump->kind() != ContainerGump::Kind)
        return false;
    ItemHandle handle(item);
    return static_cast<ContainerGump*>(gump)->putBack(handle, slotX, slotY, 1);
}
