/*
 * Breaks strings into positioned line records, column by column and page by page. scan() walks the
 * bytes from a saved position and decides where one line ends, commit() turns that line into
 * records, and run() loops over both, choosing the next position, column or page from the byte the
 * line broke at. Lines already committed can be taken back when a column would end or begin badly.
 * Page and column starts wait as pending marks for the next stored record, and buildIndex() turns
 * them into the final index.
 */
#include "Gumps/LineBreaker.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextPen.h"

namespace {

// Where a scan stands: source position, pen and the rectangle the line may use.
struct ScanState {
    int string = 0;
    int pos = 0;
    int x = 0;
    int baseline = 0;
    int font = 0;
    int attribute = 0;
    // These four edges are the room of the current line, not of the column; top equal to bottom
    // means the line has no height yet.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Indices into has and candidate; a sentence end is also recorded under the two weaker levels.
constexpr int WordBreak = 0;
constexpr int ClauseBreak = 1;
constexpr int SentenceBreak = 2;

struct ScannedLine {
    // Stays false when the column has no height left for the line; run() then tries another
    // column.
    bool fitted = false;
    bool hard = false;
    ScanState start;
    ScanState end;                       // the break
    ScanState last;                      // where the scan stopped: the line's final height
    std::array<bool, 4> has{};
    std::array<ScanState, 4> candidate{};
};

struct PlacedLine {
    int firstRecord = 0;
    int recordCount = 0;
    ScannedLine scan;
};

bool isHardBreak(int b)
{
    return b == 0 || b == 5 || b == 10 || b == 11 || b == 13;
}

class Breaker {
public:
    Breaker(const char* const* strings, int stringCount, const Rect* columns, int columnCount, const TextRegion* exclusions,
            int exclusionCount, bool sentenceBreak)
        : strings_(strings), stringCount_(stringCount), columns_(columns), columnCount_(columnCount),
          exclusions_(exclusions), exclusionCount_(exclusionCount), sentenceBreak_(sentenceBreak)
    {
    }

    void run(int startFont, LineIndex& out)
    {
        ScanState next;
        next.font = startFont;
        startPage(next);
        for (int guard = 0; guard < 100000; ++guard) {
            ScannedLine line = scan(next);
            if (!line.fitted) {
                // With two columns the fourth failure in a row on an empty column ends the loop,
                // after both columns have been tried.
                if (columnLines_.empty() && ++emptyColumnFailures_ > columnCount_ + 1)
                    break;   // not even an empty column holds the line
                const std::size_t n = columnLines_.size();
                // The line before the last ended a paragraph, so the last one opens a new one and
                // would stand alone at the foot. Its records are dropped and scanning resumes from
                // its start in the next column. More than two lines are required, so at least two
                // stay behind.
                if (n > 2 && columnLines_[n - 2].scan.hard) {
                    const PlacedLine orphan = columnLines_.back();
                    columnLines_.pop_back();
                    dropRecords(orphan.firstRecord);
                    next = orphan.scan.start;
                    nextColumn(next);
                } else if (sentenceBreak_ && n >= 1 && !columnLines_.back().scan.hard
                           && columnLines_.back().scan.has[SentenceBreak]) {
                    PlacedLine& last = columnLines_.back();
                    // dropRecords() deletes the marks too, so they are saved and made pending
                    // again; the shortened line may be the first of its page or column.
                    const bool pageMark = marks_[static_cast<std::size_t>(last.firstRecord)].page;
                    const bool columnMark = marks_[static_cast<std::size_t>(last.firstRecord)].column;
                    dropRecords(last.firstRecord);
                    pendingPage_ = pageMark;
                    pendingColumn_ = columnMark;
                    // A line cut after its sentence counts as ended, so that the next page's
                    // first line does not pull it back.
                    last.scan.end = last.scan.candidate[SentenceBreak];
                    last.scan.hard = true;
                    if (!commit(last))
                        break;
                    // Copied out before nextColumn(), which moves columnLines_ away and ends the
                    // life of the last reference.
                    next = last.scan.end;
                    skipSpaces(next);
                    nextColumn(next);
                } else {
                    nextColumn(next);
                }
                continue;
            }
            emptyColumnFailures_ = 0;
            // This line ends a paragraph whose earlier lines are in the previous column, so that
            // column's last line is pulled over to join it. pulled_ allows this once per column.
            // Nothing has been stored in the new column yet, so its pending marks go to the pulled
            // line.
            if (line.hard && columnLines_.empty() && !pulled_ && previousColumnLines_.size() > 2
                && !previousColumnLines_.back().scan.hard) {
                const PlacedLine widowed = previousColumnLines_.back();
                previousColumnLines_.pop_back();
                dropRecords(widowed.firstRecord);
                pulled_ = true;
                ScanState restart = widowed.scan.start;
                placeAtColumnTop(restart);
                next = restart;
                continue;
            }
            int b = byteAt(line.end);
            if (b < 32 && !isHardBreak(b) && b != 8 && b != 9 && b != 7 && b != 12)
                b = 0;   // an invalid byte cuts the string there
            // In "ab" followed by byte 10, the second scan starts and ends at position 3 and gets
            // no record. An empty string breaks at position 0 and still gets one.
            const bool trailingEmpty = b == 0 && line.end.pos == line.start.pos && line.start.pos > 0;
            if (!trailingEmpty) {
                PlacedLine placed;
                placed.scan = line;
                if (!commit(placed))
                    break;
                columnLines_.push_back(placed);
            }

            ScanState after = line.end;
            // The next line starts without height below the tallest extent this scan reached, and
            // gets the full column width back in case an exclusion narrowed this one.
            after.top = after.bottom = line.last.bottom;
            after.left = column().left;
            after.right = column().right;
            after.x = after.left;
            if (b == 0) {
                if (line.end.string + 1 >= stringCount_)
                    break;
                after.string = line.end.string + 1;
                after.pos = 0;
                startPage(after);
            } else if (b == 5 || b == 10) {
                after.pos += 1;
            } else if (b == 11) {
                after.pos += 1;
                startPage(after);
            } else if (b == 13) {
                after.pos += 1;
                nextColumn(after);
            } else {
                // The spaces at the break are dropped, so the next line does not begin with them.
                skipSpaces(after);
            }
            next = after;
        }
        buildIndex(out);
    }

private:
    // Runs parallel to records_: entry i describes record i, and both vectors must grow and shrink
    // together.
    struct Mark {
        bool page = false;
        bool column = false;
    };

    const Rect& column() const { return columns_[column_]; }

    int byteAt(const ScanState& s) const
    {
        // The cast keeps bytes from 128 up positive, so they are not taken for codes below 32.
        return static_cast<unsigned char>(strings_[s.string][s.pos]);
    }

    void skipSpaces(ScanState& s) const
    {
        while (byteAt(s) == ' ' || byteAt(s) == 9)
            ++s.pos;
    }

    void placeAtColumnTop(ScanState& s) const
    {
        s.left = s.x = column().left;
        s.right = column().right;
        s.top = s.bottom = s.baseline = column().top;
    }

    void startColumn(ScanState& s)
    {
        // The finished column's lines are kept because run() may still pull the last one over.
        previousColumnLines_ = std::move(columnLines_);
        columnLines_.clear();
        pulled_ = false;
        pendingColumn_ = true;
        placeAtColumnTop(s);
    }

    void startPage(ScanState& s)
    {
        // page_ starts at -1, so the first page is 0.
        ++page_;
        column_ = 0;
        pendingPage_ = true;
        startColumn(s);
    }

    void nextColumn(ScanState& s)
    {
        if (column_ + 1 < columnCount_) {
            ++column_;
            startColumn(s);
        } else {
            startPage(s);
        }
    }

    void narrowLine(ScanState& s) const
    {
        for (int i = 0; i < exclusionCount_; ++i) {
            const TextRegion& ex = exclusions_[i];
            if (!ex.isOnPage(page_) || ex.bottom <= s.top || ex.top >= s.bottom || ex.right <= s.left || ex.left >= s.right)
                continue;
            // Text uses only the wider side of an exclusion. For a line from 0 to 300 and an
            // exclusion from 100 to 160, the gaps are 100 and 140, so left becomes 160. Equal gaps
            // keep the left side.
            if (ex.left - s.left >= s.right - ex.right)
                s.right = ex.left;
            else
                s.left = ex.right;
        }
    }

    // Grows the line to the font's height; false when the column cannot hold it.
    bool growLine(ScanState& s, const Font& f, bool& grew) const
    {
        grew = false;
        // The height only grows: with top 40 and bottom 52, a font 16 high needs 56 and moves
        // bottom and baseline, while one 10 high changes nothing.
        const int need = s.top + f.lineHeight();
        if (need <= s.bottom)
            return true;
        if (need > column().bottom)
            return false;
        s.bottom = need;
        const int oldLeft = s.left;
        narrowLine(s);
        // The pen moves with the left edge, so the width already used is kept.
        s.x += s.left - oldLeft;
        s.baseline = s.top + f.ascent();
        grew = true;
        return true;
    }

    // Follows one line until a hard break or the first glyph past the right edge, noting possible
    // breaks on the way. The state is a copy, so the caller's position is untouched when the line
    // does not fit.
    ScannedLine scan(ScanState s)
    {
        ScannedLine line;
        ScanState start = s;
        const char* text = strings_[s.string];
        for (int rescans = 0; rescans < 8; ++rescans) {
            line = ScannedLine{};
            line.start = start;
            s = start;
            bool restart = false;
            while (true) {
                const int b = static_cast<unsigned char>(text[s.pos]);
                if (b == 12 || b == 7) {
                    // A code directly before the terminator has no operand; skipping two bytes
                    // would run past the end of the string.
                    if (text[s.pos + 1] == 0) {
                        ++s.pos;
                        continue;
                    }
                    if (b == 12)
                        s.font = static_cast<unsigned char>(text[s.pos + 1]);
                    else
                        s.attribute = static_cast<unsigned char>(text[s.pos + 1]);
                    s.pos += 2;
                    continue;
                }
                const bool invalid = b < 32 && !isHardBreak(b) && b != 8 && b != 9;
                if (isHardBreak(b) || invalid) {
                    if (invalid)
                        gumps::logMessage("Invalid character encountered in scanLine().");
                    // A string's end is left out here, so it fits even in a full column.
                    if (s.bottom == s.top && b != 0 && !invalid) {
                        // An empty line still takes a line of height.
                        bool grew = false;
                        if (!growLine(s, FontTable::font(s.font), grew))
                            return line;
                    }
                    line.has.fill(true);
                    line.candidate.fill(s);
                    line.end = line.last = s;
                    line.hard = true;
                    line.fitted = true;
                    return line;
                }
                const Font& f = FontTable::font(s.font);
                const int w = f.charWidth(b);
                if (b == ' ' || b == 9) {
                    // The break lies before the space and is noted without a width test. If a word
                    // ends at 98, the edge is 100 and the space is 4 wide, the word still stays on
                    // this line.
                    line.has[WordBreak] = true;
                    line.candidate[WordBreak] = s;
                }
                ScanState after = s;
                after.pos += 1;
                after.x += w;
                const bool fits = s.x + w <= s.right;
                // Punctuation stays with its word, so the break lies after it and counts only if
                // the mark itself fits.
                if (fits && (b == ',' || b == '-' || b == ':')) {
                    for (int level : {WordBreak, ClauseBreak}) {
                        line.has[level] = true;
                        line.candidate[level] = after;
                    }
                } else if (fits && (b == '.' || b == '!' || b == '?' || b == ';')) {
                    for (int level : {WordBreak, ClauseBreak, SentenceBreak}) {
                        line.has[level] = true;
                        line.candidate[level] = after;
                    }
                } else if (b == 8 && s.x + f.charWidth('-') <= s.right) {
                    // The line may end here only where a '-' of this font would still fit.
                    line.has[WordBreak] = true;
                    line.candidate[WordBreak] = after;
                }
                bool grew = false;
                // This can also happen in mid-line, when a later font is too tall; the whole line
                // then goes to the next column.
                if (!growLine(s, f, grew))
                    return line;   // not fitted
                // Growing reached an exclusion that leaves the pen beyond the new right edge. The
                // line is scanned again from its start within the narrowed edges.
                if (grew && s.x >= s.right && s.left < s.right) {
                    start.left = s.left;
                    start.right = s.right;
                    start.x = s.left;
                    restart = true;
                    break;
                }
                if (s.x + w > s.right) {
                    line.last = s;
                    // If the line starts at 10, has a space at 14 and overflows at 17, it ends at
                    // 14. A break at the start itself is refused, and all three branches end
                    // beyond the start, so run() moves forward.
                    if (line.has[WordBreak] && line.candidate[WordBreak].pos > start.pos) {
                        line.end = line.candidate[WordBreak];
                    } else if (s.pos > start.pos) {
                        line.end = s;   // an overlong word is cut before this glyph
                    } else {
                        s.pos += 1;    // a glyph wider than the line still takes it alone
                        s.x += w;
                        line.end = line.last = s;
                    }
                    line.fitted = true;
                    return line;
                }
                s.x += w;
                s.pos += 1;
            }
            if (!restart)
                break;
        }
        // Reached only after eight passes that each asked for another; fitted is still false, so
        // run() moves to the next column.
        return line;
    }

    void dropRecords(int first)
    {
        // Lines are stored in order, so dropping from the last line's first record removes just
        // that line.
        records_.resize(static_cast<std::size_t>(first));
        marks_.resize(static_cast<std::size_t>(first));
    }

    // Stores the line's pieces (one per font); false when the record table is full.
    bool commit(PlacedLine& placed)
    {
        const ScannedLine& line = placed.scan;
        const char* text = strings_[line.start.string];
        struct Piece {
            int start, end, x, font;
        };
        std::vector<Piece> pieces;
        int font = line.start.font;
        // Taken from the end of the scan, because an exclusion may have moved the left edge after
        // the line began.
        int x = line.last.left;
        Piece current{line.start.pos, line.start.pos, x, font};
        for (int p = line.start.pos; p < line.end.pos;) {
            const int b = static_cast<unsigned char>(text[p]);
            if ((b == 12 || b == 7) && p + 1 < line.end.pos) {
                if (b == 12) {
                    current.end = p;
                    if (current.end > current.start)
                        pieces.push_back(current);
                    font = static_cast<unsigned char>(text[p + 1]);
                    // The code and its operand belong to neither piece: "ab", 12, 3, "cd" gives
                    // bytes 0 to 2 in the old font and 4 to 6 in font 3, starting at the x where
                    // "ab" ended.
                    current = Piece{p + 2, p + 2, x, font};
                }
                p += 2;
                continue;
            }
            x += FontTable::font(font).charWidth(b);
            ++p;
        }
        current.end = line.end.pos;
        // A blank line still yields one empty record, which can carry a page or column mark.
        if (current.end > current.start || pieces.empty())
            pieces.push_back(current);
        // Tested for the whole line before anything is stored, so no line is stored in part: 250
        // records and 6 pieces are refused.
        if (records_.size() + pieces.size() > static_cast<std::size_t>(LineBreaker::MaxRecords))
            return false;
        placed.firstRecord = static_cast<int>(records_.size());
        placed.recordCount = static_cast<int>(pieces.size());
        for (const Piece& piece : pieces) {
            // Records point into the caller's strings, which must outlive the index. All pieces of
            // a line share one baseline.
            records_.push_back(LineRecord{text + piece.end, text + piece.start, piece.x, line.last.baseline, piece.font});
            marks_.push_back(Mark{pendingPage_, pendingColumn_});
            // Only the first record after a page or column start carries its mark.
            pendingPage_ = pendingColumn_ = false;
        }
        return true;
    }

    void buildIndex(LineIndex& out) const
    {
        out.records = records_;
        out.pageStarts.clear();
        out.columnStarts.clear();
        for (std::size_t i = 0; i < marks_.size(); ++i) {
            // Five records with page marks at 0 and 3 give page starts 0, 3 and 5; the closing
            // count ends the last page's range.
            if (marks_[i].page || i == 0)
                out.pageStarts.push_back(static_cast<int>(i));
            if (marks_[i].column || marks_[i].page || i == 0)
                out.columnStarts.push_back(static_cast<int>(i));
        }
        out.pageStarts.push_back(static_cast<int>(records_.size()));
        out.columnStarts.push_back(static_cast<int>(records_.size()));
    }

    const char* const* strings_;
    int stringCount_;
    const Rect* columns_;
    int columnCount_;
    const TextRegion* exclusions_;
    int exclusionCount_;
    bool sentenceBreak_;
    int page_ = -1;
    int column_ = 0;
    bool pendingPage_ = false;
    bool pendingColumn_ = false;
    bool pulled_ = false;
    int emptyColumnFailures_ = 0;
    // The lines stored in the current column, kept with their scans so that run() can take the
    // last one back.
    std::vector<PlacedLine> columnLines_;
    std::vector<PlacedLine> previousColumnLines_;
    std::vector<LineRecord> records_;
    std::vector<Mark> marks_;
};

} // namespace

int LineBreaker::breakText(TextPen& pen, const char* const* strings, int stringCount, const Rect* columns, int columnCount,
                           const TextRegion* exclusions, int exclusionCount, bool sentenceBreak)
{
    // Replaced before the arguments are checked, so a refused call leaves an empty index rather
    // than the earlier lines.
    pen.lines = std::make_unique<LineIndex>();
    if (!strings || stringCount < 1 || !columns || columnCount < 1)
        return 0;
    for (int i = 0; i < stringCount; ++i) {
        // One null string refuses the whole call, since the scan reads each string without testing
        // it.
        if (!strings[i])
            return 0;
    }
    Breaker breaker(strings, stringCount, columns, columnCount, exclusions, exclusions ? exclusionCount : 0, sentenceBreak);
    breaker.run(pen.font, *pen.lines);
    if (pen.lines->records.empty())
        pen.lines->pageStarts.clear();
    return pen.lines->pageCount();
}
