/*
 * Scans C++ source text for the variables and members that hold a replaceable function and lists
 * them by qualified name. One shared walk blanks out comments and literals, follows braces and
 * parentheses, and hands declarations and function bodies to callbacks. gatherFacts collects
 * function aliases, classes reachable through globals and accessors, and the members setters
 * store; settleFacts then spreads reachability through public members; parseHooks judges one
 * source against those facts. Calls must keep that order, with the facts gathered from the sources
 * first, or a hook whose alias, holder or setter stands in another source is missed.
 */
#include "tests/tools/HookInventory.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <functional>
#include <set>

namespace hookinventory {

namespace parsing {

// The text with comments, string and character literals and preprocessor lines blanked out.
std::string stripped(std::string_view text)
{
    // Characters are overwritten, not removed, so the text keeps its length. Quote marks stay, but
    // what they enclose turns into spaces.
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
            // A comment that is never closed runs to the end of the text.
            const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < out.size() && out[i] != c) {
                // The backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                if (out[i] == '\\' && i + 1 < out.size())
                    out[i++] = ' ';
                out[i++] = ' ';
            }
            ++i;
        } else if (c == '#' && lineStart) {
            while (i < out.size() && out[i] != '\n') {
                // A backslash right before the newline carries the directive on. Both are stepped
                // over together, so a macro of many lines is blanked whole and its braces never
                // reach walk.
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
        // A # later on the same line is then no directive. Where a line comment or directive
        // stopped at its newline, that newline is read next and sets the flag again.
        lineStart = false;
    }
    return out;
}

// Code covers what is not searched for declarations: function bodies, initializers and enum lists.
enum class ScopeKind { Namespace, Class, Code };

struct Scope {
    std::string name; // "" for an unnamed namespace or a linkage block
    ScopeKind kind = ScopeKind::Code;
    std::string function; // a function body's name, as its definition writes it
    // Offset just past the opening brace, from which the closing brace cuts out the body.
    std::size_t bodyStart = 0;
    bool publicAccess = true; // what a class declares here is public
};

// Where at depth 0 of parentheses and angle brackets the text first holds c; npos when nowhere.
std::size_t topLevel(const std::string& text, char c)
{
    // The angle count makes std::function<void(int)> hook a variable: its parenthesis lies at
    // angle depth 1, so a search for '(' finds nothing. A > with no open < is ignored, so an arrow
    // cannot push the count below zero.
    int parens = 0, angles = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char t = text[i];
        // Compared before the counting, so that an opening parenthesis can itself be searched for.
        if (t == c && parens == 0 && angles == 0)
            return i;
        if (t == '(')
            ++parens;
        else if (t == ')')
            --parens;
        else if (t == '<')
            ++angles;
        else if (t == '>' && angles > 0)
            --angles;
    }
    return std::string::npos;
}

bool isBlank(char c)
{
    // The cast is needed because the character functions are undefined for negative values, which
    // a plain char may hold.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The name before the first parenthesis outside a template's arguments: a function's, as its
// definition writes it ("ItemPagePool::setPlayingQuery"); "" when there is none.
std::string functionName(const std::string& head)
{
    const std::size_t open = topLevel(head, '(');
    if (open == std::string::npos)
        return "";
    std::size_t end = open;
    while (end > 0 && std::isspace(static_cast<unsigned char>(head[end - 1])))
        --end;
    // Colons and tildes count as part of the name, so a qualified name or a destructor's comes out
    // whole. A parenthesis with no word before it gives an empty name.
    std::size_t start = end;
    while (start > 0 && (isWordCharacter(head[start - 1]) || head[start - 1] == ':' || head[start - 1] == '~'))
        --start;
    return head.substr(start, end - start);
}

Scope scopeOf(std::string name, ScopeKind kind)
{
    Scope scope;
    scope.name = std::move(name);
    scope.kind = kind;
    return scope;
}

// The scope a brace opens, from the text before it.
Scope scopeOpenedBy(const std::string& head)
{
    // The patterns are compiled once, and plain finds come before the searches because a regex
    // search costs far more.
    static const std::regex type(R"(\b(class|struct|union)\s+(\w+))");
    static const std::regex space(R"(\bnamespace\s*([\w:]*)\s*$)");
    static const std::regex keyword(R"(\benum\b)");
    std::smatch match;
    if (head.find("namespace") != std::string::npos && std::regex_search(head, match, space))
        return scopeOf(match[1], ScopeKind::Namespace);
    // A linkage block adds no name and is walked like a namespace. A function definition marked
    // extern has a parenthesis and goes on to the next test.
    if (head.find("extern") != std::string::npos && head.find('(') == std::string::npos)
        return scopeOf("", ScopeKind::Namespace);
    // This comes before the class search because a function's parameters may name a struct, and
    // because enum class would otherwise open a class named after the enum.
    if (head.find('(') != std::string::npos || head.find('=') != std::string::npos ||
        (head.find("enum") != std::string::npos && std::regex_search(head, keyword))) {
        Scope code = scopeOf("#", ScopeKind::Code);
        // An initializer's braces are no function body: the name stays empty, and walk then
        // reports no body for them.
        if (head.find('=') == std::string::npos)
            code.function = functionName(head);
        return code;
    }
    std::string name, key;
    if (head.find("class") != std::string::npos || head.find("struct") != std::string::npos ||
        head.find("union") != std::string::npos)
        for (auto it = std::sregex_iterator(head.begin(), head.end(), type); it != std::sregex_iterator(); ++it) {
            // The last match wins: template <class T> struct Row first gives T, then Row with the
            // key struct, so its members start out public.
            key = (*it)[1];
            name = (*it)[2];
        }
    // What is left has neither a class name nor a parenthesis, such as a variable with braces
    // right after its name, int count{3}.
    if (name.empty())
        return scopeOf("#", ScopeKind::Code);
    Scope opened = scopeOf(name, ScopeKind::Class);
    opened.publicAccess = key != "class";
    return opened;
}

std::string joined(const std::vector<std::string>& parts)
{
    // Empty parts are skipped, so an unnamed namespace or a linkage block leaves no trace in a
    // qualified name.
    std::string out;
    for (const std::string& part : parts)
        if (!part.empty())
            out += (out.empty() ? "" : "::") + part;
    return out;
}

std::vector<std::string> scopeNames(const std::vector<Scope>& scopes)
{
    std::vector<std::string> names;
    for (const Scope& scope : scopes)
        names.push_back(scope.name);
    return names;
}

bool inClass(const std::vector<Scope>& scopes)
{
    return !scopes.empty() && scopes.back().kind == ScopeKind::Class;
}

// A declaration or a function definition's head, at class or namespace scope.
struct Declaration {
    std::string text;
    // The scopes around the declaration, outermost first.
    std::vector<Scope> scopes;
};

// A function's body at class or namespace scope.
struct Body {
    std::string function; // as the definition writes it: "ItemPagePool::setPlayingQuery"
    // The scopes around the definition. A class written in front of the function's name is not
    // among them; it has to be taken from the name.
    std::vector<Scope> scopes;
    std::string text;
};

// Walks the source's declarations and function bodies outside function bodies.
void walk(std::string_view source, const std::function<void(const Declaration&)>& declaration,
          const std::function<void(const Body&)>& body)
{
    const std::string text = stripped(source);
    std::vector<Scope> scopes;
    std::size_t headStart = 0;
    int depth = 0;
    int codeDepth = 0; // how many of the scopes are code
    auto declare = [&](std::string head) {
        // Line breaks and tabs become spaces because wordAt steps over spaces alone, and a
        // declaration may spread over several lines.
        std::replace_if(head.begin(), head.end(), isBlank, ' ');
        if (head.find_first_not_of(' ') != std::string::npos)
            declaration({head, scopes});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth != 0) {
            // Whatever stands inside parentheses belongs to the head around it, including the
            // braces and semicolons of a lambda passed as an argument.
            continue;
        } else if (c == ';') {
            if (codeDepth == 0)
                declare(text.substr(headStart, i - headStart));
            headStart = i + 1;
        } else if (c == '{') {
            Scope opened = scopeOf("#", ScopeKind::Code); // a block inside code
            if (codeDepth == 0) {
                const std::string head = text.substr(headStart, i - headStart);
                opened = scopeOpenedBy(head);
                if (opened.kind == ScopeKind::Code)
                    declare(head); // a function's head, or a variable with a braced or lambda initializer
            }
            // Namespaces and classes leave the count at zero, so their contents are still
            // declared; anything inside a code scope is not.
            codeDepth += opened.kind == ScopeKind::Code;
            opened.bodyStart = i + 1;
            scopes.push_back(opened);
            headStart = i + 1;
        } else if (c == '}') {
            if (!scopes.empty()) {
                const Scope closed = scopes.back();
                // Popped before the body is reported, so the body comes with the scopes around the
                // function and not with its own.
                scopes.pop_back();
                codeDepth -= closed.kind == ScopeKind::Code;
                if (!closed.function.empty() && codeDepth == 0)
                    body({closed.function, scopes, text.substr(closed.bodyStart, i - closed.bodyStart)});
            }
            // The next head starts here, so the semicolon that ends a class finds only blanks and
            // declares nothing.
            headStart = i + 1;
        } else if (c == ':' && codeDepth == 0 && i > 0 && i + 1 < text.size() && text[i + 1] != ':' &&
                   text[i - 1] != ':') {
            // An access label ends the head before it.
            std::string label = text.substr(headStart, i - headStart);
            // Other single colons, such as a base clause's or a constructor's initializer list,
            // leave a longer text here, and the head simply goes on.
            label.erase(std::remove_if(label.begin(), label.end(), isBlank), label.end());
            if (label == "public" || label == "private" || label == "protected") {
                if (!scopes.empty())
                    scopes.back().publicAccess = label == "public";
                headStart = i + 1;
            }
        }
    }
}

// What a declaration declares. A variable: its name and type ("R (*)" for a function pointer
// written out); a function: its name and the type it answers, with its parameter list.
struct Declared {
    // Empty when the text is no declaration of use here; callers test for that.
    std::string name;
    std::string type;
    bool function = false;
    // Together with a returned reference this marks an accessor to a shared object, which
    // gatherFacts looks for.
    bool noParameters = false;
    bool isStatic = false;
    bool isConst = false;
    bool array = false;
};

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The word that starts at, after blanks; at moves past it.
std::string wordAt(const std::string& text, std::size_t& at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    // At a symbol or at the end the word is empty, which is what stops the specifier loop in
    // declared.
    const std::size_t start = at;
    while (at < text.size() && isWordCharacter(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Splits "type name [n]" into the type, the name and whether an array bound follows.
bool splitName(std::string text, std::string& type, std::string& name, bool& array)
{
    text = trimmed(text);
    array = !text.empty() && text.back() == ']';
    if (array) {
        // int table[4] gives the type int and the name table. With two bounds the text left still
        // ends in a bracket, so no name is found and the split fails.
        const std::size_t bound = text.rfind('[');
        if (bound == std::string::npos)
            return false;
        text = trimmed(text.substr(0, bound));
    }
    std::size_t start = text.size();
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    if (start == text.size())
        return false;
    name = text.substr(start);
    type = trimmed(text.substr(0, start));
    return true;
}

// Takes off the initializer, then the leading specifiers, and lets the first parenthesis outside
// template arguments decide between a variable, a written-out function pointer and a function.
// Declarations opened by one of the excluded words come back with an empty name.
Declared declared(std::string text)
{
    static const std::set<std::string> notDeclarations = {"using", "typedef", "friend", "template", "return",
                                                          "enum", "namespace", "class", "struct", "union",
                                                          "public", "private", "protected"};
    static const std::set<std::string> specifiers = {"static",  "inline", "constexpr", "constinit",
                                                     "extern",  "mutable", "thread_local", "const",
                                                     "volatile", "virtual", "explicit"};
    Declared out;
    std::size_t at = 0;
    if (notDeclarations.count(wordAt(text, at)))
        return out;
    // The initializer goes first, because a call in it, as in Hook hook = find(3), would otherwise
    // make the variable look like a function.
    if (const std::size_t assign = topLevel(text, '='); assign != std::string::npos)
        text.resize(assign);
    // The specifiers in front; a const among them makes a constant, unless it is the answer's.
    at = 0;
    // The position at lags one word behind next, so on the first word that is no specifier it
    // still stands before it. From static const Hook hook the rest is Hook hook, with both flags
    // set.
    for (std::size_t next = 0;; at = next) {
        const std::string word = wordAt(text, next);
        if (!specifiers.count(word))
            break;
        out.isStatic |= word == "static";
        out.isConst |= word == "const" || word == "constexpr";
    }
    const std::string rest = text.substr(at);
    const std::size_t open = topLevel(rest, '(');
    if (open == std::string::npos) {
        // A type ending in a colon comes from a static member defined outside its class: Hook
        // Foo::hook splits into "Hook Foo::" and hook. It is dropped here, as the class declares
        // that member itself.
        if (!splitName(rest, out.type, out.name, out.array) || out.type.empty() || out.type.back() == ':')
            return {};
        return out;
    }
    // R (*name)(...): the declarator's parenthesis stands first at depth 0 of the declaration.
    std::size_t k = open + 1;
    while (k < rest.size() && rest[k] == ' ')
        ++k;
    if (k < rest.size() && rest[k] == '*') {
        const std::size_t close = rest.find(')', k);
        const std::size_t next = close == std::string::npos ? close : rest.find_first_not_of(' ', close + 1);
        std::string type, name;
        bool array = false;
        // The name must fill the inner parentheses alone: void (*onHit)(int) leaves onHit and an
        // empty type. An array of pointers, (*table[4])(int), passes too and is marked as an
        // array.
        if (next != std::string::npos && rest[next] == '(' &&
            splitName(rest.substr(k + 1, close - k - 1), type, name, array) && type.empty()) {
            out.name = name;
            out.type = "R (*)";
            out.array = array;
            out.isConst = false; // a leading const is the answer's
            return out;
        }
    }
    // A function: name(parameters) after the type it answers.
    bool array = false;
    if (!splitName(rest.substr(0, open), out.type, out.name, array))
        return {};
    out.function = true;
    const std::size_t close = rest.find(')', open);
    out.noParameters = close != std::string::npos && trimmed(rest.substr(open + 1, close - open - 1)).empty();
    return out;
}

// The type without a trailing * or &, and whether it had one of them.
std::string bareType(const std::string& type, char& mark)
{
    std::string bare = trimmed(type);
    mark = 0;
    // The innermost mark is the one kept: from Foo*& the & comes off first and the * last, so mark
    // ends as '*'.
    while (!bare.empty() && (bare.back() == '*' || bare.back() == '&')) {
        mark = bare.back();
        bare = trimmed(bare.substr(0, bare.size() - 1));
    }
    if (bare.rfind("const ", 0) == 0)
        bare = trimmed(bare.substr(6));
    if (bare.rfind("::", 0) == 0)
        bare = bare.substr(2);
    return bare;
}

// The qualified names a type written in the scopes may mean: in those scopes or any enclosing one.
std::vector<std::string> meanings(const std::string& written, const std::vector<std::string>& scopes)
{
    std::vector<std::string> out;
    // Goes from the innermost scope outward: Hook written in the scopes world and Item gives
    // world::Item::Hook, world::Hook and Hook.
    for (std::size_t depth = scopes.size() + 1; depth-- > 0;)
        out.push_back(joined({joined({scopes.begin(), scopes.begin() + static_cast<std::ptrdiff_t>(depth)}),
                              written}));
    return out;
}

std::vector<std::string> splitScopes(const std::string& qualified)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t next = qualified.find("::", start);
        // For the last part next is npos, and the oversized count is cut off at the end of the
        // string.
        parts.push_back(qualified.substr(start, next - start));
        if (next == std::string::npos)
            return parts;
        start = next + 2;
    }
}

bool contains(const std::set<std::string>& names, const std::string& name)
{
    return names.count(name) != 0;
}

bool holdsFunction(const Declared& d, const std::vector<std::string>& scopes, const SourceFacts& facts)
{
    if (d.type == "R (*)")
        return true;
    char mark = 0;
    const std::string type = bareType(d.type, mark);
    // A pointer or reference to a function object does not count as holding the function, even
    // when the type under it is a known alias.
    if (mark)
        return false;
    if (type.rfind("std::function<", 0) == 0)
        return true;
    // The alias may be declared in any scope around its use. When none of these names fits, a
    // qualified type is compared with the tail of each known one: Item::Hook matches
    // world::Item::Hook. The tail includes the two colons before it, so a longer class name that
    // merely ends in Item does not match.
    for (const std::string& meaning : meanings(type, scopes))
        if (contains(facts.hookTypes, meaning))
            return true;
    // A .cpp file may write a qualified alias without the namespaces it stands in.
    if (type.find("::") != std::string::npos)
        for (const std::string& known : facts.hookTypes)
            if (known.size() > type.size() + 2 &&
                known.compare(known.size() - type.size() - 2, type.size() + 2, "::" + type) == 0)
                return true;
    return false;
}

} // namespace parsing

using namespace parsing;

const std::vector<std::string>& gameFolders()
{
    // These are relative to the root given to gameSources; a listed folder that does not exist
    // makes the directory iterator there throw.
    static const std::vector<std::string> folders = {"core",  "shell", "world", "render", "scene", "motion",
                                                     "Gumps", "ui",    "usecode", "npc", "creatures",
                                                     "effects", "magic", "audio", "talk"};
    return folders;
}

std::vector<std::string> gameSources(const std::string& root)
{
    std::vector<std::string> sources;
    for (const std::string& folder : gameFolders())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
                sources.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    // Directory iteration has no fixed order, so sorting gives the same list for the same files.
    std::sort(sources.begin(), sources.end());
    return sources;
}

// Adds one source's share to facts, which grows from call to call. Aliases and setter stores are
// taken from any source; held classes and member types only when the caller says it is a header.
void gatherFacts(std::string_view source, bool header, SourceFacts& facts)
{
    static const std::regex alias(R"(^\s*using\s+(\w+)\s*=\s*(.*)$)");
    static const std::regex typedefPointer(R"(^\s*typedef\b[^;]*\(\s*\*\s*(\w+)\s*\)\s*\()");
    static const std::regex typedefFunction(R"(^\s*typedef\s+std::function<.*>\s*(\w+)\s*$)");
    static const std::regex pointerType(R"(\(\s*\*\s*\)\s*\()");
    // The character after = must not be another =, which keeps comparisons out. A member replaced
    // through std::exchange counts as stored too.
    static const std::regex assignment(R"((\w+)\s*=[^=]|std::exchange\(\s*(\w+))");
    walk(
        source,
        [&](const Declaration& d) {
            const std::vector<std::string> names = scopeNames(d.scopes);
            std::smatch match;
            std::size_t at = 0;
            const std::string first = wordAt(d.text, at);
            if (first == "using" && std::regex_search(d.text, match, alias)) {
                const std::string target = trimmed(match[2]);
                if (target.rfind("std::function<", 0) == 0 || std::regex_search(target, pointerType))
                    facts.hookTypes.insert(joined({joined(names), match[1]}));
                return;
            }
            if (first == "typedef" &&
                (std::regex_search(d.text, match, typedefPointer) ||
                 std::regex_search(d.text, match, typedefFunction))) {
                facts.hookTypes.insert(joined({joined(names), match[1]}));
                return;
            }
            const Declared declaration = declared(d.text);
            if (!header || declaration.name.empty() || declaration.array)
                return;
            char mark = 0;
            const std::string type = bareType(declaration.type, mark);
            // Template types are left out, so a container or smart pointer does not make the class
            // inside it held.
            if (type.empty() || type.find('<') != std::string::npos)
                return;
            // A class is held when a header shows an object of it that others can reach: through
            // an accessor without parameters that answers a reference, a variable or pointer at
            // namespace scope, or a static member kept by value. A public data member is only
            // noted with its owner, because whether the owner is held may not be known until other
            // headers are read.
            bool held = false;
            if (declaration.function)
                held = declaration.noParameters && mark == '&';
            else if (!inClass(d.scopes))
                held = mark != '&';
            else if (declaration.isStatic)
                held = mark == 0;
            else if (mark != '&' && d.scopes.back().publicAccess)
                facts.memberTypes.emplace_back(joined(names), type);
            // Which scope the type belongs to is not settled here, so each candidate name goes in;
            // one that names no class matches no owner later.
            if (held)
                for (const std::string& meaning : meanings(type, names))
                    facts.heldTypes.insert(meaning);
        },
        [&](const Body& b) {
            // ItemPagePool::setPlayingQuery splits at its last colons into the owner ItemPagePool
            // and the name setPlayingQuery, and the prefix set makes it a setter.
            const std::size_t last = b.function.rfind("::");
            const std::string name = last == std::string::npos ? b.function : b.function.substr(last + 2);
            if (name.rfind("set", 0) != 0)
                return;
            std::vector<std::string> owner = scopeNames(b.scopes);
            // With the class added, the stored name has the same form as the one parseHooks builds
            // from the class declaration, whether the setter is defined inside the class or
            // outside it.
            if (last != std::string::npos)
                owner.push_back(b.function.substr(0, last));
            // Assigned locals are recorded as well; they have no effect unless a member of the
            // same name is looked up.
            for (auto it = std::sregex_iterator(b.text.begin(), b.text.end(), assignment);
                 it != std::sregex_iterator(); ++it)
                facts.storedMembers.insert(joined({joined(owner), (*it)[1].matched ? (*it)[1] : (*it)[2]}));
        });
}

void settleFacts(SourceFacts& facts)
{
    // A class held by a public member of a held one is held too: the game object's world view, a
    // table's named rows.
    for (bool grown = true; grown;) {
        // Passes repeat until one adds nothing, because the pairs come in no useful order. If A is
        // held and the pairs are (B, C), (A, B), the first pass adds B and the second C. The
        // candidate names are finite, so classes that hold each other still end the loop.
        grown = false;
        for (const auto& [owner, type] : facts.memberTypes)
            if (contains(facts.heldTypes, owner))
                for (const std::string& meaning : meanings(type, splitScopes(owner)))
                    grown |= facts.heldTypes.insert(meaning).second;
    }
}

std::vector<std::string> parseHooks(std::string_view source, const SourceFacts& facts)
{
    struct Found {
        std::vector<std::string> scopes;
        std::string name;
        bool member; // a data member of a class, not a static one
        bool publicAccess;
    };
    // Variables and setters are both collected before any is judged, since a setter may stand
    // above or below the variable it stores.
    std::vector<Found> found;
    std::vector<Body> setters;
    walk(
        source,
        [&](const Declaration& d) {
            const std::vector<std::string> names = scopeNames(d.scopes);
            const Declared declaration = declared(d.text);
            // Constants are passed over because they cannot be given another function later;
            // functions that answer a hook type are not holders themselves.
            if (declaration.name.empty() || declaration.function || declaration.array || declaration.isConst ||
                !holdsFunction(declaration, names, facts))
                return;
            found.push_back({names, declaration.name, inClass(d.scopes) && !declaration.isStatic,
                             d.scopes.empty() || d.scopes.back().publicAccess});
        },
        [&](const Body& b) {
            const std::size_t last = b.function.rfind("::");
            if ((last == std::string::npos ? b.function : b.function.substr(last + 2)).rfind("set", 0) == 0)
                setters.push_back(b);
        });
    std::vector<std::string> hooks;
    for (const Found& f : found) {
        const std::string name = joined({joined(f.scopes), f.name});
        if (f.member) {
            // The facts decide here, not this source alone: the accessor that makes the class held
            // and the setter that stores a private member may both come from other sources.
            const std::string owner = joined(f.scopes);
            // A private member no setter stores is given at construction or chosen by the object.
            if (contains(facts.heldTypes, owner) && (f.publicAccess || contains(facts.storedMembers, name)))
                hooks.push_back(name);
            continue;
        }
        // Variables at namespace scope and static members are listed whether or not a setter is
        // found; a setter can only change the owner in their name.
        std::vector<std::string> owner = f.scopes;
        // The name can go into the pattern unescaped, as splitName builds it from word characters
        // alone.
        const std::regex stores("\\b" + f.name + R"(\s*=[^=]|std::exchange\(\s*)" + f.name + "\\b");
        for (const Body& setter : setters) {
            if (!std::regex_search(setter.text, stores))
                continue;
            // A hook kept at namespace scope behind a class's setter is named after that class.
            const std::size_t last = setter.function.rfind("::");
            // For a variable query in namespace audio, stored by Pool::setQuery in the same
            // namespace, the result is audio::Pool::query. A setter without a qualified name
            // leaves the variable's own scopes in place.
            if (last != std::string::npos) {
                owner = scopeNames(setter.scopes);
                owner.push_back(setter.function.substr(0, last));
            }
            // The first setter that stores the variable decides, so one declaration gives one
            // entry.
            break;
        }
        hooks.push_back(joined({joined(owner), f.name}));
    }
    return hooks;
}

} // namespace hookinventory
