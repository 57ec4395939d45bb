/*
 * Turns a stored bitmap into glyph lookups and text widths, and translates marked words in text.
 * load keeps the bitmap and caches each glyph's advance, so measuring needs no frame reads, while
 * glyph looks its frame up in the kept bitmap. translateWord stands apart: it is static and uses a
 * fixed word table.
 */
#include "Gumps/Font.h"

#include <cctype>
#include <cstring>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"

void Font::load(std::vector<std::uint8_t> shape)
{
    clear();
    BitmapHeader header;
    if (!header.read(shape))
        return;
    // The bitmap must be in shape_ before the loop, because glyph reads it from there.
    shape_ = std::move(shape);
    cellHeight_ = header.height;
    for (int c = 32; c < 256; ++c) {
        BitmapFrameHeader frame;
        if (frame.read(glyph(c)))
            advances_[c - 32] = static_cast<std::uint8_t>(frame.flags & 0xFFu);
    }
    BitmapFrameHeader bar;
    // A shape without a readable bar glyph keeps the ascent of 0 set by clear.
    if (bar.read(glyph('|')))
        ascent_ = bar.originY;
}

void Font::clear()
{
    shape_.clear();
    advances_.fill(0);
    cellHeight_ = 0;
    ascent_ = 0;
}

std::span<const std::uint8_t> Font::glyph(int c) const
{
    if (c < 32 || c > 255 || shape_.empty())
        return {};
    return BitmapHeader::findFrame(shape_, c - 32);
}

int Font::advance(int c) const
{
    return (c >= 32 && c <= 255) ? advances_[c - 32] : 0;
}

int Font::charWidth(int c) const
{
    // The mask maps a negative char to its byte value: -23 becomes 233.
    c &= 0xFF;
    if (c >= 32)
        return spacing + advance(c);
    // With spacing 0 and a space 5 wide this gives 20.
    return 4 * (spacing + advance(' '));
}

int Font::textWidth(const char* text) const
{
    int width = 0;
    for (const char* p = text; p && *p; ++p)
        width += charWidth(static_cast<unsigned char>(*p));
    return width;
}

namespace {

struct TranslationRow {
    const char* strings[3];   // the key, then one string per column
};

constexpr TranslationRow pronounRows[] = {
    {{"avatarname", "jullius", "tamsin"}}, {{"he", "he", "she"}},     {{"his", "his", "her"}},
    {{"him", "him", "her"}},               {{"lord", "lord", "lady"}}, {{"lords", "lord's", "lady's"}},
};
constexpr int pronounSelectedColumn = 0;

} // namespace

std::string Font::translateWord(const char*& cursor, const char* end)
{
    if (!cursor || cursor >= end)
        return "NO TRANSLATION";
    if (end - cursor < 2) {
        // The marker is the text's last byte: no index byte and no word follow it.
        cursor = end;
        return "NO TRANSLATION";
    }
    const int table = static_cast<unsigned char>(cursor[1]);
    const char* word = cursor + 2;
    std::size_t length = 0;
    while (word + length < end && word[length] && std::isalnum(static_cast<unsigned char>(word[length])))
        ++length;
    // The word is skipped before the table and length are checked, so an unknown one is consumed
    // too and the caller goes on after it.
    cursor = word + length;
    if (table != 0 || length == 0)
        return "NO TRANSLATION";
    for (const TranslationRow& row : pronounRows) {
        if (std::strncmp(word, row.strings[0], length) == 0)
            return row.strings[pronounSelectedColumn];
    }
    return "NO TRANSLATION";
}
