#pragma once
// A clickable area of a book page that opens a section; the page draws what marks it.

#include "ui/BookElement.h"

class BookSectionLink : public BookElement {
public:
    BookSectionLink(JournalBook* book, int page, const Rect& area, int targetSection, int targetPage);
    int onClick(GumpEvent* event, int u, int v) override;
    int kind() const override { return 2; }

    int targetSection;
    int targetPage;
};
