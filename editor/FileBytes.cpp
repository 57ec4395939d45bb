/*
 * Reads whole files, replaces files and cuts bytes into lines. Both splitters return views into
 * the caller's bytes, which must outlive the lines. An empty file reads as an empty string, a
 * failure as no value.
 */
#include "editor/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadFileBytes(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Directories and devices are refused, even if they open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes)
{
    // The temporary file lies beside the target, because rename works only within one file system;
    // readers see the old file or the complete new one.
    std::string temp = path + ".tmpXXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // Keep the permissions of the file being replaced.
    struct stat st {};
    // mkstemp creates the file for its owner alone, so the mode must be set; a new file gets 0644.
    if (ok && ::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else if (ok)
        ::fchmod(fd, 0644);
    // The data must reach the disk before the rename puts it in place of the old file.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// A final line feed adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> SplitSettingsLines(std::string_view bytes)
{
    // Longer lines are cut into pieces: 300 characters give 255 and 45. Exactly 255 before a line
    // feed give an extra empty line.
    constexpr size_t piece = 255;
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        std::string_view line = bytes.substr(start, piece);
        if (size_t feed = line.find('\n'); feed != std::string_view::npos)
            line = line.substr(0, feed + 1);
        // Advances by the untrimmed piece, so text after a lone carriage return is skipped up to
        // the piece's end.
        start += line.size();
        if (size_t end = line.find_first_of("\r\n"); end != std::string_view::npos)
            line = line.substr(0, end);
        lines.push_back(line);
    }
    return lines;
}
