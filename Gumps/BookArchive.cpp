/*
 * Keeps one archive open for the whole program and turns its numbered entries into text ready for
 * layout. open sets the shared archive and path together, and close clears both. readText fetches
 * the entry's bytes, passes them to textOfEntry for bounds checks and conversion, then runs
 * convertMarkup over the result. Where no text is found the blank text takes its place, so callers
 * get a string even with no archive open.
 */
#include "Gumps/BookArchive.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileSystem.h"

namespace {

std::unique_ptr<FlexFile> openArchive;
std::string openPath;

constexpr char FontCode = 12;
// Larger entries are not book texts.
constexpr std::int32_t MaxEntrySize = 1 << 24;
constexpr char PageBreak = 11;

std::uint32_t loadU32(std::span<const unsigned char> bytes, std::size_t at)
{
    // Little-endian: the bytes 2C 01 00 00 give 300. The caller must have checked that four bytes
    // exist from at.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// Whether the entry's offset and length keep the text record inside it.
bool holdsItsText(std::span<const unsigned char> entry)
{
    if (entry.size() < 4)
        return false;
    // The sums are taken in 64 bits, so a huge offset or length cannot wrap round and pass the
    // test. With offset 4 and length 5 the entry needs at least 4 + 8 + 5 = 17 bytes. Unlike in
    // textOfEntry, a length of 0 passes, which lets readText tell a blank text from a damaged one.
    const std::uint64_t offset = loadU32(entry, 0);
    return offset + 8 <= entry.size() && offset + 8 + loadU32(entry, std::size_t(offset) + 4) <= entry.size();
}

char fontFor(char digit)
{
    switch (digit) {
    case '2': return 10;
    case '3': return 12;
    case '4': return 15;
    case '5': return 16;
    default: return 11;
    }
}

} // namespace

bool BookArchive::open(const std::string& path)
{
    // Closing first means a failed open leaves no archive, not the previous one.
    close();
    if (!win::fileExists(path.c_str()))
        return false;
    auto archive = std::make_unique<FlexFile>(path.c_str(), win::GENERIC_READ, 0, 1);
    if (!archive->isOpen()) {
        FileProblems::report(path, FileProblems::describe(path, archive->refusal()) + "; every book is blank");
        return false;
    }
    openArchive = std::move(archive);
    openPath = path;
    return true;
}

void BookArchive::close()
{
    openArchive.reset();
    openPath.clear();
}

FlexFile* BookArchive::archive()
{
    return openArchive.get();
}

std::optional<std::string> BookArchive::textOfEntry(std::span<const unsigned char> entry)
{
    if (entry.size() < 4)
        return std::nullopt;
    const std::uint64_t offset = loadU32(entry, 0);
    if (offset + 8 > entry.size())
        return std::nullopt;
    const std::uint64_t length = loadU32(entry, std::size_t(offset) + 4);
    if (length == 0 || offset + 8 + length > entry.size())
        return std::nullopt;
    const auto text = entry.subspan(std::size_t(offset) + 8, std::size_t(length));
    if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        std::u16string wide;
        // Each unit takes two bytes, so i + 1 must be in range too; an odd last byte is dropped.
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            const char16_t c = char16_t(text[i] | text[i + 1] << 8);
            if (c == 0)
                break;
            wide.push_back(c);
        }
        if (wide.empty())
            return std::nullopt;
        // Two bytes for each UTF-16 unit leave room for double-byte code pages; the string is then
        // cut to the count written.
        std::string converted(wide.size() * 2, '\0');
        const int written = win::wideCharToMultiByte(wide.data(), int(wide.size()), converted.data(), int(converted.size()));
        if (written <= 0)
            return std::nullopt;
        converted.resize(std::size_t(written));
        return converted;
    }
    std::string plain(reinterpret_cast<const char*>(text.data()), text.size());
    // The text ends at its first zero, as the game's text functions read it.
    plain.resize(plain.find('\0') == std::string::npos ? plain.size() : plain.find('\0'));
    if (plain.empty())
        return std::nullopt;
    return plain;
}

void BookArchive::convertMarkup(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            // A carriage return with its line feed gives one line feed, not two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        // A backquote at the very end has no code after it and stays as text.
        if (c != '`' || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        const char code = text[++i];
        if (code == 'f' || code == 'F') {
            if (i + 1 >= text.size()) {
                out.push_back(code);
                continue;
            }
            // A backquote followed by f4 becomes the two bytes 12 and 15.
            out.push_back(FontCode);
            out.push_back(fontFor(text[++i]));
        } else if (code == 'p' || code == 'P') {
            out.push_back(PageBreak);
        } else {
            out.push_back(code);
        }
    }
    text = std::move(out);
}

std::string BookArchive::readText(int n)
{
    std::optional<std::string> text;
    if (FlexFile* flex = archive(); flex && n >= 1) {
        const std::int32_t size = flex->entrySize(n - 1);
        // A negative size, or one above MaxEntrySize, leaves whole false and is reported without a
        // buffer being allocated for it.
        bool whole = size == 0;
        if (size > 0 && size <= MaxEntrySize) {
            std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
            if (flex->readEntry(n - 1, bytes.data(), size, 0) == size) {
                text = textOfEntry(bytes);
                whole = holdsItsText(bytes);
            }
        }
        // An empty entry or text is a book left blank; one that cannot be read, or whose record
        // leaves it, is damage.
        if (!whole)
            FileProblems::report(openPath, "is damaged: text " + std::to_string(n) + " cannot be read; the book is blank");
    }
    std::string result = text ? std::move(*text) : std::string(BlankText);
    convertMarkup(result);
    return result;
}
