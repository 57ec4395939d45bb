/*
 * Waits for one key press, binds it through the owner's table, tells the owner which row to
 * refresh and closes. The owner pointer may be cleared first, after which a key only closes the
 * prompt.
 */
#include "ui/KeyCaptureGump.h"

#include "Gumps/GumpLibrary.h"
#include "ui/KeyCommandTable.h"
#include "ui/KeyDefinitionGump.h"

namespace keycapturegump {

constexpr int FrameColour = 5;
constexpr int ShiftKey = 16, CtrlKey = 17, AltKey = 18;

} // namespace keycapturegump

KeyCaptureGump::KeyCaptureGump(Gump* parentGump, KeyDefinitionGump* owner, int row, int command)
    : FramedGump(GumpId(0), parentGump, owner->rect.left, owner->rect.top, owner->rect.left + 200, owner->rect.top + 200,
                 static_cast<std::uint8_t>(gumps::interfaceColour(keycapturegump::FrameColour))),
      row_(row), command_(command), prompt_("Enter key for " + owner->table().name(command)), owner_(owner)
{
    setKeys({-1});
}

KeyCaptureGump::~KeyCaptureGump()
{
    if (owner_)
        owner_->captureClosed(this);
}

void KeyCaptureGump::draw(const Rect* clip, int x, int y)
{
    FramedGump::draw(clip, x, y);
    printAt(x, y, "%s", prompt_.c_str());
}

int KeyCaptureGump::onKey(GumpEvent* event)
{
    // Releases and repeats are swallowed, so a key still held from choosing the row is not taken
    // as the new binding.
    if (!(event->modifiers & GumpEvent::Press) || (event->modifiers & GumpEvent::Repeat))
        return 1;
    const int key = event->key & 0xFF;
    if (key == keycapturegump::ShiftKey || key == keycapturegump::CtrlKey || key == keycapturegump::AltKey)
        return 1;
    if (owner_) {
        // The binding comes first, because keyCaptured reads the row's name from the table again.
        owner_->table().bindKey(command_, *event);
        owner_->keyCaptured(row_);
    }
    close();
    return 1;
}

int KeyCaptureGump::onActivate(GumpEvent*)
{
    return 0;
}
