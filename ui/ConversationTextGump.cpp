/*
 * Shows an optional prompt above a list of replies and turns a click or a number key into a
 * choice. The constructor creates both children and calls layout, which stacks them, sizes the
 * gump and places it. Pointer events go on to the list in the gump's own coordinates; onActivate
 * and onKey both end in choose. The answer is shared and can outlive the gump, so close and the
 * destructor both mark it closed and clear its pointer back.
 */
#include "ui/ConversationTextGump.h"

#include <algorithm>
#include <cmath>

#include "Gumps/ChoiceListGump.h"
#include "Gumps/TextBlockGump.h"
#include "core/CrashBox.h"
#include "scene/WorldView.h"
#include "world/Item.h"

namespace conversationtextgump {

constexpr int PromptSerial = 1;
constexpr int ListSerial = 2;
constexpr int FirstChoiceKey = '1';
// The glyph of byte 0xBD and two spaces before each choice.
constexpr char ChoicePrefix[] = "\xBD  ";
const Rect column{0, 0, 600, 200};

} // namespace conversationtextgump

ConversationTextGump::ConversationTextGump(Item* speaker, const char* prompt, const char* const* choices, int choiceCount,
                                           int displaySeconds, int followMode)
    : FloatingTextGump(FloatingText, topRoot(), speaker, followMode, displaySeconds), prompt_(prompt ? prompt : ""),
      choiceCount_(std::max(choiceCount, 0))
{
    // A refused gump gets no children: list_ stays null, which is why onIdle, onMouse and onPlaced
    // test it.
    if (isRefused())
        return;
    answer_->gump = this;
    if (prompt) {
        const char* strings[] = {prompt_.c_str()};
        promptBlock_ = new TextBlockGump(GumpId(conversationtextgump::PromptSerial), this, 0, strings, 1, &conversationtextgump::column, 1, nullptr, 0, true);
        promptBlock_->showPage(0);
        promptBlock_->layout();
    }
    // The prefix font varies with the speaker: type 10 gives 1 + 10 % 7 = 4, and a speaker that is
    // not live gives 1.
    const int prefixFont = 1 + (Item::isLive(speaker) ? speaker->type() % 7 : 0);
    list_ = new ChoiceListGump(GumpId(conversationtextgump::ListSerial), this, prefixFont, conversationtextgump::ChoicePrefix, choices, choiceCount_, conversationtextgump::column, true);
    layout();
    eventMask |= GumpEvent::Idle | GumpEvent::LeftUp | GumpEvent::Move;
    setKeys({-1});
    surface.animated = 1;
    logMessage("choices: %d under \"%s\"\n", choiceCount_, prompt_.c_str());
}

ConversationTextGump::~ConversationTextGump()
{
    answer_->closed = true;
    answer_->gump = nullptr;
}

// Needs list_. With a prompt ending at y 30 and a list 80 high, the list moves down to 30 and its
// bottom, 110, becomes the gump's height.
void ConversationTextGump::layout()
{
    restartNotifier();
    list_->layout();
    int w = list_->width();
    int h = list_->height();
    if (promptBlock_) {
        list_->moveTo(0, promptBlock_->rect.bottom);
        w = std::max(list_->rect.right, promptBlock_->rect.right);
        h = std::max(list_->rect.bottom, promptBlock_->rect.bottom);
    }
    rect = Rect{rect.left, rect.top, rect.left + w, rect.top + h};
    // placeInitially centres the gump by its width and height, so rect must have its new size
    // before this call.
    placeInitially();
    redraw();
}

void ConversationTextGump::onPlaced()
{
    if (!list_)
        return;
    const Rect place{rect.left + list_->rect.left, rect.top + list_->rect.top, rect.left + list_->rect.right,
                     rect.top + list_->rect.bottom};
    if (place.left == loggedPlace_.left && place.top == loggedPlace_.top && place.right == loggedPlace_.right &&
        place.bottom == loggedPlace_.bottom)
        return;
    loggedPlace_ = place;
    // Gumps stand in 640 x 480 space, which the view scales to its screen.
    const WorldView* view = worldView();
    const float sx = view ? view->scaleX() : 1.0f;
    const float sy = view ? view->scaleY() : 1.0f;
    const auto screen = [](int at, float scale) { return static_cast<int>(std::lround(static_cast<float>(at) * scale)); };
    // Edges are scaled and rounded before they are subtracted: at scale 1.5 the edges 33 and 100
    // become 50 and 150, a width of 100, where scaling the width 67 itself would give 101.
    const int left = screen(place.left, sx), top = screen(place.top, sy);
    logMessage("talk: choice list %d %d %d %d, widest option %d\n", left, top, screen(place.right, sx) - left,
               screen(place.bottom, sy) - top, screen(place.left + list_->widestChoice, sx) - left);
}

int ConversationTextGump::onIdle(GumpEvent* event)
{
    GumpEvent inList = *event;
    inList.x -= rect.left;
    inList.y -= rect.top;
    return list_ ? list_->onIdle(&inList) : 0;
}

int ConversationTextGump::onMouse(GumpEvent* event)
{
    GumpEvent inList = *event;
    inList.x -= rect.left;
    inList.y -= rect.top;
    return list_ ? list_->onMouse(&inList) : 0;
}

int ConversationTextGump::onActivate(GumpEvent* event)
{
    choose(event->key);
    return 1;
}

int ConversationTextGump::onKey(GumpEvent* event)
{
    const int code = event->key;
    // With three choices the keys "1" to "3" pass and become choices 0 to 2; with no choices every
    // key is left unhandled.
    if (code < conversationtextgump::FirstChoiceKey || code >= conversationtextgump::FirstChoiceKey + choiceCount_)
        return 0;
    choose(code - conversationtextgump::FirstChoiceKey);
    return 1;
}

void ConversationTextGump::choose(int choice)
{
    // Stored before close marks the answer closed, so a holder that sees it closed finds the
    // choice already there.
    answer_->choice = choice;
    close();
}

ConversationTextGump* ConversationTextGump::findOpen()
{
    Gump* root = topRoot();
    ConversationTextGump* found = nullptr;
    for (Gump* gump = root ? root->children.nextOfKind(nullptr, Kind) : nullptr; gump;
         gump = root->children.nextOfKind(gump, Kind)) {
        // The kind alone does not prove a choice box, hence the cast. A box already answered is
        // skipped, and the loop runs on so that the last match wins.
        if (auto* box = dynamic_cast<ConversationTextGump*>(gump); box && !box->answer_->closed)
            found = box;
    }
    return found;
}

void ConversationTextGump::close()
{
    answer_->closed = true;
    answer_->gump = nullptr;
    FloatingTextGump::close();
}
