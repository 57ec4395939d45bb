/*
 * Reads the whole file, rebuilds it line by line in memory and only then writes it back, so a
 * failed read changes nothing.
 */
#include "editor/NormalizeKeymapFile.h"

#include "editor/FileBytes.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string NormalizeKeymapLine(std::string_view line)
{
    if (!line.empty() && (line.front() == ';' || line.front() == '['))
        return std::string(line);
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ';')
            break;
        // Only a blank that touches "=" is kept, and a tab becomes a space: "jump  =  k" gives
        // "jump = k", while "jump=k" gains no blanks.
        if (IsBlank(c)) {
            bool nextIsEquals = i + 1 < line.size() && line[i + 1] == '=';
            bool previousIsEquals = i > 0 && line[i - 1] == '=';
            if (nextIsEquals || previousIsEquals)
                out += ' ';
            continue;
        }
        out += c;
    }
    return out;
}

std::string NormalizeKeymapText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::string_view line : SplitLines(bytes)) {
        out += NormalizeKeymapLine(line);
        // Added to the last line too, even when the input had no final line feed.
        out += "\r\n";
    }
    return out;
}

bool NormalizeKeymapFile(const std::string& path)
{
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    return WriteFileBytes(path, NormalizeKeymapText(*bytes));
}
