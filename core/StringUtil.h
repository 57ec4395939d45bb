#pragma once

// A heap copy of text (length + 1 bytes), owned by the caller and released with std::free; null
// when text is null or the allocation fails.
char* duplicateString(const char* text);
// Turns a to z into A to Z in place, leaving other bytes; answers text (null for null).
char* upperCaseString(char* text);
