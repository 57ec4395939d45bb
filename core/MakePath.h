#pragma once

// Joins base, folder, name and extension (each may be null or empty to leave it out) into the next
// of ten rotating static buffers of 80 bytes, so a result stays valid until ten further calls. A
// separator goes between base and folder unless the base is a drive of at most two characters
// ("C:static"); the folder ends with one; a leading separator of the name is dropped, and no
// separator goes between base and name without a folder; a dot goes before an extension that lacks
// one. '\' and '/' both count as separators; '\' is the one added.
// A joined path longer than MaxPathChars is not cut: the result is empty and the reason goes to
// logMessage. Main thread only.
const char* makePath(const char* base, const char* folder, const char* name, const char* extension);
constexpr int MaxPathChars = 79;

// The same with five rotating buffers of 261 bytes.
const char* makeLongPath(const char* base, const char* folder, const char* name, const char* extension);
constexpr int MaxLongPathChars = 260;
