/*
 * Converts text one character to one byte, so the length is the same on both sides. ASCII and
 * 0xA0..0xFF keep their value, and only 0x80..0x9F goes through the table.
 */
#include "platform/win/CodePage.h"

namespace win {

namespace {

// 0x80..0x9F of the code page; 0 where the code page has no character.
constexpr char16_t highControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Finds the table position: 0x2122 stands at index 25 and becomes 0x99.
char toCodePage(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (highControls[i] != 0 && highControls[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

char16_t fromCodePage(unsigned char c)
{
    // A byte without a character keeps its own value.
    if (c >= 0x80 && c < 0xA0)
        return highControls[c - 0x80] ? highControls[c - 0x80] : c;
    return c;
}

// A given count is used as it is, zeros included, and no terminator is added. A negative count
// measures the text with its zero: "Hi" gives 3.
template <class In> int lengthOf(const In* source, int count)
{
    if (count >= 0)
        return count;
    int n = 0;
    while (source[n] != 0)
        ++n;
    return n + 1;
}

} // namespace

int wideCharToMultiByte(const char16_t* source, int count, char* destination, int capacity)
{
    if (!source || capacity < 0)
        return 0;
    const int n = lengthOf(source, count);
    // Comes before the destination check, so a size query may pass null.
    if (capacity == 0)
        return n;
    if (!destination || n > capacity)
        return 0;
    for (int i = 0; i < n; ++i)
        destination[i] = toCodePage(source[i]);
    return n;
}

int multiByteToWideChar(const char* source, int count, char16_t* destination, int capacity)
{
    if (!source || capacity < 0)
        return 0;
    const int n = lengthOf(source, count);
    if (capacity == 0)
        return n;
    if (!destination || n > capacity)
        return 0;
    for (int i = 0; i < n; ++i)
        destination[i] = fromCodePage(static_cast<unsigned char>(source[i]));
    return n;
}

} // namespace win
