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
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out += NormalizeKeymapLine(line);
        out += "\r\n";
        if (end == std::string_view::npos)
            break;
        start = end + 1;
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
