#pragma once
// A printf-formatted line of a debug panel, cut at 159 characters, and a panel drawn on its page.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MonoScreen.h"

namespace textline {

inline std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

inline std::string format(const char* pattern, ...)
{
    char text[160];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Clears the page and writes one line a row from the top; lines past the last row are dropped.
inline void drawPage(MonoScreen& page, const std::vector<std::string>& lines)
{
    page.clear();
    for (std::size_t row = 0; row < lines.size() && row < static_cast<std::size_t>(MonoScreen::Rows); ++row) {
        page.setCursor(0, static_cast<int>(row));
        page.printf("%s", lines[row].c_str());
    }
}

} // namespace textline
