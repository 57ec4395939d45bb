// GameViewGump: the names shown while the examine key is held.
#include <cstdio>

#include "Gumps/TooltipGump.h"
#include "magic/MagicManager.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/PointerState.h"
#include "ui/ItemGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace {

constexpr int ShownNameBaseType = 186;
constexpr int ShownNameType = 1887;
constexpr std::uint32_t NamedFlag = 0x4000;
constexpr int SpellBaseType = 5523;

// A type without a record gives -1, which matches neither 186 nor 5523, so such an item is named
// by its own type number.
int baseTypeOf(const Item* item)
{
    const Type* type = Type::get(item->type());
    return type ? type->baseType : -1;
}

// The spell table's name of the spell item's spell; false when it names none.
bool spellNameOf(Item* item, char* name, std::size_t size)
{
    const SpellInfo* info = magicManager ? magicManager->getSpellInfo(ItemHandle(item).getSpellNumber()) : nullptr;
    if (!info || info->name.empty())
        return false;
    std::snprintf(name, size, "%s", info->name.c_str());
    return true;
}

} // namespace

void GameViewGump::updateTooltip(GumpEvent* event)
{
    // The tooltip is left out of the hit test, since it would otherwise be found as the gump under
    // the pointer and count as a change of owner.
    Gump* under = hitTestExcluding(event->x, event->y, tooltipGump, static_cast<int>(TooltipKind));
    if (under == this)
        under = nullptr;
    Item* picked = world_.pickedItem();
    if (!Item::isLive(picked))
        picked = nullptr;
    Item* shown = tooltipItem.get();
    if (!Item::isLive(shown))
        shown = nullptr;
    // A change of gump or item, a drag, or a gump other than an item icon drops the name and ends
    // this frame's work. The delay for the new target starts with a later call.
    if (under != tooltipOwner || picked != shown || isDragging() || (under && under->kind() != ItemIconKind)) {
        dropTooltip();
        tooltipOwner = under;
        if (picked)
            tooltipItem = picked;
        return;
    }

    // Movement restarts both timers, so a name already showing stays for its full display time
    // after the pointer comes to rest.
    if (pointerState.cursorX != pointerState.tooltipX || pointerState.cursorY != pointerState.tooltipY) {
        hoverMs = 0;
        shownMs = 0;
        pointerState.tooltipX = pointerState.cursorX;
        pointerState.tooltipY = pointerState.cursorY;
    } else if (!tooltipShown) {
        hoverMs += world_.frameMs();
    } else if (tooltipGump) {
        shownMs += world_.frameMs();
    }
    // tooltipShown stays set when the time runs out, so the test below returns and the name does
    // not open again over the same target.
    if (tooltipGump && shownMs >= tooltipDisplay) {
        tooltipGump->close();
        tooltipGump = nullptr;
    }
    if (tooltipShown || hoverMs < tooltipDelay)
        return;
    // Over an item icon the icon's item is named, elsewhere the item under the pointer's ray.
    Item* item = under ? static_cast<ItemGump*>(under)->item() : tooltipItem.get();
    if (!Item::isLive(item))
        return;
    int nameType = item->type();
    const int base = baseTypeOf(item);
    if (base == ShownNameBaseType && !(item->flags() & NamedFlag))
        nameType = ShownNameType;
    char name[256];
    char text[300];
    // The text buffer has room for the longest case: 13 characters for "(4294967295) ", 255 of
    // name and the terminator make 269 of 300. NPC types skip this branch and get no type name.
    if (nameType >= Type::npcTypeCount && world_.typeName(nameType, name, sizeof name) && name[0] != '\0') {
        std::uint32_t count = 0;
        if (base == MapItemStore::goldBaseType)
            count = getCoinPileCount(item);
        else if (base == MapItemStore::arrowsBaseType)
            count = getArrowPileCount(item);
        else
            count = static_cast<std::uint32_t>(item->getProperty(17));
        // A count of 0 or 1 shows the bare name, while 25 puts "(25) " before it.
        if (count <= 1)
            std::snprintf(text, sizeof text, "%s", name);
        else
            std::snprintf(text, sizeof text, "(%u) %s", count, name);
    } else if (base != SpellBaseType || !spellNameOf(item, text, sizeof text)) {
        return;
    }
    tooltipGump = new TooltipGump(this, text, event->x, event->y + 30);
    shownMs = 0;
    tooltipShown = 1;
}
