#pragma once
// A line of text over an item (text kind 2), one page at a time: a click, Enter or a notification
// shows the next page and closes the gump after the last; its notifier closes it when its time is
// up and counts afresh for every page. The text is broken in font 0 into pages of one 600 x 200
// column. The gump keeps its own copy of the text.

#include <string>

#include "ui/FloatingTextGump.h"

class TextBlockGump;

class SpeechTextGump : public FloatingTextGump {
public:
    static constexpr int Font = 0;
    static constexpr int ColumnWidth = 600;
    static constexpr int ColumnHeight = 200;

    // Under the top root; acceptAllKeys adds left-button releases to its events and takes every key.
    SpeechTextGump(Item* item, const char* text, int displaySeconds, bool acceptAllKeys, int followMode);
    ~SpeechTextGump() override;

    int onMouse(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;

    // Shows the current page: restarts the notifier, lays the page out and places the gump.
    void showPage();
    // The next page, or closes after the last.
    void advance();

    int page() const { return page_; }
    int pageCount() const;
    const char* text() const { return text_.c_str(); }

protected:
    SpeechTextGump(int textKind, Item* item, const char* text, int displaySeconds, bool acceptAllKeys, int followMode);

private:
    std::string text_;
    TextBlockGump* block_ = nullptr;
    int page_ = 0;
};

// Closes the bubble bound to the item, then opens a speech gump over it with follow mode 1. The
// new gump, or null without a top root or when it was refused.
SpeechTextGump* openItemSpeech(Item* item, const char* text, int displaySeconds, bool acceptAllKeys);
