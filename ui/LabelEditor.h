#pragma once
// The text field of the journal's save pages: it edits a caller-owned label in place, laid out in
// font 12 from its rectangle on its first page onto following pages, with a caret moved by the
// arrow keys, Home and End, Backspace and Delete, and limits of length and lines. Enter ends the
// editing and presses the save button the editor is tied to.

#include <string>

#include "Gumps/TextLayout.h"
#include "Gumps/TextRegion.h"
#include "ui/BookElement.h"

class SaveLoadButton;

class LabelEditor : public BookElement {
public:
    static constexpr int Kind = 10;
    static constexpr int Font = 12;

    // rect (x, y) to (255 - x, min(y + 14 x maxLines, 236)); continuation (x, 32) to (255 - x, 236).
    LabelEditor(JournalBook* book, int page, int x, int y, int maxLines, std::string* text, int capacity, bool editing,
                SaveLoadButton* saveButton);

    int onClick(GumpEvent* event, int u, int v) override;
    int onKey(GumpEvent* event) override;
    int onChar(GumpEvent* event) override;
    void draw() override;
    int kind() const override { return Kind; }
    // page <= p < page + pageSpan; subPage becomes p - page.
    bool isOnPage(int p) override;

    Rect continuation;
    bool editing;
    std::string* text;
    int capacity;
    int cursor = 0;
    int maxLines;
    int pageSpan = 1;
    int subPage = 0;
    SaveLoadButton* saveButton;

private:
    // Lays the text out (the layout reads the text in place until the next change); the number
    // of the last page the text reaches.
    int layOut();
    // The page (from the element's page) and pen position of the caret.
    bool locateCaret(int& caretPage, int& x, int& y);
    // The book renders again and shows the spread holding the caret.
    void showCaret();
    void moveVertically(bool up);

    TextLayout layout_;
    TextRegion regions_[2];
    const char* strings_[1] = {""};
};
