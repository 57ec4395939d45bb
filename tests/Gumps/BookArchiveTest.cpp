// The book archive's texts: the text record inside an entry (offsets and length checked against
// the entry), UTF-16 texts, the backquote markup, and the blank-book text for what cannot be read.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Gumps/BookArchive.h"
#include "core/FileProblems.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Puts the lowest byte first, so 4 becomes 04 00 00 00, the order the archive's numbers are read
// in.
std::string u32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// An entry holding the text record at offset 4: the unread word, the length and the text.
std::string entryOf(const std::string& text, std::uint32_t length)
{
    // The first word is the record's offset, counted from the start of the entry. The length is
    // passed apart from the text so that a case can claim too much: entryOf("abc", 4) has 3 text
    // bytes left where the record promises 4.
    return u32(4) + u32(0) + u32(length) + text;
}
std::string entryOf(const std::string& text)
{
    return entryOf(text, std::uint32_t(text.size()));
}

std::string utf16(const std::u16string& text)
{
    // The mark FF FE comes first, then each unit with its low byte first: U+20AC is stored as AC
    // 20.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

std::optional<std::string> read(const std::string& entry)
{
    return BookArchive::textOfEntry(std::span(reinterpret_cast<const unsigned char*>(entry.data()), entry.size()));
}

TEST(BookArchive, EntriesGiveTheirTextOrNothingWhenTheRecordLeavesThem)
{
    struct Case {
        const char* what;
        std::string entry;
        std::optional<std::string> text;
    };
    // The euro sign becomes 0x80 because the result is in the Windows code page. In the wrapping
    // case the text starts at 12, and 12 + 0xFFFFFFFF is 11 in 32 bits, which a plain end check
    // would let through. Offset 2 puts the length at bytes 6 to 9 of an 8-byte entry.
    const Case cases[] = {
        {"ANSI", entryOf("A book."), "A book."},
        {"UTF-16 with its mark", entryOf(utf16(u"Caf\u00E9 \u20AC")), std::string("Caf\xE9 \x80")},
        {"UTF-16 the code page lacks", entryOf(utf16(u"\u4E00")), "?"},
        {"only the mark", entryOf("\xFF\xFE"), std::nullopt},
        {"one byte of a mark", entryOf("\xFF"), std::string("\xFF")},
        {"empty", entryOf(""), std::nullopt},
        {"length past the entry", entryOf("abc", 4), std::nullopt},
        {"length that wraps", entryOf("abc", 0xFFFFFFFFu), std::nullopt},
        {"offset past the entry", u32(100) + "abcdefgh", std::nullopt},
        {"offset that leaves no length", u32(2) + "abcd", std::nullopt},
        {"shorter than an offset", "ab", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.entry), c.text);
    }
}

TEST(BookArchive, MarkupBecomesLayoutCodes)
{
    struct Case {
        std::string source;
        std::string converted;
    };
    // The expected literals are split after a hex escape, because "\x0B" followed directly by B
    // would be read as one longer escape. A backquote with f but no digit loses only the
    // backquote, and one at the very end stays.
    const Case cases[] = {
        {"A`pB", "A\x0B" "B"},
        {"`f2a`F3b`f4c`f5d`f9e", "\x0C\x0A" "a\x0C\x0C" "b\x0C\x0F" "c\x0C\x10" "d\x0C\x0B" "e"},
        {"end`f", "endf"},
        {"end`", "end`"},
        {"``", "`"},
        {"`x", "x"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The conversion works in place, so it gets a copy of the constant case.
        std::string text = c.source;
        BookArchive::convertMarkup(text);
        EXPECT_EQ(text, c.converted);
    }
}

TEST(BookArchive, TextsAreReadByNumberAndMissingOnesAreBlank)
{
    testsupport::TempDir folder;
    const std::string path = folder.path() + "/books-en.flx";
    // Texts count from 1 and entries from 0: entry 0 is text 1, entry 1 is left out, and entry 2
    // claims 9 bytes but holds one.
    ASSERT_TRUE(testsupport::ArchiveWriter(3).entry(0, entryOf("History`pmore")).entry(2, entryOf("x", 9)).writeTo(path));
    EXPECT_EQ(BookArchive::readText(1), BookArchive::BlankText) << "no archive open";
    std::vector<std::string> reported;
    FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
    ASSERT_TRUE(BookArchive::open(path));
    EXPECT_EQ(BookArchive::readText(1), "History\x0Bmore");
    // 0 and -1 lie below the first text, 2 is absent, 3 is damaged and 4 is past the last entry.
    for (int n : {0, 2, 3, 4, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(BookArchive::readText(n), BookArchive::BlankText);
    }
    BookArchive::close();
    // Only the text whose length leaves its entry is damage; absent texts are books left blank.
    EXPECT_EQ(reported, std::vector<std::string>{path + " is damaged: text 3 cannot be read; the book is blank"});

    reported.clear();
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // open reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not an archive";
    EXPECT_FALSE(BookArchive::open(path));
    // The sink refers to the local vector, so it is removed before the assertion below can leave
    // the test.
    FileProblems::setSink(nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].rfind(path + " is damaged", 0), 0u) << reported[0];
    EXPECT_TRUE(reported[0].ends_with("; every book is blank")) << reported[0];
}

} // namespace
