#pragma once
// A check box on a book page bound to an integer of its book (0 clear, else set).

#include <cstdint>

#include "ui/BookElement.h"

class BookCheckBox : public BookElement {
public:
    static constexpr int Clear = 663;
    static constexpr int Checked = 664;

    BookCheckBox(JournalBook* book, int page, const Rect& area, std::int32_t* value);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return 3; }

    std::int32_t* value;
};
