/*
 * Shows a text over an item page by page, leaving the breaking and drawing of the text to a child
 * block. Clicks, activation and Enter all end in advance, which shows the next page or closes the
 * gump. showPage does everything a page change needs, and the constructor uses it for the first
 * page too.
 */
#include "ui/SpeechTextGump.h"

#include "Gumps/TextBlockGump.h"
#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "usecode/ScriptedCamera.h"

namespace {

constexpr int EnterKey = 13;

} // namespace

SpeechTextGump::SpeechTextGump(Item* item, const char* text, int displaySeconds, bool acceptAllKeys, int followMode)
    : SpeechTextGump(FloatingText, item, text, displaySeconds, acceptAllKeys, followMode)
{
}

SpeechTextGump::SpeechTextGump(int kind, Item* item, const char* text, int displaySeconds, bool acceptAllKeys, int followMode)
    : FloatingTextGump(kind, topRoot(), item, followMode, displaySeconds), text_(text ? text : "")
{
    // A refused gump gets no block, so pageCount gives 0; the destructor makes the same test,
    // which keeps the two log lines paired.
    if (isRefused())
        return;
    const char* strings[] = {text_.c_str()};
    const Rect column{0, 0, ColumnWidth, ColumnHeight};
    block_ = new TextBlockGump(GumpId(1), this, Font, strings, 1, &column, 1, nullptr, 0, true);
    showPage();
    if (acceptAllKeys) {
        eventMask |= GumpEvent::LeftUp;
        setKeys({-1});
    }
    surface.animated = 1;
    logMessage("speech: %s\n", text_.c_str());
}

SpeechTextGump::~SpeechTextGump()
{
    if (!isRefused())
        logMessage("speech closed\n");
}

int SpeechTextGump::pageCount() const
{
    return block_ ? block_->pageCount() : 0;
}

void SpeechTextGump::showPage()
{
    restartNotifier();
    if (block_) {
        block_->showPage(page_);
        block_->layout();
        // The size is known only after layout, and the rect has to be right before the gump is
        // placed.
        rect = Rect{rect.left, rect.top, rect.left + block_->width(), rect.top + block_->height()};
    }
    placeInitially();
    redraw();
}

void SpeechTextGump::advance()
{
    // With 2 pages, the first call moves from 0 to 1 and shows it; the second reaches 2 and
    // closes.
    ++page_;
    if (page_ < pageCount())
        showPage();
    else
        close();
}

int SpeechTextGump::onMouse(GumpEvent* event)
{
    if (event->type != GumpEvent::LeftUp)
        return 0;
    advance();
    return 1;
}

int SpeechTextGump::onActivate(GumpEvent*)
{
    advance();
    return 1;
}

int SpeechTextGump::onKey(GumpEvent* event)
{
    // While a scripted camera runs with the avatar free, the keys belong to the camera.
    if (ScriptedCamera::running() && !npcTable[0].isScriptHeld())
        return 0;
    // Only the press counts, so letting go of Enter does not turn another page.
    if (event->key == EnterKey && (event->modifiers & GumpEvent::Press)) {
        advance();
        return 1;
    }
    return 0;
}

SpeechTextGump* openItemSpeech(Item* item, const char* text, int displaySeconds, bool acceptAllKeys)
{
    // The root is checked first, so the earlier bubble stays when no new one could open.
    Gump* root = ItemAnchoredGump::topRoot();
    if (!root)
        return nullptr;
    if (ItemAnchoredGump* earlier = findItemGump(root, item))
        earlier->close();
    return ItemAnchoredGump::open<SpeechTextGump>(item, text, displaySeconds, acceptAllKeys, ItemAnchoredGump::OverItem);
}
