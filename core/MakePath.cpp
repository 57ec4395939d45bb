/*
 * Joins path pieces in static buffers handed out in turn, so callers own nothing and must copy a
 * path they want to keep. Both public functions step to their next buffer and pass it to joinPath,
 * which adds piece after piece through a BoundedAppender and checks for overflow once at the end.
 */
#include "core/MakePath.h"

#include "core/CrashBox.h"

#include <cstring>
#include <string_view>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Appends into a buffer of capacity + 1 bytes; once something does not fit, nothing more is kept.
class BoundedAppender {
public:
    BoundedAppender(char* buffer, std::size_t capacity) : out(buffer), capacity(capacity) { out[0] = '\0'; }

    void append(std::string_view text)
    {
        // length stays at most capacity, so the subtraction cannot wrap. The flag sticks, or a
        // short extension could still land behind a name that did not fit.
        if (overflowed || text.size() > capacity - length) {
            overflowed = true;
            return;
        }
        std::memcpy(out + length, text.data(), text.size());
        length += text.size();
        out[length] = '\0';
    }
    bool empty() const { return length == 0; }
    bool endsWithSeparator() const { return length > 0 && isSeparator(out[length - 1]); }
    bool overflow() const { return overflowed; }

private:
    char* out;
    std::size_t capacity;
    std::size_t length = 0;
    bool overflowed = false;
};

const char* joinPath(char* buffer, std::size_t capacity, const char* base, const char* folder, const char* name,
                     const char* extension)
{
    BoundedAppender path(buffer, capacity);
    const std::string_view baseText = base ? base : "";
    path.append(baseText);
    if (folder && *folder) {
        std::string_view folderText = folder;
        if (!path.empty() && path.endsWithSeparator() && isSeparator(folderText.front()))
            folderText.remove_prefix(1);
        else if (!path.endsWithSeparator() && baseText.size() > 2 && !isSeparator(folderText.front()))
            path.append("\\");
        path.append(folderText);
        if (!path.endsWithSeparator())
            path.append("\\");
    }
    if (name && *name) {
        std::string_view nameText = name;
        if (isSeparator(nameText.front()))
            nameText.remove_prefix(1);
        path.append(nameText);
    }
    if (extension && *extension) {
        if (extension[0] != '.')
            path.append(".");
        path.append(extension);
    }
    if (path.overflow()) {
        // Emptied so that a path lacking some of its pieces cannot pass for a complete one.
        buffer[0] = '\0';
        logMessage("Path longer than %zu characters: %s%s%s%s", capacity, baseText.data(), folder ? folder : "",
                   name ? name : "", extension ? extension : "");
    }
    return buffer;
}

} // namespace

const char* makePath(const char* base, const char* folder, const char* name, const char* extension)
{
    static char buffers[10][MaxPathChars + 1];
    static int index = 0;
    // The index moves before use, so the buffer returned last is left alone and may serve as a
    // piece of the next path.
    index = (index + 1) % 10;
    return joinPath(buffers[index], MaxPathChars, base, folder, name, extension);
}

const char* makeLongPath(const char* base, const char* folder, const char* name, const char* extension)
{
    static char buffers[5][MaxLongPathChars + 1];
    static int index = 0;
    index = (index + 1) % 5;
    return joinPath(buffers[index], MaxLongPathChars, base, folder, name, extension);
}
