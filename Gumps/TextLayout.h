#pragma once
// Flows a text into the text boxes of numbered pages, around exclusions, and records the result
// as a compact program of layout events: drawing a page replays that page's events, and the same
// replay answers where a character lies, which character lies under a point and how many lines
// there are. While compiling, events are undone to flow a line again with a lower baseline.

#include <cstdint>
#include <vector>

#include "Gumps/TextPen.h"
#include "Gumps/TextRegionList.h"

class TextLayout {
public:
    // Event codes.
    enum : std::uint8_t {
        End = 0,
        NoBoxLeft = 1,
        PageBreak = 2,
        Wrap = 3,
        Newline = 4,
        NextBoxNoFit = 5,
        NextBox = 6,
        NextString = 7,
        Attribute = 8,
        FontChange = 9,
        TextRun = 14,
        LineStart = 17,
        Refit = 20,
    };

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Compiles the strings (not owned; they must outlive the layout's use) into the regions,
    // starting in the pen's font. The layout stops after the last page any text box applies to.
    void setText(const TextRegionList& regions, const char* const* strings, int stringCount);
    void rewind();
    // Executes the next event, printing text runs when draw is set; false at the end or at an
    // event that cannot be replayed.
    bool stepEvent(bool draw);
    // Draws page n (replaying the pages before it without drawing).
    void gotoPage(int n);
    // The page and pen position after count source bytes; false when the text ends first. At the
    // first place and after a line feed, page or box break, the place where the next character of
    // the next line goes (its baseline, also on a line that holds no word yet).
    bool locateChar(int count, int& outPage, int& x, int& y);
    // The number of source bytes before the character of the page under (x, y), plus one in its
    // right half; false when none is there.
    bool charAt(int onPage, int x, int y, int& count);
    int countLines();
    void undoEvent();

    // The compiled events, for inspection.
    std::vector<std::uint8_t> events() const;

    TextPen pen;
    TextRegionList regions;
    int stringCount = 0;
    const char* const* strings = nullptr;
    int page = 0;
    int column = 0;
    int stringIndex = 0;
    int offset = 0;
    int eventIndex = 0;
    int dataOffset = 0;
    int undoOffset = 0;

private:
    std::uint8_t* emit(std::uint8_t event);
    void addRun(int n, int width);
    bool compileLine();
    void wordStep(Rect& line, int& lineTop, int& lineBottom, int lineStartEvent, bool& endLine);
    bool moveToNextBox(bool noFitEvent);
    int byteAt(int at) const;
    void putI32(int at, std::int32_t value);
    std::int32_t getI32(int at) const;
    // The next event starts a line or moves to another box or page.
    bool nextIsLineMove() const;
    // The current line, from the current event on, holds a word (not only spaces or codes).
    bool lineHoldsWord() const;
    // Replays one event; consumed gets the source bytes it passed; runLimit cuts text runs.
    bool replay(bool draw, int* consumed, int runLimit);

    std::vector<std::uint8_t> code_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> undo_;
    int codeEnd_ = 0;
    int startFont_ = 0;
};
