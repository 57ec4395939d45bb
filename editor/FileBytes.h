#pragma once
// Whole-file reads and writes. A write goes to a temporary file in the same folder that is then
// renamed over the target, so a failed write leaves the old file as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// False (target untouched) when the temporary file cannot be written or renamed.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// The lines of bytes: each ends at a line feed (a carriage return before it is dropped) or at the
// end of the data; no empty line follows a final line feed.
std::vector<std::string_view> SplitLines(std::string_view bytes);
// The lines of a settings file as loaded: the data is read in pieces of at most 255 characters, a
// piece ending after a line feed, so a longer line becomes several; each piece is cut at its first
// carriage return or line feed, and what follows that character in the piece is dropped.
std::vector<std::string_view> SplitSettingsLines(std::string_view bytes);
