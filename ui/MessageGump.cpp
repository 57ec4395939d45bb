/*
 * Shows a message box, follows the pointer over its buttons and passes on the answer. The
 * constructor sets the place, the buttons and the matching keys. onMouse and onKey change the
 * button states and, for an answer, store result_ before calling close; the destructor then hands
 * result_ to the callback. draw paints from those states and on its first run builds the mask by
 * which isClearAt lets clicks through.
 */
#include "ui/MessageGump.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextLayout.h"
#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/DataFileNames.h"
#include "motion/animation/FrameCallbackTable.h"
#include "ui/JournalBook.h"

namespace messagegump {

constexpr int EnterKey = 13;
constexpr int EscapeKey = 27;
constexpr int ButtonTop = 75;
constexpr int ButtonBottom = 96;
// The text box, relative to the gump.
const Rect TextBox{28, 38, 156, 80};

// The right and bottom edges are outside, so a rectangle from 35 to 91 takes x from 35 to 90.
bool inside(const Rect& r, int x, int y)
{
    return r.right > r.left && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::vector<std::uint8_t> frameOf(int bitmap)
{
    const std::vector<std::uint8_t> bytes = gumps::readBitmap(bitmap);
    const auto frame = BitmapHeader::findFrame(bytes, 0);
    // Copied into a vector of its own, so the result does not depend on the local bytes.
    return std::vector<std::uint8_t>(frame.begin(), frame.end());
}

} // namespace messagegump

MessageGump::MessageGump(Gump* parentGump, const char* text, int callbackIndex, bool hasCancel, bool hasConfirm)
    : DraggableGump(GumpId(0), parentGump), text_(text ? text : ""), callbackIndex_(callbackIndex),
      hasCancel_(hasCancel), hasConfirm_(hasConfirm), background_(messagegump::frameOf(Background))
{
    dirty = 1;
    // The upper layer: drawn over the other gumps and, while a book is open, over its pages, which
    // cover the lower layer's still picture of the world.
    layer = 1;
    BitmapFrameHeader header;
    int w = 0, h = 0;
    // An unreadable picture leaves the size at 0 x 0 and the box marked as not opaque.
    if (header.read(background_)) {
        w = header.width;
        h = header.height;
        opaque_ = header.isOpaque();
    }
    const int left = parentGump ? parentGump->rect.left : 0;
    const int top = parentGump ? parentGump->rect.top : 0;
    rect = Rect{left + 230, top + 100, left + 230 + w, top + 100 + h};
    // The keys registered must match the buttons shown. Two buttons stand side by side with cancel
    // on the left; a single one takes the place between. A missing button keeps its empty
    // rectangle.
    if (hasCancel && hasConfirm) {
        setKeys({messagegump::EscapeKey, messagegump::EnterKey});
        cancelRect_ = Rect{35, messagegump::ButtonTop, 91, messagegump::ButtonBottom};
        confirmRect_ = Rect{100, messagegump::ButtonTop, 146, messagegump::ButtonBottom};
    } else if (hasConfirm) {
        setKeys({messagegump::EnterKey});
        confirmRect_ = Rect{68, messagegump::ButtonTop, 114, messagegump::ButtonBottom};
    } else if (hasCancel) {
        setKeys({messagegump::EscapeKey});
        cancelRect_ = Rect{68, messagegump::ButtonTop, 114, messagegump::ButtonBottom};
    }
}

MessageGump::~MessageGump()
{
    // The book would otherwise keep a pointer to a destroyed box. This is done before the answer
    // runs, so the callback already finds the book without it.
    if (currentBook && currentBook->messageBox == this)
        currentBook->messageBox = nullptr;
    // Index 0 stands for no callback, which is also what clearCallback sets. An entry without an
    // answer function is passed over.
    if (callbackIndex_ != 0)
        if (auto answer = FrameCallbackTable::get(callbackIndex_).answer)
            answer(result_);
}

int MessageGump::buttonBitmap(Button button, int state, int language)
{
    // Rows are states and columns are languages: Confirm in state 2 for language 1 is 705. A state
    // or language outside 0 to 2 gives -1.
    static constexpr int cancel[3][3] = {{517, 697, 698}, {518, 701, 702}, {519, 699, 700}};
    static constexpr int confirm[3][3] = {{520, 703, 704}, {521, 707, 708}, {522, 705, 706}};
    if (state < 0 || state > 2 || language < 0 || language > 2)
        return -1;
    return button == Confirm ? confirm[state][language] : cancel[state][language];
}

bool MessageGump::isClearAt(int x, int y) const
{
    // Until the first draw the mask is empty and the whole box counts as solid, so an early click
    // stays with it.
    if (opaque_ || hitMask_.empty())
        return false;
    if (x < 0 || y < 0 || x >= maskWidth_ || y >= maskHeight_)
        return true;
    return hitMask_[static_cast<std::size_t>(y) * maskWidth_ + x] != 0;
}

MessageGump::Button MessageGump::buttonAt(int x, int y) const
{
    if (hasConfirm_ && messagegump::inside(confirmRect_, x, y))
        return Confirm;
    if (hasCancel_ && messagegump::inside(cancelRect_, x, y))
        return Cancel;
    return None;
}

void MessageGump::setHovered(Button button)
{
    const int confirm = button == Confirm ? 1 : 0;
    const int cancel = button == Cancel ? 1 : 0;
    // Pointer moves are frequent, so an unchanged state asks for no redraw. The button states are
    // compared too, since onMouse also changes them without coming through here.
    if (hovered_ == button && confirmState_ == confirm && cancelState_ == cancel)
        return;
    hovered_ = button;
    confirmState_ = confirm;
    cancelState_ = cancel;
    redraw();
}

int MessageGump::onMouse(GumpEvent* event)
{
    // The button rectangles and the mask are relative to the gump, so the event's position is made
    // relative first.
    const int x = event->x - rect.left;
    const int y = event->y - rect.top;
    switch (event->type) {
    case GumpEvent::LeftDown:
        if (isClearAt(x, y))
            return 0;
        // Returning here keeps the press from the base class, so that holding a button does not
        // also drag the box.
        if (Button under = buttonAt(x, y); under != None) {
            hovered_ = under;
            pressed_ = under;
            (under == Confirm ? confirmState_ : cancelState_) = 2;
            redraw();
            return 1;
        }
        break;
    case GumpEvent::LeftUp:
        if (pressed_ != None) {
            const Button over = buttonAt(x, y);
            confirmState_ = over == Confirm ? 1 : 0;
            cancelState_ = over == Cancel ? 1 : 0;
            pressed_ = None;
            // Must be set before close, because the destructor reports it.
            result_ = over == Confirm ? 1 : 0;
            close();
            return 1;
        }
        break;
    case GumpEvent::Move: {
        const Button over = buttonAt(x, y);
        // While a button is held, just that one reacts: it looks normal once the pointer leaves it
        // and pressed again when the pointer returns. The state tests limit redraws to the moments
        // of crossing its edge.
        if (pressed_ != None) {
            if (over == pressed_ && (pressed_ == Confirm ? confirmState_ : cancelState_) != 2) {
                hovered_ = over;
                (over == Confirm ? confirmState_ : cancelState_) = 2;
                redraw();
            } else if (over != pressed_ && (pressed_ == Confirm ? confirmState_ : cancelState_) != 0) {
                hovered_ = None;
                (pressed_ == Confirm ? confirmState_ : cancelState_) = 0;
                redraw();
            }
        } else {
            setHovered(over);
        }
        break;
    }
    default:
        break;
    }
    // Presses on the solid picture, and moves in general, go on to the base class, which does the
    // dragging.
    return DraggableGump::onMouse(event);
}

int MessageGump::onKey(GumpEvent* event)
{
    // Releases and repeats are left alone, so a key still held down from before cannot answer the
    // box by repeating.
    if (!(event->modifiers & GumpEvent::Press) || (event->modifiers & GumpEvent::Repeat))
        return 0;
    if (event->key == messagegump::EnterKey && hasConfirm_) {
        result_ = 1;
        close();
    } else if (event->key == messagegump::EscapeKey && hasCancel_) {
        result_ = 0;
        close();
    }
    // A fresh press is used up even when its button does not exist: Esc in an OK box does nothing
    // but goes no further.
    return 1;
}

void MessageGump::drawButton(Button button, int state, const Rect& where, int x, int y) const
{
    // Looked up at each draw, so the picture follows the current state and language. The caller
    // has already made sure of the canvas; an empty frame draws nothing.
    const std::vector<std::uint8_t> frame = messagegump::frameOf(buttonBitmap(button, state, languageIndex));
    if (!frame.empty())
        gumps::currentCanvas->drawSprite(frame, x + where.left, y + where.top);
}

void MessageGump::draw(const Rect*, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas || background_.empty())
        return;
    canvas->drawSprite(background_, x, y);
    // Done once, since the picture does not change; the mask stays valid when the box is moved
    // because it is relative to the gump.
    if (hitMask_.empty()) {
        // The picture drawn alone over the colour key gives its transparent points.
        BitmapFrameHeader header;
        header.read(background_);
        Canvas picture;
        picture.create(header.width, header.height, 8, nullptr, 0);
        // Has to come before the sprite: points the sprite leaves untouched keep this index and
        // are found by it below.
        picture.clear(BitmapFrameHeader::TransparentIndex);
        picture.drawSprite(background_, 0, 0);
        maskWidth_ = header.width;
        maskHeight_ = header.height;
        hitMask_.resize(static_cast<std::size_t>(maskWidth_) * maskHeight_);
        const auto* pixels = static_cast<const std::uint8_t*>(picture.pixels);
        // The canvas rows lie pitch bytes apart, while the mask is packed at the picture's width,
        // hence the two different row steps.
        for (int row = 0; row < maskHeight_; ++row)
            for (int column = 0; column < maskWidth_; ++column)
                hitMask_[static_cast<std::size_t>(row) * maskWidth_ + column] =
                    pixels[static_cast<std::size_t>(row) * picture.pitch + column] == BitmapFrameHeader::TransparentIndex;
    }
    // The text box is shifted to the gump's drawn position, so the text moves along with the
    // picture.
    const TextRegion box{x + messagegump::TextBox.left, y + messagegump::TextBox.top, x + messagegump::TextBox.right, y + messagegump::TextBox.bottom, 0, 255, TextRegion::TextBox};
    // The layout gets a pointer into text_, which the box keeps for longer than this local layout
    // lives.
    const char* strings[] = {text_.c_str()};
    TextLayout layout;
    layout.pen.font = TextFont;
    layout.setText(TextRegionList(&box, 1), strings, 1);
    layout.gotoPage(0);
    // Drawn after the background, which would otherwise cover the buttons.
    if (hasCancel_)
        drawButton(Cancel, cancelState_, cancelRect_, x, y);
    if (hasConfirm_)
        drawButton(Confirm, confirmState_, confirmRect_, x, y);
}

MessageGump* showMessage(const char* text)
{
    Gump* root = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    // Callback 0 means that nobody is told of the answer; the box has a confirm button and so
    // closes on Enter as well.
    return root ? new MessageGump(root, text, 0, false, true) : nullptr;
}
