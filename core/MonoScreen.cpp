/*
 * Turns formatted text into pairs of character and attribute bytes in a memory page. printf hands
 * its output to put one character at a time, and put moves the cursor or stores a cell, scrolling
 * when the cursor has left the last row. open has to come first, because clear, setCursor and
 * printf do nothing while closed.
 */
#include "core/MonoScreen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int MonoScreen::users = 0;

MonoScreen::MonoScreen() = default;

MonoScreen::~MonoScreen() { close(); }

void MonoScreen::open()
{
    // A repeated open returns here, so one screen adds at most 1 to users and the destructor's
    // close takes off no more than that.
    if (open_)
        return;
    open_ = 1;
    ++users;
}

void MonoScreen::close()
{
    if (!open_)
        return;
    open_ = 0;
    --users;
}

void MonoScreen::clear()
{
    if (!open_)
        return;
    std::memset(page, 0, sizeof page);
    if (active)
        send();
    column_ = 0;
    row_ = 0;
}

void MonoScreen::setCursor(int column, int row)
{
    if (!open_)
        return;
    column_ = std::clamp(column, 0, Columns - 1);
    row_ = std::clamp(row, 0, Rows - 1);
}

void MonoScreen::scroll()
{
    // Rows 1 to 24 move up by one row of 160 bytes and the last row is zeroed. The ranges overlap,
    // hence memmove. The cursor stays put; put corrects row_ itself.
    std::memmove(page, page + Columns * 2, PageBytes - Columns * 2);
    std::memset(page + PageBytes - Columns * 2, 0, Columns * 2);
    if (active)
        send();
}

void MonoScreen::resume()
{
    active = 1;
    send();
}

void MonoScreen::refresh()
{
    if (active)
        send();
}

void MonoScreen::put(std::uint8_t c)
{
    // A line feed or a full last row leaves row_ at 25 without scrolling. The scroll waits for the
    // next character, so text ending in a line feed keeps its top row until more is written.
    if (row_ > Rows - 1) {
        row_ = Rows - 1;
        scroll();
    }
    switch (c) {
    case '\t':
        // Moves to the next multiple of tabWidth: with width 8, column 5 gives 8 * (13 / 8) = 8
        // and column 8 gives 16. Column 79 gives 80, past the row.
        column_ = tabWidth * ((tabWidth + column_) / tabWidth);
        break;
    case '\r':
        column_ = 0;
        break;
    case '\n':
        column_ = 0;
        ++row_;
        break;
    default: {
        // A tab may have moved the cursor past the last column: wrap before storing.
        if (column_ > Columns - 1) {
            column_ = 0;
            if (++row_ > Rows - 1) {
                row_ = Rows - 1;
                scroll();
            }
        }
        // Two bytes per cell: row 1, column 2 is at (80 + 2) * 2 = 164.
        const int at = (row_ * Columns + column_) * 2;
        page[at] = c;
        page[at + 1] = static_cast<std::uint8_t>(attribute);
        if (++column_ > Columns - 1) {
            column_ = 0;
            ++row_;
        }
        break;
    }
    }
}

void MonoScreen::printf(const char* format, ...)
{
    if (!open_ || !format || std::strlen(format) > FormatLimit)
        return;
    static char text[4096];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf answers the length the whole text would have had, so it is capped at the 4095
    // characters that fit in the buffer.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1);
    for (std::size_t i = 0; i < count; ++i)
        put(static_cast<std::uint8_t>(text[i]));
}

std::uint8_t MonoScreen::character(int column, int row) const
{
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return 0;
    return page[(row * Columns + column) * 2];
}

std::uint8_t MonoScreen::attributeAt(int column, int row) const
{
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return 0;
    return page[(row * Columns + column) * 2 + 1];
}

std::string MonoScreen::rowText(int row) const
{
    std::string text;
    for (int c = 0; c < Columns; ++c) {
        const std::uint8_t ch = character(c, row);
        text.push_back(ch ? static_cast<char>(ch) : ' ');
    }
    // For a blank row find_last_not_of answers npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
