#pragma once
// Whole-file reads and writes. A write goes to a temporary file in the same folder that is then
// renamed over the target, so a failed write leaves the old file as it was.

#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// False (target untouched) when the temporary file cannot be written or renamed.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
