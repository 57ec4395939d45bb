#pragma once
// A line of text printed on a book page in one font, its baseline at a point; the text is copied.

#include <string>

#include "ui/BookElement.h"

class BookLabel : public BookElement {
public:
    // (x, y): the start of the baseline.
    BookLabel(JournalBook* book, int page, int x, int y, const char* text, int font);
    void draw() override;
    int kind() const override { return 1; }

    std::string text;
    int font;
};
