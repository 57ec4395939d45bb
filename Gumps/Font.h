#pragma once
// One gump font: a stored bitmap whose frame k is the glyph of character 32 + k, with the extra
// spacing after every glyph and the line spacing added to the cell height. Every frame read is
// bounds-checked: a missing or unreadable glyph draws nothing and measures 0.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Font {
public:
    // Takes the stored bitmap; an unreadable one leaves the font without glyphs.
    void load(std::vector<std::uint8_t> shape);
    void clear();
    bool loaded() const { return !shape_.empty(); }

    // The glyph frame of character c (32 to 255); empty when the shape has none.
    std::span<const std::uint8_t> glyph(int c) const;
    // The advance of character c's glyph: the low byte of the frame's first word.
    int advance(int c) const;
    // spacing + advance for c >= 32; four times the space's for any c below 32.
    int charWidth(int c) const;
    int cellHeight() const { return cellHeight_; }
    int lineHeight() const { return cellHeight_ + lineSpacing; }
    // The vertical origin of the glyph of '|'.
    int ascent() const { return ascent_; }
    // The sum of the character widths up to the terminating 0.
    int textWidth(const char* text) const;

    // cursor points at a translation marker followed by a table index byte (the sequence is read
    // as a whole, the index byte even when it is 0) inside the text that ends before end; answers
    // the translation of the alphanumeric word after them ("NO TRANSLATION" when none) and moves
    // cursor past the word. Nothing at or after end is read.
    static std::string translateWord(const char*& cursor, const char* end);

    std::int32_t spacing = 0;
    std::int32_t lineSpacing = 0;

private:
    std::vector<std::uint8_t> shape_;
    std::array<std::uint8_t, 224> advances_{};
    std::int32_t cellHeight_ = 0;
    std::int32_t ascent_ = 0;
};
