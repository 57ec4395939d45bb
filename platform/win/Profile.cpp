/*
 * Reads and edits ini text held in memory, with file-based calls layered on top. LineReader cuts
 * the text into classified lines, and the find and set functions walk them while tracking whether
 * they are inside the wanted section. The file calls load the text, pass it to those functions and
 * then copy the result out or write it back. Lines and found values are views or offsets into the
 * caller's text, so that text must stay alive and unchanged while they are in use.
 */
#include "platform/win/Profile.h"

#include "platform/win/FileIo.h"

#include "platform/win/FileSystem.h"
#include "platform/win/System.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the storage of s, and text made up of blanks alone comes back empty.
// CR and LF do not count as blanks.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class LineKind { Blank, Section, Comment, Key, Other };

// One line of the text. content excludes the line ending; next is the offset of the following line.
struct Line {
    // Offsets count from the start of the whole text, not of the line. The line ending occupies
    // end to next, so the two are equal on an unterminated last line.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key name, trimmed
    std::size_t equals = 0; // offset of the '=' of a key line
};

// Forward-only cursor over text it does not own. Each call to next fills the caller's Line and
// moves past the line ending.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(Line& line)
    {
        // A text that ends in a line ending yields no extra empty line after it, and an empty text
        // yields no lines.
        if (pos_ >= text_.size())
            return false;
        // Clears the name and equals left from the previous line, since classify sets them just
        // for the kinds that have them.
        line = Line{};
        line.begin = pos_;
        // CR, LF and CR LF each end a line.
        const std::size_t ending = text_.find_first_of("\r\n", pos_);
        line.end = ending == std::string_view::npos ? text_.size() : ending;
        line.next = line.end;
        // For "a\r\nb" the end is 1 and next is 3. A lone CR as the last character compares
        // unequal to the pair and counts as one.
        if (line.next < text_.size())
            line.next += text_.compare(line.next, 2, "\r\n") == 0 ? 2 : 1;
        pos_ = line.next;
        classify(line);
        return true;
    }

private:
    // The order of the tests decides mixed cases: "[a=b]" is a section and ";a=b" a comment, while
    // "[a=b" has no ']' and so becomes a key named "[a".
    void classify(Line& line) const
    {
        const std::string_view content = text_.substr(line.begin, line.end - line.begin);
        const std::string_view trimmed = trim(content);
        if (trimmed.empty()) {
            line.kind = LineKind::Blank;
        } else if (const std::size_t close = trimmed.rfind(']'); trimmed.front() == '[' && close != std::string_view::npos) {
            line.kind = LineKind::Section;
            // Searching for the last ']' makes the name of "[a]b]" come out as "a]b"; anything
            // after that bracket is ignored.
            line.name = trim(trimmed.substr(1, close - 1));
        } else if (trimmed.front() == ';') {
            line.kind = LineKind::Comment;
        } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
            line.kind = LineKind::Key;
            line.name = trim(content.substr(0, eq));
            // eq is relative to the line, so begin is added to make it an offset into the whole
            // text.
            line.equals = line.begin + eq;
        } else {
            line.kind = LineKind::Other;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The line ending the text uses first; CR LF for a text of one line.
std::string_view lineEndingOf(std::string_view text)
{
    const std::size_t ending = text.find_first_of("\r\n");
    if (ending == std::string_view::npos)
        return "\r\n";
    if (text[ending] == '\n')
        return "\n";
    return text.compare(ending, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

// What completes an unterminated last line of text.
std::string_view terminatorFor(std::string_view text, std::string_view eol)
{
    // An empty text has no line to complete, so a newly created file does not start with a blank
    // line.
    if (text.empty() || text.back() == '\n' || text.back() == '\r')
        return {};
    return eol;
}

// The whole file, or nullopt when it is missing or not a readable regular file.
std::optional<std::string> readFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the type check below then
    // rejects it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // A directory can be opened read-only as well, so a successful open does not yet mean a
    // regular file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A read interrupted by a signal before it got any data is simply repeated.
            if (errno == EINTR)
                continue;
            close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

bool breaksLines(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

// The first matching key in the section wins. The returned view points into text, not into a copy.
std::optional<std::string_view> findProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return std::nullopt; // only the first section of the name counts
            inSection = equalNoCase(line.name, section);
        } else if (inSection && line.kind == LineKind::Key && equalNoCase(line.name, key)) {
            std::string_view value = trim(text.substr(line.equals + 1, line.end - line.equals - 1));
            // Trimming comes first, so blanks inside the quotes survive: ' "a b " ' gives 'a b '.
            // The size test keeps a lone quote character from being taken as both ends, and
            // unmatched quotes stay in the value.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

// Returns copies, so the result may outlive text. A missing section and one without content both
// give an empty vector.
std::vector<std::string> findProfileSection(std::string_view text, std::string_view section)
{
    std::vector<std::string> lines;
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = equalNoCase(line.name, section);
        } else if (inSection && line.kind != LineKind::Blank) {
            // Unlike findProfileValue, this keeps quotes, because the line is handed over whole.
            lines.emplace_back(trim(text.substr(line.begin, line.end - line.begin)));
        }
    }
    return lines;
}

// Makes one pass that either rewrites the key's line and returns at once, or remembers where a new
// line belongs. The edit is spliced between untouched pieces of text, which is how the other lines
// keep their bytes.
std::string setProfileValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view eol = lineEndingOf(text);
    LineReader reader(text);
    Line line;
    bool inSection = false;
    bool found = false;
    Line lastNonBlank;
    while (reader.next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = equalNoCase(line.name, section);
            found = found || inSection;
        } else if (inSection && line.kind == LineKind::Key && equalNoCase(line.name, key)) {
            // Everything from the first non-blank after '=' to the line's end is replaced,
            // including old quotes and trailing blanks: "a = 1 " set to 2 becomes "a = 2". The
            // line ending is part of the tail that follows.
            std::size_t valueStart = line.equals + 1;
            while (valueStart < line.end && isBlank(text[valueStart]))
                ++valueStart;
            std::string out(text.substr(0, valueStart));
            out += value;
            out += text.substr(line.end);
            return out;
        }
        // The section's own header passes through here too, so whenever found is true lastNonBlank
        // holds a real line, even for a section with no keys.
        if (inSection && line.kind != LineKind::Blank)
            lastNonBlank = line;
    }

    std::string out;
    if (found) {
        // Inserting before the trailing blank lines keeps the gap to the next section: adding b=2
        // to "[s]\na=1\n\n[t]\n" gives "[s]\na=1\nb=2\n\n[t]\n".
        const std::string_view head = text.substr(0, lastNonBlank.next);
        out = head;
        // Matters when the section's last line is also the unterminated end of the text; without
        // it the new key would be glued onto that line.
        out += terminatorFor(head, eol);
        out.append(key).append("=").append(value).append(eol);
        out += text.substr(lastNonBlank.next);
        return out;
    }
    out = text;
    out += terminatorFor(text, eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
}

UINT parseProfileInt(std::string_view value)
{
    value = trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    UINT result = 0;
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        // Each digit shifts the sum by one hex place: "0x1F" gives 1, then 1 * 16 + 15 = 31. "0x"
        // with nothing valid after it gives 0.
        for (char c : value.substr(2)) {
            UINT digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<UINT>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<UINT>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<UINT>(c - 'A' + 10);
            else
                break;
            result = result * 16u + digit;
        }
    } else {
        for (char c : value) {
            if (c < '0' || c > '9')
                break;
            result = result * 10u + static_cast<UINT>(c - '0');
        }
    }
    // Negation is unsigned and wraps, so "-1" gives 4294967295, which a caller converting to int
    // sees as -1.
    return negative ? 0u - result : result;
}

UINT getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path)
{
    const UINT fallback = static_cast<UINT>(defaultValue);
    if (!section || !key || !path)
        return fallback;
    const std::optional<std::string> text = readFile(resolvePath(path));
    if (!text)
        return fallback;
    const std::optional<std::string_view> value = findProfileValue(*text, section, key);
    // A value of just a pair of quotes is empty by now and also gives the default, whereas text
    // without digits, such as "abc", gives 0.
    if (!value || value->empty())
        return fallback;
    return parseProfileInt(*value);
}

DWORD getPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, DWORD outSize,
                              const char* path)
{
    if (!out || outSize == 0)
        return 0;
    std::optional<std::string> text;
    if (section && key && path)
        text = readFile(resolvePath(path));
    std::optional<std::string_view> value;
    // value is a view into *text, so text is declared in the outer scope to last until the copy
    // below.
    if (text)
        value = findProfileValue(*text, section, key);
    // The default stands in when the key is not found; a key that is present with an empty value
    // copies no characters.
    const std::string_view source = value ? *value : std::string_view(defaultValue ? defaultValue : "");
    // outSize includes the terminator: with outSize 4, "hello" is cut to "hel" and 3 is returned.
    const std::size_t count = std::min<std::size_t>(source.size(), outSize - 1);
    std::memcpy(out, source.data(), count);
    out[count] = '\0';
    return static_cast<DWORD>(count);
}

DWORD getPrivateProfileSection(const char* section, char* out, DWORD outSize, const char* path)
{
    // Even an empty list takes two zeros, so a smaller buffer is left untouched.
    if (!out || outSize < 2)
        return 0;
    std::size_t used = 0;
    std::optional<std::string> text;
    if (section && path)
        text = readFile(resolvePath(path));
    if (text) {
        for (const std::string& line : findProfileSection(*text, section)) {
            // One place is reserved for the final zero. With outSize 10, "a=1" and "b=2" use 8
            // characters and a third such line stops the loop; later lines are dropped too, even
            // shorter ones.
            if (used + line.size() + 1 > outSize - 1)
                break;
            std::memcpy(out + used, line.data(), line.size());
            used += line.size();
            out[used++] = '\0';
        }
    }
    out[used] = '\0';
    // With no lines there is no line terminator before the final zero, so a second one is added
    // for readers that scan for a double zero.
    if (used == 0 && outSize > 1)
        out[1] = '\0';
    return static_cast<DWORD>(used);
}

BOOL writePrivateProfileString(const char* section, const char* key, const char* value, const char* path)
{
    // Checked before the file is touched, since such names would be read back as different lines.
    // A null value is refused as well and does not delete the key.
    if (!section || !key || !value || !path || !*key || !*path || breaksLines(section) || breaksLines(key)
        || breaksLines(value) || std::strchr(section, ']') || std::strchr(key, '=')) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string target = resolvePath(path);
    // Through a symbolic link, the file it names is replaced and the link stays.
    if (char* real = realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }

    std::string text;
    // Stays -1 while the file does not exist; otherwise it holds the permission bits handed to
    // replaceFileContents.
    int mode = -1;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        // A file without write permission counts as read-only even for a user who could override it.
        if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        std::optional<std::string> current = readFile(target);
        if (!current) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        text = std::move(*current);
        mode = static_cast<int>(st.st_mode & 07777);
    } else if (errno != ENOENT) {
        setLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }

    const std::string updated = setProfileValue(text, section, key, value);
    // Skips the rewrite when nothing changes. It comes after the permission checks, so storing an
    // identical value in a read-only file still fails.
    if (mode >= 0 && updated == text)
        return TRUE;
    if (const int error = replaceFileContents(target, updated, mode); error != 0) {
        setLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
