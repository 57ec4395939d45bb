#pragma once
// The book archive of the player's language (books-en.flx or its translation), one per program:
// opened read-only at start-up when it exists, closed at shut-down. Text n (from 1) is entry n - 1:
// a u32 offset O of the text record, then at O + 4 a u32 length L and at O + 8 the L bytes of the
// text, ANSI or UTF-16 little-endian after the mark FF FE. Texts come back in the ANSI code page
// with their backquote markup turned into the layout codes (fonts, page breaks).

#include <optional>
#include <span>
#include <string>

class FlexFile;

class BookArchive {
public:
    // The text of a book that has none.
    static constexpr const char* BlankText = "This book unintentionally left blank.";

    // Closes any open archive and opens the one at path read-only; false, leaving it closed, when
    // it cannot be opened. A missing archive is not created.
    static bool open(const std::string& path);
    static void close();
    // The open archive, or null.
    static FlexFile* archive();

    // Text n converted, markup and all; BlankText when the archive, the entry or the text is
    // missing, damaged or cannot be converted.
    static std::string readText(int n);
    // The text of an entry's bytes, converted to ANSI but with its markup; nothing when the
    // offsets or length leave the entry, the text is empty, or a UTF-16 text cannot be converted.
    static std::optional<std::string> textOfEntry(std::span<const unsigned char> entry);
    // Line ends become line feeds; `f<digit> a font change, `p a page break, `<c> the character c.
    static void convertMarkup(std::string& text);
};
