#pragma once
// The profile (ini) functions: "[section]" lines (the name runs to the line's last ']') and
// "key=value" lines, names compared without regard to ASCII case. Each call reads the file afresh;
// a write rewrites the whole file through a temporary file in the same folder, keeping every line
// it does not change byte for byte.

#include "platform/win/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// The value of key in the first section named section, with blanks around it and one pair of
// enclosing double or single quotes removed; nullopt when the section or key is missing. Lines
// starting with ';' are comments; lines without '=' are not keys.
std::optional<std::string_view> findProfileValue(std::string_view text, std::string_view section, std::string_view key);

// text with key set to value: the key's line in the first section of that name is rewritten
// (keeping its spelling up to the '=' and the blanks after it), or "key=value" is added after the
// section's last non-blank line, or "[section]" and the key are appended at the end. New lines use
// the text's line ending (that of its first line), CRLF when it has none.
std::string setProfileValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// A value as an integer: blanks, an optional sign, then decimal digits or "0x" and hex digits, up
// to the first other character; wraps to 32 bits; 0 when there are no digits.
UINT parseProfileInt(std::string_view value);

// The lines of the first section named section, in file order, each without its line ending and
// with the blanks around it removed; blank lines are left out, comment lines are kept.
std::vector<std::string> findProfileSection(std::string_view text, std::string_view section);

// Copies the section's lines into out, each followed by a zero and the whole by a second zero;
// lines that would not fit into outSize - 1 characters are left out. Answers the number of
// characters copied, the final zero not counted. A missing file or section gives no lines.
DWORD getPrivateProfileSection(const char* section, char* out, DWORD outSize, const char* path);

// The key's value as an integer; defaultValue when the key is missing or its value is empty.
UINT getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Copies the key's value (or defaultValue when missing) into out, cut to outSize - 1 characters
// and zero-terminated; answers the number of characters copied.
DWORD getPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, DWORD outSize,
                              const char* path);

// Stores the key, creating the file and section when needed. FALSE, with the file untouched and
// the last error set, when the file or its folder cannot be written, or when a name or the value
// would break the line structure (a line break anywhere, ']' in the section, '=' in the key, an
// empty key).
BOOL writePrivateProfileString(const char* section, const char* key, const char* value, const char* path);

} // namespace win
