/*
 * Feeds short strings to LineBreaker::breakText in fonts of known widths and compares the
 * resulting pages of lines with literal text. breakInto lays the text out through a TextPen, then
 * reads the pen's line table back page by page. Tests that need record positions, fonts or counts
 * pass their own pen and look at its lines afterwards. Columns are sized so that a break falls
 * within a few pixels of a limit, so changing the test font metrics changes the expected pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpLibrary.h"
#include "Gumps/LineBreaker.h"
#include "Gumps/TextPen.h"
#include "TestFonts.h"

namespace {

using Pages = std::vector<std::vector<std::string>>;

// Font 0 of the test fonts: letters and punctuation 6 pixels, space 4, line height 12.
// The records point into texts, which must outlive pen.
Pages breakInto(const std::vector<std::string>& texts, Rect column, bool sentenceBreak, TextPen* keep = nullptr)
{
    TextPen local(0);
    // With keep the line table stays readable after the return; without it the table goes with
    // local, which is why the strings are copied out below.
    TextPen& pen = keep ? *keep : local;
    std::vector<const char*> strings;
    for (const std::string& text : texts)
        strings.push_back(text.c_str());
    const int pages = LineBreaker::breakText(pen, strings.data(), static_cast<int>(strings.size()), &column, 1, nullptr, 0,
                                             sentenceBreak);
    Pages out;
    for (int p = 0; p < pages; ++p) {
        int first = 0, last = 0;
        pen.lines->pageRange(p, first, last);
        out.emplace_back();
        // The range is half open: last is one past the page's final record.
        for (int r = first; r < last; ++r) {
            const LineRecord& record = pen.lines->records[static_cast<std::size_t>(r)];
            out.back().emplace_back(record.start, record.end);
        }
    }
    return out;
}

TEST(LineBreaker, LinesBreakAndPagesFollowTheParagraphAndSentenceRules)
{
    testfonts::Installed fonts;
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        Rect column;
        bool sentenceBreak;
        Pages expected;
    };
    const Rect wide{0, 0, 50, 200};
    // 36 pixels hold three lines of 12. In 60 pixels "AAA BBB" takes 18 + 4 + 18 = 40, and a third
    // such word would need 62, while "EE. FF GGG" takes 56 and fits.
    const Rect threeLines{0, 0, 60, 36};
    // In the 40 pixel columns six letters take 36 and a seventh would need 42, hence the cut after
    // "AAAAAA". Without the sentence flag a page can still end early: "EE. FF GGG" would fit as
    // the third line, but it moves on so that "HHH" is not alone on the next page.
    const std::vector<Case> cases = {
        {"at the last space that fits", {"AAA BBB CCC"}, wide, true, {{"AAA BBB", "CCC"}}},
        {"after the last punctuation that fits", {"AAA,BBBBBB"}, Rect{0, 0, 40, 200}, true, {{"AAA,", "BBBBBB"}}},
        {"an overlong word is cut", {"AAAAAAAAAA"}, Rect{0, 0, 40, 200}, true, {{"AAAAAA", "AAAA"}}},
        {"a soft hyphen is a break", {"AAA\bBBBBB"}, Rect{0, 0, 40, 200}, true, {{"AAA\b", "BBBBB"}}},
        {"newlines end lines", {"AA\nBB"}, wide, true, {{"AA", "BB"}}},
        {"every string starts a page", {"AA", "BB"}, wide, true, {{"AA"}, {"BB"}}},
        {"11 ends the page", {"AA\vBB"}, wide, true, {{"AA"}, {"BB"}}},
        {"a page ends after its last whole sentence", {"AAA BBB CCC DDD EE. FF GGG HHH"}, threeLines, true,
         {{"AAA BBB", "CCC DDD", "EE."}, {"FF GGG HHH"}}},
        {"without the flag the page is filled", {"AAA BBB CCC DDD EE. FF GGG HHH"}, threeLines, false,
         {{"AAA BBB", "CCC DDD"}, {"EE. FF GGG", "HHH"}}},
        {"a paragraph's first line does not end a page", {"AAA BBB CCC\nDDD EEE FFF GGG"}, threeLines, true,
         {{"AAA BBB", "CCC"}, {"DDD EEE", "FFF GGG"}}},
        {"a paragraph's last line does not start a page alone", {"AAA BBB CCC DDD EEE FFF GGG\nHHH"}, threeLines, false,
         {{"AAA BBB", "CCC DDD"}, {"EEE FFF", "GGG", "HHH"}}},
        {"an invalid byte cuts the text", {"AB\x03" "CD"}, wide, true, {{"AB"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(breakInto(c.texts, c.column, c.sentenceBreak), c.expected) << c.what;
}

TEST(LineBreaker, AFontChangeMakesTwoRecordsOnTheTallerLinesBaseline)
{
    testfonts::Installed fonts;
    TextPen pen(0);
    // The literal is split because B is a hex digit and would be taken into the \x04 escape. Byte
    // 12 and the font number after it appear in neither record.
    const std::vector<std::string> text = {"AA\x0c\x04" "BB\nC"};
    const Pages pages = breakInto(text, Rect{0, 0, 200, 200}, true, &pen);
    ASSERT_EQ(pages, (Pages{{"AA", "BB", "C"}}));
    const auto& r = pen.lines->records;
    EXPECT_EQ(r[0].font, 0);
    EXPECT_EQ(r[1].font, 4);
    EXPECT_EQ(r[1].x, 12);
    EXPECT_EQ(r[0].y, 18) << "the taller font's ascent sets the baseline";
    EXPECT_EQ(r[1].y, 18);
    EXPECT_EQ(r[2].y, 20 + 18) << "the next line starts below the taller line (line height 20)";
    // Covers the first two records, which share a line: two letters of 6 pixels, then two of 8, 28
    // in all.
    const Rect box = pen.measureLines(0, 2);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 12 + 16);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(pen.centreIn(100), 38 + 2) << "both lines: C, still in font 4, reaches 2 below its baseline 38";
    EXPECT_EQ(pen.x, (100 - 28) / 2);
    EXPECT_EQ(pen.y, 0);
}

TEST(LineBreaker, RecordsStopAtTheTableSize)
{
    testfonts::Installed fonts;
    std::string text;
    // The count has to exceed MaxRecords, or the limit is not reached.
    for (int i = 0; i < 300; ++i)
        text += "A\n";
    TextPen pen(0);
    const std::vector<std::string> texts = {text};
    breakInto(texts, Rect{0, 0, 100, 120}, true, &pen);
    EXPECT_EQ(pen.lines->recordCount(), LineBreaker::MaxRecords);
    // Ten lines fit a page, but each is a paragraph's first line, which does not end a page: 9 a page.
    EXPECT_EQ(pen.lines->pageCount(), (LineBreaker::MaxRecords + 8) / 9);
}

TEST(LineBreaker, TextTallerThanTheColumnEndsCleanly)
{
    testfonts::Installed fonts;
    // One line needs 12 pixels and the column has 5, so no page results; an empty list of strings
    // gives none either.
    EXPECT_TRUE(breakInto({"AAA BBB"}, Rect{0, 0, 100, 5}, true).empty());
    EXPECT_TRUE(breakInto({}, Rect{0, 0, 100, 100}, true).empty());
}

} // namespace
