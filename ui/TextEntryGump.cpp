/*
 * Shows an optional prompt above a text field and hands what was typed to a GumpAnswer shared with
 * the caller. The constructor builds both children and layout sizes the gump round them; mouse and
 * key events then go to the field. An activation with LeftTheField closes the gump. close and the
 * destructor both go through finish, which delivers the text once.
 */
#include "ui/TextEntryGump.h"

#include <algorithm>

#include "Gumps/TextBlockGump.h"
#include "Gumps/TextGump.h"
#include "core/CrashBox.h"

namespace textentrygump {

constexpr int FieldSerial = 1;
constexpr int PromptSerial = 2;
constexpr int LeftTheField = 1;
const Rect column{0, 0, 600, 200};

} // namespace textentrygump

// A negative maxLength counts as 0 and still gets one byte for the terminator. The buffer starts
// zeroed, so text() is an empty string before typing. A refused gump returns early with field_
// null, which is why the event handlers test it.
TextEntryGump::TextEntryGump(Item* item, const char* prompt, int maxLength, int width, int followMode)
    : FloatingTextGump(FloatingText, topRoot(), item, followMode, DisplaySeconds),
      buffer_(std::make_unique<char[]>(static_cast<std::size_t>(std::max(maxLength, 0)) + 1))
{
    if (isRefused())
        return;
    answer_->gump = this;
    if (prompt) {
        prompt_ = prompt;
        const char* strings[] = {prompt_.c_str()};
        promptBlock_ = new TextBlockGump(GumpId(textentrygump::PromptSerial), this, 0, strings, 1, &textentrygump::column, 1, nullptr, 0, true);
        promptBlock_->showPage(0);
        promptBlock_->layout();
    }
    // The field writes at most maxLength characters and the terminating zero into the buffer.
    field_ = new TextGump(textentrygump::FieldSerial, this, buffer_.get(), std::max(maxLength, 0), width, nullptr, false, true, 1);
    layout();
    eventMask |= GumpEvent::LeftUp;
    setKeys({-1});
    surface.animated = 1;
    field_->focus();
    logMessage("text entry: %s\n", prompt_.c_str());
}

TextEntryGump::~TextEntryGump()
{
    finish();
}

void TextEntryGump::finish()
{
    // Cleared on each call, even after delivery, so the answer can outlive the gump without
    // pointing at it.
    answer_->gump = nullptr;
    if (answer_->closed)
        return;
    answer_->text = buffer_.get();
    answer_->closed = true;
    if (!isRefused())
        logMessage("text entry closed\n");
}

void TextEntryGump::layout()
{
    restartNotifier();
    int w = field_->width();
    int h = field_->height();
    if (promptBlock_) {
        // The field moves first because the extents below use its new edges. If the prompt ends at
        // 30 and the field is 16 high, h is 46 and the gump 66 high.
        field_->moveTo(0, promptBlock_->rect.bottom);
        w = std::max(field_->rect.right, promptBlock_->rect.right);
        h = std::max(field_->rect.bottom, promptBlock_->rect.bottom);
    }
    rect = Rect{rect.left, rect.top, rect.left + w, rect.top + h + 20};
    placeInitially();
    redraw();
}

int TextEntryGump::onMouse(GumpEvent* event)
{
    // Works on a copy so the caller's event keeps its own coordinates. With the gump's left at
    // 100, x = 130 reaches the field as 30.
    GumpEvent inField = *event;
    inField.x -= rect.left;
    inField.y -= rect.top;
    return field_ ? field_->onMouse(&inField) : 0;
}

int TextEntryGump::onKey(GumpEvent* event)
{
    const int answer = field_ ? field_->onKey(event) : 0;
    redraw();
    return answer;
}

int TextEntryGump::onActivate(GumpEvent* event)
{
    if (event->key == textentrygump::LeftTheField)
        close();
    return 1;
}

void TextEntryGump::close()
{
    // The text is delivered before the base class begins closing.
    finish();
    FloatingTextGump::close();
}
