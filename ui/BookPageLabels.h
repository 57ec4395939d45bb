#pragma once
// Labels placed on book pages by the section builders: at a baseline point, centred on a column or
// ending at a right edge, with widths measured in the label's font.

#include <string>

class JournalBook;

class BookPageLabels {
public:
    static int widthOf(const std::string& text, int font);
    static void add(JournalBook& book, int page, int x, int y, const std::string& text, int font);
    static void centred(JournalBook& book, int page, int column, int y, const std::string& text, int font);
    static void rightAligned(JournalBook& book, int page, int right, int y, const std::string& text, int font);
    // The first letter of word as a decorated capital at (x, y): the capitals are split over
    // fonts 17 (up to M) and 18. Nothing is added for an empty word.
    static void dropCapital(JournalBook& book, int page, int x, int y, const std::string& word);
    // Prints text centred on column at baseline y into the current canvas.
    static void drawCentred(const std::string& text, int column, int y, int font);
};
