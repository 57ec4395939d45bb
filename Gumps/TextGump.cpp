/*
 * Edits one line of text directly in the caller's buffer, keeping length, cursor, selection and
 * scroll as indexes into it. The static focused_ is shared by the fields and names the one that
 * accepts keys and shows a caret. Mouse events turn pixels into indexes through indexAt(), keys
 * change the text and post a note to the parent, and drawing starts at the scroll index after
 * bringing the cursor into view.
 */
#include "Gumps/TextGump.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

TextGump* TextGump::focused_ = nullptr;

namespace {

constexpr std::uint32_t leftButtonTypes = 0x3E;
constexpr std::uint32_t shiftBits = GumpEvent::ShiftHeld | GumpEvent::LeftShift | GumpEvent::RightShift;

} // namespace

TextGump::TextGump(std::uint32_t serial, Gump* parentGump, char* text, int limit, int fieldWidth, const char* initial,
                   bool moveToNext, bool capitalize, int style)
    : Gump(GumpId(GumpId::make(Kind, serial)), parentGump, leftButtonTypes), maxLength(std::max(limit, 0)),
      nextField(moveToNext), buffer(text), frameStyle(style), capitalizeWords(capitalize)
{
    // The initial text is copied no further than the buffer's room.
    if (initial && buffer) {
        const std::size_t n = strnlen(initial, static_cast<std::size_t>(maxLength));
        // memmove allows initial to overlap the buffer. The terminator may land at index
        // maxLength, so the buffer needs maxLength + 1 bytes.
        std::memmove(buffer, initial, n);
        buffer[n] = 0;
    }
    rect = Rect{0, 0, fieldWidth, FontTable::font(0).lineHeight() + 2};
    setText(true, nullptr);
    scrollToCursor();
    setKeys({-1, 0});
    // A new field takes the focus from whichever field had it.
    focus();
}

TextGump::~TextGump()
{
    // Without this, the shared pointer would outlive the field.
    if (focused_ == this)
        focused_ = nullptr;
}

TextGump* TextGump::focused()
{
    return focused_;
}

// Adopts text as the new buffer without copying it; null rereads the current buffer, as after a
// change made outside. Text beyond maxLength is cut off in the buffer itself.
void TextGump::setText(bool moveCursorToEnd, char* text)
{
    if (text)
        buffer = text;
    length = buffer ? static_cast<std::int32_t>(strnlen(buffer, static_cast<std::size_t>(maxLength))) : 0;
    if (buffer)
        buffer[length] = 0;
    if (moveCursorToEnd) {
        cursor = length;
        // The whole text is selected, so the next typed character replaces it.
        selStart = 0;
        selEnd = length;
    } else {
        cursor = std::clamp(cursor, 0, length);
        selStart = selEnd = cursor;
    }
    scroll = 0;
}

void TextGump::focus()
{
    focused_ = this;
    if (parent)
        parent->raiseChild(this);
    eventMask |= FocusedBits;
}

void TextGump::leave()
{
    eventMask &= ~FocusedBits;
    if (!nextField || !parent) {
        focused_ = nullptr;
        if (parent)
            parent->invalidate(nullptr);
        return;
    }
    // The search goes on from this field and then wraps round to the first one. Asking for Kind is
    // what makes the cast below valid.
    Gump* next = parent->children.nextOfKind(this, Kind);
    if (!next)
        next = parent->children.nextOfKind(nullptr, Kind);
    auto* field = static_cast<TextGump*>(next ? next : this);
    field->focus();
    field->setText(true, nullptr);
    parent->invalidate(nullptr);
    field->invalidate(nullptr);
}

int TextGump::charWidth(int index) const
{
    // Characters above 127 would be negative as plain char, hence the cast.
    return FontTable::font(pen.font).charWidth(static_cast<unsigned char>(buffer[index]));
}

// Pixel offset of the gap before index, counted from the first visible character after a margin of
// 2. With scroll 3 and characters 6 wide, index 5 gives 14; an index scrolled off to the left
// gives just the margin.
int TextGump::textWidth(int index) const
{
    if (index < scroll || index > length)
        return 2;
    int w = 2;
    for (int i = scroll; i < index; ++i)
        w += charWidth(i);
    return w;
}

int TextGump::indexAt(int x) const
{
    int w = 2;
    for (int i = scroll; i < length; ++i) {
        const int cw = charWidth(i);
        // Picks the nearer side of the character. With characters 6 wide and no scroll, x = 10
        // lies 2 pixels into the second one and gives index 1, while x = 12 gives 2.
        if (x < w + cw)
            return std::clamp((x - w <= w + cw - x) ? i : i + 1, 0, length);
        w += cw;
    }
    return length;
}

void TextGump::scrollToCursor()
{
    if (cursor < scroll) {
        scroll = cursor;
        return;
    }
    // Drops characters from the left until the caret fits, and stops at the cursor even if the
    // field is too narrow for one character.
    while (scroll < cursor && textWidth(cursor) > width() - 3)
        ++scroll;
}

void TextGump::draw(const Rect*, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas || !buffer)
        return;
    const int w = width();
    const int h = height();
    if (frameStyle == 0) {
        canvas->drawRect(x, y, x + w - 1, y + h - 1, gumps::interfaceColour(0));
        canvas->fillRect(x + 1, y + 1, x + w - 2, y + h - 2, gumps::interfaceColour(5));
    } else if (frameStyle == 1) {
        canvas->drawRect(x, y, x + w - 1, y + h - 1, gumps::interfaceColour(5));
    }
    scrollToCursor();
    const bool isFocused = focused_ == this;
    // A selection that starts before the visible text is drawn from the left margin, since
    // textWidth() returns 2 there.
    if (isFocused && selStart < selEnd)
        canvas->fillRect(x + textWidth(selStart) + 1, y + 1, x + textWidth(selEnd), y + h - 2, gumps::interfaceColour(8));
    pen.x = x + 3;
    pen.y = y + h - 1;
    pen.print(buffer + scroll);
    if (isFocused) {
        const int cx = x + textWidth(cursor);
        canvas->drawLine(cx, y + 2, cx, y + h - 2, gumps::interfaceColour(0));
    }
}

int TextGump::onIdle(GumpEvent* event)
{
    return onMouse(event);
}

void TextGump::selectAt(const GumpEvent* event)
{
    int index = cursor;
    const bool withinX = event->x >= rect.left && event->x < rect.right;
    const bool withinY = event->y >= rect.top && event->y < rect.bottom;
    if (withinX && withinY) {
        index = indexAt(event->x - rect.left);
    } else if (event->x >= rect.right) {
        if (index < length)
            ++index;
        if (textWidth(index) > width() - 3)
            ++scroll;
    } else if (event->x < rect.left) {
        if (index > 0)
            --index;
        if (index < scroll)
            scroll = index;
    } else {
        return;
    }
    // With Shift, an index before the selection's end moves its start, and any other moves its
    // end: from 3 to 7, index 5 gives 5 to 7 and index 10 gives 3 to 10.
    if (event->modifiers & shiftBits) {
        if (index < selEnd)
            selStart = index;
        else
            selEnd = index;
    } else {
        selStart = selEnd = index;
    }
    cursor = index;
    invalidate(nullptr);
}

int TextGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftDown: {
        // Saved before focus() overwrites it, so that the old field can be redrawn without its
        // caret.
        TextGump* previous = focused_;
        focus();
        if (previous && previous != this)
            previous->invalidate(nullptr);
        selectAt(event);
        break;
    }
    case GumpEvent::Move:
        selectAt(event);
        break;
    case GumpEvent::LeftUp:
        cursor = indexAt(event->x - rect.left);
        invalidate(nullptr);
        break;
    default:
        break;
    }
    return 0;
}

void TextGump::deleteRange(int from, int to)
{
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    // The extra byte carries the terminator along. Deleting 1 to 3 from "hello" moves "lo" and its
    // 0 down, giving "hlo" with the cursor at 1.
    std::memmove(buffer + from, buffer + to, static_cast<std::size_t>(length - to) + 1);
    length -= to - from;
    cursor = from;
}

int TextGump::onKey(GumpEvent* event)
{
    if (focused_ != this || !buffer || !(event->modifiers & GumpEvent::Press) || (event->modifiers & GumpEvent::Repeat))
        return 0;
    const int code = event->key;
    // The note starts with the key code; leaving the field changes it to 1 and a typed character
    // to 2. Its source stays this field even when leave() has moved the focus on.
    GumpEvent note(GumpEvent::Notify, static_cast<std::int8_t>(code), 0, 3, this, parent, 0);
    switch (code) {
    case 8:
        if (cursor >= 1)
            deleteRange(cursor - 1, cursor);
        break;
    case 9:
    case 13:
        leave();
        note.key = 1;
        break;
    case 35:
        cursor = length;
        break;
    case 36:
        cursor = 0;
        break;
    case 37:
        if (cursor >= 1) {
            --cursor;
            if (cursor < scroll)
                scroll = cursor;
        }
        break;
    case 39:
        if (cursor < length)
            ++cursor;
        break;
    case 46:
        if (selStart < selEnd)
            deleteRange(selStart, selEnd);
        else if (cursor < length)
            deleteRange(cursor, cursor + 1);
        break;
    default:
        // Code 256 would store a 0 byte and cut the text, so it types nothing.
        if (code >= 32 && code <= 255) {
            int c = code & 0xFF;
            // The character before the selection decides, because that is where the new one will
            // stand: after "new ", b becomes B.
            if (capitalizeWords && (cursor == 0 || selStart == 0 || buffer[selStart - 1] == ' '))
                c = std::toupper(c);
            // Deleting first makes room in a full field and puts the cursor where the character
            // goes.
            if (selStart < selEnd)
                deleteRange(selStart, selEnd);
            if (length < maxLength) {
                // Shifts the tail and its terminator up by one. The length check above keeps the
                // terminator at index maxLength or below.
                std::memmove(buffer + cursor + 1, buffer + cursor, static_cast<std::size_t>(length - cursor) + 1);
                buffer[cursor] = static_cast<char>(c);
                ++length;
                ++cursor;
                note.key = 2;
            }
        }
        break;
    }
    postEvent(note);
    // Every key that gets this far ends the selection, including the arrow keys.
    selStart = selEnd = cursor;
    invalidate(nullptr);
    return 1;
}
