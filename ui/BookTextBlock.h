#pragma once
// A text wrapped into a rectangle of a book page in one font; what does not fit is not shown.

#include <string>

#include "ui/BookElement.h"

class BookTextBlock : public BookElement {
public:
    BookTextBlock(JournalBook* book, int page, const Rect& area, const char* text, int font);
    void draw() override;
    int kind() const override { return 16; }
    // Draws the first page of text wrapped into area (page texels) in the font.
    static void drawIn(const Rect& area, const std::string& text, int font);

    std::string text;
    int font;
};
