#pragma once
// Prints and measures interface text in the gump fonts into the library's current canvas.
// Bytes 32 to 255 are glyphs; below 32: 0 ends the text, 7 n is skipped, 9 is a tab of four
// spaces, 10 a newline to the clip's left edge, 11 and 13 return to the clip's top-left, 12 f
// switches to font f. Other bytes below 32 are reported and skipped.

#include <cstdint>
#include <memory>

#include "Gumps/LineIndex.h"
#include "core/Rect.h"

class TextPen {
public:
    TextPen() = default;
    explicit TextPen(int fontIndex) : font(fontIndex) {}

    // Prints from start up to end (null: up to the terminating 0) at the pen; x advances.
    void print(const char* start, const char* end = nullptr);
    // Formats into a bounded 1024-byte buffer and prints it.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints line records [first, last) of the pen's lines at the pen; x and y are kept.
    void printLines(int first, int last);
    // The same, skipping records above top and stopping at the first below bottom.
    void printLinesInRange(int first, int last, int top, int bottom);
    // The box of one line of text relative to the pen (Rect fields as left, top, right, bottom).
    Rect measure(const char* start, const char* end = nullptr) const;
    // The union of the boxes of line records [first, last), each at its record position.
    Rect measureLines(int first, int last) const;
    // Places the pen so that its lines are centred in width with their top at y = 0; answers
    // their height (0 without lines).
    int centreIn(int width);

    std::int32_t font = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::unique_ptr<LineIndex> lines;   // filled by the line breaker
};
