/*
 * Breaks strings into lines that fill the text boxes of successive pages and stores the result as
 * event codes in code_, with operands in data_ and what is needed to go back in undo_. setText()
 * compiles line by line; compileLine() hands words to wordStep(), which undoes the line and starts
 * it again when a font needs a lower baseline. Drawing, locating and counting then run the events
 * forward through replay(). Compiling and replaying share the pen, page, offset and eventIndex, so
 * a query moves the layout's position. Replay reads the strings again, so they must stay
 * unchanged.
 */
#include "Gumps/TextLayout.h"

#include <algorithm>
#include <climits>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"

namespace {

// Bytes an event takes in data_ and undo_, and the source bytes it passes. TextRun passes 0 here
// because its length is its data byte.
struct EventSizes {
    std::uint8_t data;
    std::uint8_t undo;
    std::uint8_t advance;
};

// Codes 0 to 21; codes 10 to 13, 15, 16, 18, 19 and 21 are never produced.
constexpr EventSizes eventSizes[22] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {0, 4, 0}, {1, 1, 2}, {1, 1, 2}, {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {8, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 0},
};

EventSizes sizesOf(std::uint8_t code)
{
    return code < 22 ? eventSizes[code] : EventSizes{0, 0, 0};
}

constexpr std::size_t codeGrowth = 4096;
constexpr std::size_t dataGrowth = 65536;
constexpr std::size_t undoGrowth = 32768;

} // namespace

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

// Unsigned, so bytes 128 to 255 compare above 32 and count as word characters.
int TextLayout::byteAt(int at) const
{
    return static_cast<unsigned char>(strings[stringIndex][at]);
}

// Written byte by byte because one-byte operands before it can leave the value at any alignment;
// 300 is stored as 44, 1, 0, 0.
void TextLayout::putI32(int at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        data_[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

std::int32_t TextLayout::getI32(int at) const
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(data_[static_cast<std::size_t>(at + i)]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

// Steps the offsets over the current event's operands, then writes the new event after it.
// Anything beyond it, left by an undo, is cut off because codeEnd_ moves here. The returned
// pointer holds only until the next emit(), which may reallocate data_.
std::uint8_t* TextLayout::emit(std::uint8_t event)
{
    const EventSizes current = sizesOf(code_[static_cast<std::size_t>(eventIndex)]);
    dataOffset += current.data;
    undoOffset += current.undo;
    if (static_cast<std::size_t>(dataOffset) + 8 >= data_.size())
        data_.resize(data_.size() + dataGrowth);
    if (static_cast<std::size_t>(undoOffset) + 4 >= undo_.size())
        undo_.resize(undo_.size() + undoGrowth);
    if (static_cast<std::size_t>(eventIndex) + 2 >= code_.size())
        code_.resize(code_.size() + codeGrowth);
    code_[static_cast<std::size_t>(++eventIndex)] = event;
    codeEnd_ = eventIndex;
    const EventSizes sizes = sizesOf(event);
    offset += sizes.advance;
    // Undone events may have left old bytes here.
    std::fill_n(data_.begin() + dataOffset, sizes.data, std::uint8_t{0});
    return &data_[static_cast<std::size_t>(dataOffset)];
}

// Lengthens the current run while the sum fits its byte: 200 + 55 joins, 200 + 56 starts a new
// TextRun. emit() adds nothing to offset for a run, so its bytes are counted here.
void TextLayout::addRun(int n, int width)
{
    if (code_[static_cast<std::size_t>(eventIndex)] == TextRun && data_[static_cast<std::size_t>(dataOffset)] + n < 256) {
        data_[static_cast<std::size_t>(dataOffset)] = static_cast<std::uint8_t>(data_[static_cast<std::size_t>(dataOffset)] + n);
    } else {
        *emit(TextRun) = static_cast<std::uint8_t>(n);
    }
    offset += n;
    pen.x += width;
}

// Takes back the last event's effect on offset, string and font, but leaves pen.x and pen.y to the
// caller. It relies on undoOffset, which replay() and rewind() do not move, so it belongs to
// compiling.
void TextLayout::undoEvent()
{
    if (eventIndex <= 0)
        return;
    const std::uint8_t c = code_[static_cast<std::size_t>(eventIndex)];
    offset -= sizesOf(c).advance;
    switch (c) {
    case NoBoxLeft:
    case PageBreak:
        --page;
        break;
    case NextBoxNoFit:
    case NextBox:
        --column;
        break;
    case NextString: {
        std::uint32_t old = 0;
        for (int i = 0; i < 4; ++i)
            old |= static_cast<std::uint32_t>(undo_[static_cast<std::size_t>(undoOffset + i)]) << (8 * i);
        --stringIndex;
        offset = static_cast<int>(old);
        break;
    }
    case FontChange:
        pen.font = undo_[static_cast<std::size_t>(undoOffset)];
        break;
    case TextRun:
        offset -= data_[static_cast<std::size_t>(dataOffset)];
        break;
    default:
        break;
    }
    // Mirrors emit(): the offsets go back by the sizes of the event stepped onto, not of the one
    // removed.
    --eventIndex;
    const EventSizes previous = sizesOf(code_[static_cast<std::size_t>(eventIndex)]);
    dataOffset -= previous.data;
    undoOffset -= previous.undo;
}

// With two boxes on a page, column 0 leads to column 1, and column 1 to column 0 of the next page.
// False means that page has no box.
bool TextLayout::moveToNextBox(bool noFitEvent)
{
    ++column;
    if (column < regions.countBoxes(page)) {
        emit(noFitEvent ? NextBoxNoFit : NextBox);
    } else {
        emit(NoBoxLeft);
        ++page;
        column = 0;
    }
    return regions.boxOrigin(page, column, pen.x, pen.y);
}

// Places the word at offset or ends the line. After lowering the baseline it returns with nothing
// placed and endLine unset, and compileLine() reads the line again from its first byte.
void TextLayout::wordStep(Rect& line, int& lineTop, int& lineBottom, int lineStartEvent, bool& endLine)
{
    const Font& font = FontTable::font(pen.font);
    const int ascent = font.ascent();
    // Also true for a first word, when pen.y is still the line's top. With lineTop 100, ascent 12
    // and height 16, the baseline becomes 112 and the bottom 116. A later font with ascent 20
    // gives 112 - 20 = 92, so the line restarts at baseline 120, where neither font triggers this
    // again.
    if (pen.y - ascent < lineTop) {
        pen.y = lineTop + ascent;
        lineBottom = pen.y + font.lineHeight() - ascent;
        // This also restores the font the line began in and brings dataOffset back to the
        // LineStart operands, which are patched next.
        while (eventIndex > lineStartEvent)
            undoEvent();
        // The line is replayed from its start at the new baseline.
        putI32(dataOffset + 4, pen.y);
        Rect fit{0, lineTop, 0, lineBottom};
        if (regions.fitLine(fit, page, column)) {
            line = fit;
            pen.x = line.left;
            putI32(dataOffset, pen.x);
            return;
        }
        // The box has no room for this height. The LineStart stays behind without contents, and
        // the same text is tried in the next box.
        moveToNextBox(true);
        endLine = true;
        return;
    }
    const int space = font.charWidth(' ');
    int n = 0;
    int width = 0;
    int b = byteAt(offset);
    while (b > 32 || b == 1) {
        width += font.charWidth(b);
        ++n;
        b = byteAt(offset + n);
    }
    // A word followed by byte 8 must leave room for four spaces: 40 wide with a space of 5 needs
    // 60.
    const int breakWidth = b == 8 ? width + 4 * space : width;
    if (pen.x + breakWidth <= line.right) {
        addRun(n, width);
        return;
    }
    if (line.left + breakWidth <= line.right) {
        emit(Wrap);
        pen.y = lineBottom;
        endLine = true;
        return;
    }
    // Wider than the whole line: cut it at the last character that fits.
    int kept = n;
    int keptWidth = width;
    // With ten characters of width 10, pen.x 0 and a right edge of 45, four are kept; the next
    // line reads the others as a new word.
    while (kept > 0 && pen.x + keptWidth > line.right) {
        --kept;
        keptWidth -= font.charWidth(byteAt(offset + kept));
    }
    if (kept == 0 && pen.x == line.left) {
        kept = 1;   // a glyph wider than the box still moves the text on
        keptWidth = font.charWidth(byteAt(offset));
    }
    if (kept > 0)
        addRun(kept, keptWidth);
    emit(Wrap);
    pen.y = lineBottom;
    endLine = true;
}

// Compiles one line; false once End is written. pen.y comes in as the line's top and becomes its
// baseline at the first word.
bool TextLayout::compileLine()
{
    int lineTop = pen.y;
    int lineBottom = pen.y;
    Rect line{0, lineTop, 0, lineTop};
    // The line has no height yet, so this finds the limits at its top edge only; wordStep() fits
    // it again once a font gives the height.
    regions.fitLine(line, page, column);
    emit(LineStart);
    const int lineStartEvent = eventIndex;
    putI32(dataOffset, line.left);
    putI32(dataOffset + 4, lineTop);
    pen.x = line.left;
    while (true) {
        const int b = byteAt(offset);
        // A code whose operand would be the terminating 0 goes into a run as a single byte, so
        // reading does not step past the 0.
        const bool operandMissing = (b == 12 || b == 7 || b == 5) && byteAt(offset + 1) == 0;
        if (b == 0) {
            if (stringIndex + 1 < stringCount) {
                const int old = offset;
                emit(NextString);
                for (int i = 0; i < 4; ++i)
                    undo_[static_cast<std::size_t>(undoOffset + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(old) >> (8 * i));
                ++stringIndex;
                offset = 0;
                return true;
            }
            emit(End);
            return false;
        }
        // Spaces may hang over the right edge: they stay on this line and the Wrap follows them,
        // so the next line does not begin with them. They set no baseline.
        if (b == ' ' || b == 9) {
            const int space = FontTable::font(pen.font).charWidth(' ');
            int n = 0;
            int width = 0;
            for (int c = b; c == ' ' || c == 9; c = byteAt(offset + n)) {
                width += c == 9 ? 4 * space : space;
                ++n;
            }
            addRun(n, width);
            if (pen.x > line.right) {
                emit(Wrap);
                pen.y = lineBottom;
                return true;
            }
            continue;
        }
        if (b == 10) {
            emit(Newline);
            const Font& font = FontTable::font(pen.font);
            // If no word has set a baseline low enough for the current font, the line takes that
            // font's height: top 50 and height 16 give 66.
            pen.y = pen.y - font.ascent() < lineTop ? lineTop + font.lineHeight() : lineBottom;
            return true;
        }
        if (b == 11) {
            emit(PageBreak);
            ++page;
            regions.boxOrigin(page, column, pen.x, pen.y);
            return true;
        }
        if (b == 13) {
            emit(NextBox);
            ++column;
            regions.boxOrigin(page, column, pen.x, pen.y);
            return true;
        }
        if (b == 12 && !operandMissing) {
            const int font = byteAt(offset + 1);
            const int old = pen.font;
            *emit(FontChange) = static_cast<std::uint8_t>(font);
            undo_[static_cast<std::size_t>(undoOffset)] = static_cast<std::uint8_t>(old);
            pen.font = font;
            continue;
        }
        if (b == 7 && !operandMissing) {
            emit(Attribute);
            continue;
        }
        if (b == 5 && !operandMissing) {
            emit(Refit);
            Rect fit{0, lineTop, 0, lineBottom};
            if (regions.fitLine(fit, page, column))
                line = fit;
            continue;
        }
        if (b > 32 || b == 1) {
            bool endLine = false;
            wordStep(line, lineTop, lineBottom, lineStartEvent, endLine);
            if (endLine)
                return true;
            continue;
        }
        // Bytes without a rule of their own are carried in a run and never stall the layout.
        addRun(1, FontTable::font(pen.font).charWidth(b));
    }
}

// Compiling starts in whatever font the pen holds now, which an earlier compile or replay may have
// changed. One null string makes the whole layout empty.
void TextLayout::setText(const TextRegionList& regionList, const char* const* texts, int count)
{
    regions = regionList;
    strings = texts;
    stringCount = texts ? std::max(count, 0) : 0;
    for (int i = 0; i < stringCount; ++i) {
        if (!strings[i])
            stringCount = 0;
    }
    page = column = stringIndex = offset = 0;
    eventIndex = dataOffset = undoOffset = 0;
    if (code_.empty()) {
        code_.resize(codeGrowth);
        data_.resize(dataGrowth);
        undo_.resize(undoGrowth);
    }
    // Slot 0 is a placeholder without operands: emit() steps past the current event before
    // writing, so the first real event lands in slot 1.
    code_[0] = End;
    codeEnd_ = 0;
    startFont_ = pen.font;
    if (stringCount == 0 || !regions.boxOrigin(0, 0, pen.x, pen.y)) {
        emit(End);
        return;
    }
    // The first page without a text box ends the text, even if later pages have one. This also
    // stops a font too tall for every box, which moves through the pages placing nothing.
    while (true) {
        // Text boxes name pages 0 to 255; a text that runs past the last of them ends there.
        if (regions.countBoxes(page) == 0) {
            emit(End);
            break;
        }
        if (!compileLine())
            break;
    }
}

void TextLayout::rewind()
{
    stringIndex = offset = page = column = eventIndex = dataOffset = 0;
    pen.x = pen.y = 0;
    // Each replay starts in the font the text was compiled from.
    pen.font = startFont_;
}

// Runs the event after the current one. consumed includes codes and their operands but not the 0
// between strings: for "abc" and "de", 4 bytes lead just past the d. A run cut by runLimit cannot
// be resumed, since eventIndex is already on it; rewind before going on.
bool TextLayout::replay(bool draw, int* consumed, int runLimit)
{
    if (consumed)
        *consumed = 0;
    if (eventIndex >= codeEnd_)
        return false;
    dataOffset += sizesOf(code_[static_cast<std::size_t>(eventIndex)]).data;
    const std::uint8_t event = code_[static_cast<std::size_t>(++eventIndex)];
    int passed = 0;
    switch (event) {
    case End:
        return false;
    case NoBoxLeft:
    case PageBreak:
        ++page;
        break;
    case Wrap:
    case Newline:
        break;
    case NextBoxNoFit:
    case NextBox:
        ++column;
        break;
    case NextString:
        if (stringIndex + 1 >= stringCount)
            return false;
        ++stringIndex;
        offset = 0;
        break;
    case Attribute:
    case Refit:
        // Their bytes carry nothing to draw; the replay passes over them.
        break;
    case FontChange:
        pen.font = data_[static_cast<std::size_t>(dataOffset)];
        break;
    case TextRun: {
        const int n = std::min<int>(data_[static_cast<std::size_t>(dataOffset)], runLimit);
        const char* text = strings[stringIndex] + offset;
        if (draw)
            pen.print(text, text + n);
        else
            pen.x += pen.measure(text, text + n).right;
        offset += n;
        passed += n;
        break;
    }
    // The pen is set outright here, so the box and page events need not move it.
    case LineStart:
        pen.x = getI32(dataOffset);
        pen.y = getI32(dataOffset + 4);
        break;
    default:
        gumps::logMessage("Invalid event encountered");
        return false;
    }
    const int advance = sizesOf(event).advance;
    offset += advance;
    passed += advance;
    if (consumed)
        *consumed = passed;
    return true;
}

bool TextLayout::stepEvent(bool draw)
{
    return replay(draw, nullptr, INT_MAX);
}

// Events run only forward, so a page already reached needs a rewind. Skipped pages are replayed,
// not jumped, because their font changes carry over.
void TextLayout::gotoPage(int n)
{
    if (page >= n)
        rewind();
    while (page < n) {
        if (!stepEvent(false))
            return;
    }
    while (page <= n) {
        if (!stepEvent(true))
            return;
    }
}

bool TextLayout::nextIsLineMove() const
{
    if (eventIndex >= codeEnd_)
        return false;
    const std::uint8_t next = code_[static_cast<std::size_t>(eventIndex) + 1];
    return next == LineStart || next == NoBoxLeft || next == NextBoxNoFit;
}

// Looks ahead with local copies of the positions, leaving the replay state alone, and stops at the
// first event that is not line content.
bool TextLayout::lineHoldsWord() const
{
    int index = eventIndex;
    int at = dataOffset;
    int source = offset;
    while (index < codeEnd_) {
        at += sizesOf(code_[static_cast<std::size_t>(index)]).data;
        const std::uint8_t event = code_[static_cast<std::size_t>(++index)];
        if (event != TextRun && event != FontChange && event != Attribute && event != Refit)
            return false;
        if (event != TextRun) {
            source += sizesOf(event).advance;
            continue;
        }
        const int n = data_[static_cast<std::size_t>(at)];
        for (int i = 0; i < n; ++i) {
            const int b = static_cast<unsigned char>(strings[stringIndex][source + i]);
            if (b > 32 || b == 1)
                return true;
        }
        source += n;
    }
    return false;
}

// The last run is cut so that the replay stops inside it. Wrap passes no bytes, so the loop ends
// before it and the place after a wrapped line's last byte is still on that line.
bool TextLayout::locateChar(int count, int& outPage, int& x, int& y)
{
    rewind();
    int passed = 0;
    std::uint8_t last = LineStart;
    while (passed < count) {
        int consumed = 0;
        if (!replay(false, &consumed, count - passed))
            return false;
        passed += consumed;
        last = code_[static_cast<std::size_t>(eventIndex)];
    }
    // At the text's first place, or just after a line feed, page or box break, the next character
    // goes at the start of the next line: the pen moves there, onto the baseline a character would
    // take (a line without a word keeps its top as its start).
    if (last == LineStart || last == Newline || last == PageBreak || last == NextBox) {
        bool moved = false;
        // A box without room leaves an empty LineStart followed by a move, so several may have to
        // be passed.
        while (nextIsLineMove()) {
            moved = code_[static_cast<std::size_t>(eventIndex) + 1] == LineStart;
            if (!replay(false, nullptr, INT_MAX))
                return false;
        }
        // wordStep() stores a baseline only for a line with a word; otherwise pen.y is the line's
        // top.
        if (moved && !lineHoldsWord())
            pen.y += FontTable::font(pen.font).ascent();
    }
    outPage = page;
    x = pen.x;
    y = pen.y;
    return true;
}

// Walks runs on the wanted page character by character and leaves other events to replay(). For a
// character 10 wide at x 100, x 104 gives the count before it and 105 one more. Pages only grow,
// so passing onPage ends the search.
bool TextLayout::charAt(int onPage, int x, int y, int& count)
{
    rewind();
    int passed = 0;
    while (eventIndex < codeEnd_) {
        const std::uint8_t next = code_[static_cast<std::size_t>(eventIndex) + 1];
        if (next == TextRun && page == onPage) {
            dataOffset += sizesOf(code_[static_cast<std::size_t>(eventIndex)]).data;
            ++eventIndex;
            const int n = data_[static_cast<std::size_t>(dataOffset)];
            for (int i = 0; i < n; ++i) {
                const char* c = strings[stringIndex] + offset + i;
                const Rect box = pen.measure(c, c + 1);
                if (x >= pen.x + box.left && x < pen.x + box.right && y >= pen.y + box.top && y < pen.y + box.bottom) {
                    count = passed + i + (x >= pen.x + (box.left + box.right) / 2 ? 1 : 0);
                    return true;
                }
                pen.x += box.right;
            }
            offset += n;
            passed += n;
            continue;
        }
        int consumed = 0;
        if (!replay(false, &consumed, INT_MAX) || page > onPage)
            return false;
        passed += consumed;
    }
    return false;
}

// Counts line ends plus one: an empty layout has 1 line, and box or page moves add none. The
// layout is left at its end.
int TextLayout::countLines()
{
    rewind();
    int lines = 1;
    while (stepEvent(false)) {
        const std::uint8_t event = code_[static_cast<std::size_t>(eventIndex)];
        lines += event == Wrap || event == Newline;
    }
    return lines;
}

// Leaves out placeholder slot 0, which setText() must have created; codeEnd_ is the last event's
// index and so also the number returned.
std::vector<std::uint8_t> TextLayout::events() const
{
    return std::vector<std::uint8_t>(code_.begin() + 1, code_.begin() + 1 + codeEnd_);
}
