#pragma once
// One choice of a set of radio buttons on a book page: the buttons bound to the same integer of
// the book are its siblings; a click stores the button's choice and deselects the siblings.

#include <cstdint>

#include "ui/BookElement.h"

class BookRadioButton : public BookElement {
public:
    static constexpr int Kind = 4;
    static constexpr int Clear = 665;
    static constexpr int Selected = 666;

    BookRadioButton(JournalBook* book, int page, const Rect& area, std::int32_t* value, int choice);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }

    std::int32_t* value;
    int choice;
    bool selected;
};
