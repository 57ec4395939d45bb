#pragma once
// A printf-formatted line of a debug panel, cut at 159 characters.

#include <cstdarg>
#include <cstdio>
#include <string>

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

} // namespace textline
