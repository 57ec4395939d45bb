// The texture cache's page on the monochrome monitor: 25 lines of 80 characters in code page 437
// box drawing, one line per size class with its blocks, demand and this frame's traffic.

#include "render/GlideTextureCache.h"

#include <string>

#include "core/MonoScreen.h"

namespace glidetexturecachedebugpage {

constexpr char kVertical = '\xBA';   // double vertical
constexpr char kHorizontal = '\xCD'; // double horizontal
constexpr char kSeparator = '\xB3';  // single vertical

// Columns of the single separators in the class lines and their header.
constexpr int kClassSeparators[] = {5, 14, 25, 36, 51, 60, 66, 72};

// Each row starts as a full-width line with the border in its first and last column, so text
// placed later must stay between them to keep the frame closed.
std::string blankLine()
{
    std::string line(MonoScreen::Columns, ' ');
    line.front() = kVertical;
    line.back() = kVertical;
    return line;
}

// Overwrites exactly as many characters as the text has. The line keeps its length as long as the
// text ends within it; a longer text would lengthen it, and a column past the end, or a negative
// one, makes replace throw.
void place(std::string& line, int column, const std::string& text)
{
    line.replace(std::size_t(column), text.size(), text);
}

// A border line: left corner, a title in its middle when given, right corner.
std::string borderLine(char left, char right, const std::string& title)
{
    std::string line(MonoScreen::Columns, kHorizontal);
    line.front() = left;
    line.back() = right;
    // The 2 accounts for the space on either side of the title. A title of 24 characters gives (80
    // - 24 - 2) / 2 = 27, so the padded text fills columns 27 to 52. An empty title leaves the bar
    // unbroken.
    if (!title.empty())
        place(line, (MonoScreen::Columns - int(title.size()) - 2) / 2, " " + title + " ");
    return line;
}

// The page frame uses this line for the header and the class rows, and printDebugPage uses it
// again to wipe a row, so that wiping puts the separators back.
std::string classTemplate()
{
    std::string line = blankLine();
    for (int column : kClassSeparators)
        line[std::size_t(column)] = kSeparator;
    // The slash stands between the blocks in use, printed in columns 39 to 42, and the block count
    // in columns 46 to 49.
    line[44] = '/';
    return line;
}

// Prints the line from fromColumn to its end at the same column on the screen, so the cells keep
// their places and whatever stands further left stays. The text goes through "%s" so that a
// percent sign in it is not taken as a format.
void printLine(MonoScreen& screen, int row, const std::string& line, int fromColumn = 0)
{
    screen.setCursor(fromColumn, row);
    screen.printf("%s", line.substr(std::size_t(fromColumn)).c_str());
}

} // namespace glidetexturecachedebugpage

// The screen is a local static, built on the first call and shared by drawDebugPageFrame and
// printDebugPage, whichever cache object they are called on.
MonoScreen& GlideTextureCache::debugScreen()
{
    static MonoScreen screen;
    return screen;
}

// Opens the screen and draws the parts that do not change: borders, labels and class numbers.
// printDebugPage later writes its numbers into the gaps, so a label or column moved here has to be
// moved there too.
void GlideTextureCache::drawDebugPageFrame() const
{
    MonoScreen& screen = debugScreen();
    screen.open();
    screen.clear();
    glidetexturecachedebugpage::printLine(screen, 0, glidetexturecachedebugpage::borderLine('\xC9', '\xBB', "Glide Texture Cache Info"));
    std::string line = glidetexturecachedebugpage::blankLine();
    glidetexturecachedebugpage::place(line, 2, "Texture Ram:");
    glidetexturecachedebugpage::place(line, 33, "TMU Count:");
    glidetexturecachedebugpage::place(line, 57, "TMU Size:");
    glidetexturecachedebugpage::printLine(screen, 1, line);
    line = glidetexturecachedebugpage::blankLine();
    glidetexturecachedebugpage::place(line, 2, "Total Bytes Downloaded:");
    glidetexturecachedebugpage::place(line, 49, "Total Bytes Drawn:");
    glidetexturecachedebugpage::printLine(screen, 2, line);
    glidetexturecachedebugpage::printLine(screen, 3, glidetexturecachedebugpage::borderLine('\xCC', '\xB9', ""));
    line = glidetexturecachedebugpage::classTemplate();
    glidetexturecachedebugpage::place(line, 2, "#");
    glidetexturecachedebugpage::place(line, 8, "Size");
    glidetexturecachedebugpage::place(line, 16, "Low Mem");
    glidetexturecachedebugpage::place(line, 26, "Total Mem");
    glidetexturecachedebugpage::place(line, 39, "Used/Total");
    glidetexturecachedebugpage::place(line, 55, "Hg");
    glidetexturecachedebugpage::place(line, 62, "New");
    glidetexturecachedebugpage::place(line, 68, "Ref");
    glidetexturecachedebugpage::place(line, 74, "Rep");
    glidetexturecachedebugpage::printLine(screen, 4, line);
    // The first row, 5, belongs to the class below FirstClass. The next border is at row 20, so
    // the class range may fill at most the 15 rows from 5 to 19.
    for (int k = FirstClass - 1; k <= LastClass; ++k) {
        line = glidetexturecachedebugpage::classTemplate();
        glidetexturecachedebugpage::place(line, 2, (k < 10 ? " " : "") + std::to_string(k));
        glidetexturecachedebugpage::printLine(screen, 5 + k - (FirstClass - 1), line);
    }
    glidetexturecachedebugpage::printLine(screen, 20, glidetexturecachedebugpage::borderLine('\xCC', '\xB9', "Secondary Cache Info"));
    const char* labels[3][3] = {{"Cache Hits:", "Rejection Hits:", "Cache Size:"},
                                {"Cache Misses:", "Rejection Misses:", "Maximum Size:"},
                                {"Number Added:", "Number Removed:", ""}};
    for (int row = 0; row < 3; ++row) {
        line = glidetexturecachedebugpage::blankLine();
        glidetexturecachedebugpage::place(line, 2, labels[row][0]);
        // The middle labels end at column 41 and the right ones at column 65, whatever their
        // length, two columns before their numbers. "Rejection Hits:" has 15 characters and so
        // starts at 42 - 15 = 27.
        glidetexturecachedebugpage::place(line, 42 - int(std::string(labels[row][1]).size()), labels[row][1]);
        glidetexturecachedebugpage::place(line, 66 - int(std::string(labels[row][2]).size()), labels[row][2]);
        glidetexturecachedebugpage::printLine(screen, 21 + row, line);
    }
    glidetexturecachedebugpage::printLine(screen, 24, glidetexturecachedebugpage::borderLine('\xC8', '\xBC', ""));
}

// Measures the memory from the start of the class's first block to the end of its last one, or 0
// when the class has no blocks.
std::uint32_t GlideTextureCache::classSpan(const SizeClass& c) const
{
    if (!c.first || !c.last)
        return 0;
    const std::uint32_t lastEnd = c.last->address + c.last->size;
    if (c.first->tmu == c.last->tmu)
        return lastEnd - c.first->address;
    // The blocks run over from one TMU to another: the rest of the first TMU counts, then the
    // second up to the end of the last block. With a TMU of 0x200000 bytes, a first block at
    // 0x1F0000 and a last end of 0x8000, the span is 0x10000 + 0x8000 = 0x18000.
    return tmuSize_[std::size_t(c.first->tmu)] - c.first->address + lastEnd;
}

// Fills in the numbers over the frame drawn by drawDebugPageFrame, which also opens the screen.
// While the screen is closed it returns at once, and the source cache's counters then go on adding
// up.
void GlideTextureCache::printDebugPage()
{
    MonoScreen& screen = debugScreen();
    if (!screen.isOpen())
        return;
    int tmus = 0;
    for (std::uint32_t size : tmuSize_)
        tmus += size > 0 ? 1 : 0;
    screen.setCursor(15, 1);
    // The padded width makes a short number wipe out the digits of a longer one printed before it,
    // since the screen is not cleared between updates.
    screen.printf("%9d", int(textureMemory_));
    screen.setCursor(44, 1);
    screen.printf("%d", tmus);
    screen.setCursor(68, 1);
    // The size shown is that of the first TMU, while the TMU count takes in every one with memory.
    screen.printf("%9d", int(tmuSize_[0]));
    screen.setCursor(26, 2);
    screen.printf("%8d", int(bytesUploaded_));
    screen.setCursor(68, 2);
    screen.printf("%9d", int(bytesUsed_));
    const std::string blank = glidetexturecachedebugpage::classTemplate();
    for (int k = FirstClass - 1; k <= LastClass; ++k) {
        const int row = 5 + k - (FirstClass - 1);
        const SizeClass& c = classes_[std::size_t(k)];
        // A class without blocks gets the empty template from column 14 on, which removes the
        // numbers of an earlier update. The columns to the left, with the class number, are not
        // touched.
        if (c.blockCount <= 0 || !c.first) {
            glidetexturecachedebugpage::printLine(screen, row, blank, 14);
            continue;
        }
        screen.setCursor(7, row);
        screen.printf("%6ld", long(c.blockSize));
        screen.setCursor(16, row);
        screen.printf("%8x", c.first->address);
        screen.setCursor(27, row);
        screen.printf("%8x", classSpan(c));
        screen.setCursor(39, row);
        screen.printf("%4d", c.blocksInUse);
        screen.setCursor(46, row);
        screen.printf("%4d", c.blockCount);
        screen.setCursor(53, row);
        screen.printf("%6.3f", double(c.demand));
        screen.setCursor(62, row);
        screen.printf("%3d", c.newThisFrame);
        screen.setCursor(68, row);
        screen.printf("%3d", c.reloadsThisFrame);
        screen.setCursor(74, row);
        screen.printf("%3d", c.evictionsThisFrame);
    }
    const GlideSourceCache::Counters& n = source_.counters();
    // The entries follow the label rows of the page frame, rows 21 to 23. The right-hand column
    // has just two values and is printed after the loop.
    const int left[3] = {n.hits, n.misses, n.added};
    const int middle[3] = {n.rejectionHits, n.rejectionMisses, n.removed};
    for (int i = 0; i < 3; ++i) {
        screen.setCursor(16, 21 + i);
        screen.printf("%5d", left[i]);
        screen.setCursor(44, 21 + i);
        screen.printf("%5d", middle[i]);
    }
    screen.setCursor(68, 21);
    screen.printf("%9d", int(source_.bytesUsed()));
    screen.setCursor(68, 22);
    screen.printf("%9d", int(GlideSourceCache::Budget));
    // Starting again from zero makes the next page show the traffic since this one.
    source_.resetCounters();
}
