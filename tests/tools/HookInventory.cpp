#include "tests/tools/HookInventory.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

namespace hookinventory {

namespace {

// The text with comments, string and character literals and preprocessor lines blanked out.
std::string stripped(std::string_view text)
{
    std::string out(text);
    std::size_t i = 0;
    bool lineStart = true;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const std::size_t end = out.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < out.size() && out[i] != c) {
                if (out[i] == '\\' && i + 1 < out.size())
                    out[i++] = ' ';
                out[i++] = ' ';
            }
            ++i;
        } else if (c == '#' && lineStart) {
            while (i < out.size() && out[i] != '\n') {
                const bool continued = out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\n';
                out[i] = ' ';
                i += continued ? 2 : 1;
            }
        } else {
            if (c == '\n')
                lineStart = true;
            else if (!std::isspace(static_cast<unsigned char>(c)))
                lineStart = false;
            ++i;
            continue;
        }
        lineStart = false;
    }
    return out;
}

// The scope a brace opens, from the text before it: a class or namespace name, "" for an unnamed
// namespace or a linkage block, "#" for anything else (a function body, an initializer, an enum).
std::string scopeOpenedBy(const std::string& head)
{
    static const std::regex type(R"(\b(class|struct|union)\s+(\w+))");
    static const std::regex space(R"(\bnamespace\s*([\w:]*)\s*$)");
    static const std::regex keyword(R"(\benum\b)");
    std::smatch match;
    if (std::regex_search(head, match, space))
        return match[1];
    if (head.find("extern") != std::string::npos && head.find('(') == std::string::npos)
        return "";
    if (head.find('(') != std::string::npos || head.find('=') != std::string::npos ||
        std::regex_search(head, keyword))
        return "#";
    std::string name = "#";
    for (auto it = std::sregex_iterator(head.begin(), head.end(), type); it != std::sregex_iterator(); ++it)
        name = (*it)[2];
    return name;
}

std::string qualified(const std::vector<std::string>& scopes, const std::string& name)
{
    std::string out;
    for (const std::string& scope : scopes)
        if (!scope.empty())
            out += scope + "::";
    return out + name;
}

bool inCode(const std::vector<std::string>& scopes)
{
    return std::find(scopes.begin(), scopes.end(), "#") != scopes.end();
}

// Where the declaration that goes on at from ends: its ';' or '{' outside parentheses.
std::size_t declarationEnd(const std::string& text, std::size_t from)
{
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')')
            --depth;
        else if (depth == 0 && (text[i] == ';' || text[i] == '{'))
            return i;
    }
    return text.size();
}

} // namespace

const std::vector<std::string>& gameFolders()
{
    static const std::vector<std::string> folders = {"core",  "shell", "world", "render", "scene", "motion",
                                                     "Gumps", "ui",    "usecode", "npc", "creatures",
                                                     "effects", "magic", "audio", "talk"};
    return folders;
}

std::vector<std::string> gameHeaders(const std::string& root)
{
    std::vector<std::string> headers;
    for (const std::string& folder : gameFolders())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".h")
                headers.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    std::sort(headers.begin(), headers.end());
    return headers;
}

Declarations parseHeader(std::string_view source)
{
    static const std::regex hook(R"(^\(\s*\*\s*(\w+)\s*\)\s*\()");
    static const std::regex nullInit(R"(=\s*nullptr\s*$)");
    static const std::regex virtualWord(R"(\bvirtual\b)");
    static const std::regex lastName(R"((\w+)\s*$)");
    static const std::regex pure(R"(\)[^)]*=\s*0\s*$)");
    const std::string text = stripped(source);
    Declarations found;
    std::vector<std::string> scopes;
    std::size_t headStart = 0;
    int depth = 0;
    bool declarationSeen = false; // the declaration under way was taken already
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            if (depth == 0 && !declarationSeen && !inCode(scopes)) {
                std::smatch match;
                const std::string rest = text.substr(i, 200);
                const std::size_t end = declarationEnd(text, i);
                const std::string declaration = text.substr(i, end - i);
                const std::string head = text.substr(headStart, i - headStart);
                if (std::regex_search(rest, match, hook)) {
                    declarationSeen = true;
                    if (text[end] == ';' && std::regex_search(declaration, nullInit))
                        found.hooks.push_back(qualified(scopes, match[1]));
                } else if (std::regex_search(head, virtualWord) && head.find('~') == std::string::npos &&
                           std::regex_search(head, match, lastName) && !scopes.empty()) {
                    declarationSeen = true;
                    const std::string name = qualified(scopes, match[1]);
                    (std::regex_search(declaration, pure) ? found.pureVirtuals : found.virtuals).push_back(name);
                    const std::string owner = qualified({scopes.begin(), scopes.end() - 1}, scopes.back());
                    if (std::find(found.interfaces.begin(), found.interfaces.end(), owner) == found.interfaces.end())
                        found.interfaces.push_back(owner);
                }
            }
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ';' && depth == 0) {
            headStart = i + 1;
            declarationSeen = false;
        } else if (c == '{' && depth == 0) {
            scopes.push_back(scopeOpenedBy(text.substr(headStart, i - headStart)));
            headStart = i + 1;
            declarationSeen = false;
        } else if (c == '}' && depth == 0) {
            if (!scopes.empty())
                scopes.pop_back();
            headStart = i + 1;
            declarationSeen = false;
        } else if (c == ':' && depth == 0 && i + 1 < text.size() && text[i + 1] != ':' && i > 0 && text[i - 1] != ':') {
            // An access label ends the head before it; a base clause or a bit field does too, harmlessly.
            const std::string head = text.substr(headStart, i - headStart);
            if (head.find("public") != std::string::npos || head.find("private") != std::string::npos ||
                head.find("protected") != std::string::npos)
                if (head.find("class") == std::string::npos && head.find("struct") == std::string::npos)
                    headStart = i + 1;
        }
    }
    return found;
}

} // namespace hookinventory
