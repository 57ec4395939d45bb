#pragma once
// Conversion between 16-bit text and the system's ANSI code page (Windows-1252 here).

#include <cstddef>

namespace win {

// Converts count characters of source (all up to and including its zero when count is -1) to the
// code page; a character the code page lacks becomes '?'. Writes at most capacity bytes and
// answers how many were written (0 when capacity is too small for everything); with capacity 0
// answers the bytes needed.
int wideCharToMultiByte(const char16_t* source, int count, char* destination, int capacity);

// The reverse: count bytes (-1: up to and including the zero) to 16-bit characters.
int multiByteToWideChar(const char* source, int count, char16_t* destination, int capacity);

} // namespace win
