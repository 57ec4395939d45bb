#pragma once
// Breaks strings into line records placed in columns and pages. Lines break at the last space,
// soft hyphen (byte 8) or punctuation that fits; a paragraph's first line is not left alone at a
// column's end, its last line not alone at a column's top, and with the sentence-break flag a
// column ends after a whole sentence. Each string starts a new page. At most 255 records: a longer
// text is cut there.
//
// Codes: 0 end of string; 5 and 10 end of line; 11 end of line and page; 13 end of line and
// column; 7 n attribute; 12 f font; 8 soft hyphen; 9 and 32 spaces; other bytes below 32 end the
// string (reported).

#include <cstdint>

#include "Gumps/LineIndex.h"
#include "Gumps/TextRegion.h"
#include "core/Rect.h"

class TextPen;

class LineBreaker {
public:
    static constexpr int MaxRecords = 255;

    // Fills pen.lines (replacing earlier lines) starting in the pen's font; columns are
    // rectangles (right and bottom exclusive) every page is laid out in, in order. Exclusions
    // apply to the pages they name. Answers the page count.
    static int breakText(TextPen& pen, const char* const* strings, int stringCount, const Rect* columns, int columnCount,
                         const TextRegion* exclusions, int exclusionCount, bool sentenceBreak);
};
