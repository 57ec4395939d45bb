/*
 * Turns a key press into a target row, moves the selection there and scrolls the bar just far
 * enough to show it.
 */
#include "ui/KeyCommandListGump.h"

namespace keycommandlistgump {

constexpr int EnterKey = 13, PageUpKey = 33, PageDownKey = 34, UpKey = 38, DownKey = 40;

} // namespace keycommandlistgump

KeyCommandListGump::KeyCommandListGump(std::uint32_t serial, Gump* parentGump, int left, int top, int right, int bottom)
    : ListGump(serial, parentGump, left, top, right, bottom, nullptr, false, 0, -1)
{
    setKeys({keycommandlistgump::UpKey, keycommandlistgump::DownKey, keycommandlistgump::PageUpKey, keycommandlistgump::PageDownKey, keycommandlistgump::EnterKey, 0});
}

int KeyCommandListGump::onKey(GumpEvent* event)
{
    if (!(event->modifiers & GumpEvent::Press))
        return 0;
    int target = selected;
    switch (event->key & 0xFF) {
    case keycommandlistgump::EnterKey:
        notifyParent(1, selected);
        return 1;
    case keycommandlistgump::PageUpKey: target = selected - visibleLines; break;
    case keycommandlistgump::PageDownKey: target = selected + visibleLines; break;
    case keycommandlistgump::UpKey: target = selected - 1; break;
    case keycommandlistgump::DownKey: target = selected + 1; break;
    default: return 0;
    }
    // A target without an entry leaves the selection where it is instead of stopping at the
    // nearest end, but the key still counts as handled.
    if (!getEntry(target))
        return 1;
    select(target, false);
    // Scrolls only when the target is out of view: with 10 visible lines from row 5, target 15
    // lies past row 14 and the position becomes 6.
    const int first = bar->getPosition();
    if (target < first)
        bar->setPosition(target);
    else if (target > first + visibleLines - 1)
        bar->setPosition(target - visibleLines + 1);
    redraw();
    return 1;
}
