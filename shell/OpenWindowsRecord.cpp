/*
 * Records which container windows are open over the game view and opens them again after a load.
 * capture builds the record from the view's children, write and read carry it through the save
 * stream in the same field order, and reopen turns the stored handle rows back into items. A
 * change to the layout has to be made in write and read together.
 */
#include "shell/OpenWindowsRecord.h"

#include "core/SaveStream.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "ui/ContainerGump.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

constexpr int BagWindow = 0;
constexpr int BackpackWindow = 1;

} // namespace

OpenWindowsRecord OpenWindowsRecord::capture()
{
    OpenWindowsRecord record;
    const GameViewGump* view = gameViewGump();
    for (Gump* child = view ? view->children.first() : nullptr; child; child = GumpList::after(child)) {
        if (child->kind() != ContainerGump::Kind)
            continue;
        const auto* window = static_cast<const ContainerGump*>(child);
        // The backpack needs only a flag, while a bag needs its row to be found again. A row of 0
        // is skipped, and so is a bag past the 64th, since read refuses a larger count.
        if (window->containerKind() == BackpackWindow)
            record.backpack = true;
        else if (window->containerKind() == BagWindow && window->containerHandle().save() != 0 &&
                 record.bags.size() < MaxBags)
            record.bags.push_back(window->containerHandle().save());
    }
    return record;
}

void OpenWindowsRecord::write() const
{
    SaveStream::writeU32(Version);
    const std::uint8_t open = backpack ? 1 : 0;
    SaveStream::write(&open, 1, 1);
    SaveStream::writeU32(static_cast<std::uint32_t>(bags.size()));
    for (std::uint32_t row : bags)
        SaveStream::writeU32(row);
}

bool OpenWindowsRecord::read()
{
    std::uint32_t version = 0, count = 0;
    std::uint8_t open = 0;
    // The tests run in stream order and stop at the first failure; the count is checked before
    // bags is sized by it, so a damaged record cannot ask for a huge list.
    if (!SaveStream::readU32(version) || version != Version || SaveStream::read(&open, 1, 1) != 1 || open > 1 ||
        !SaveStream::readU32(count) || count > MaxBags) {
        SaveStream::error = true;
        return false;
    }
    backpack = open != 0;
    bags.assign(count, 0);
    // A failure here leaves the fields partly filled, so the record is usable only after true.
    for (std::uint32_t& row : bags)
        if (!SaveStream::readU32(row)) {
            SaveStream::error = true;
            return false;
        }
    return true;
}

void OpenWindowsRecord::reopen() const
{
    GameViewGump* view = gameViewGump();
    if (!view)
        return;
    bool opened = false;
    if (backpack && view->interfaceBar && view->interfaceBar->isAvailable(InterfaceBar::Backpack))
        opened = openBackpackGump(view, gameApp ? gameApp->getAvatar() : nullptr) != nullptr;
    for (std::uint32_t row : bags) {
        ItemHandle bag;
        bag.load(row);
        if (Item* item = bag.get(); Item::isLive(item)) {
            (new ContainerGump(view))->open(item);
            opened = true;
        }
    }
    if (opened)
        view->updatePointerMode();
}
