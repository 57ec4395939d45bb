/*
 * Keeps a last error code per thread and answers questions about the process: its command line,
 * program path and working directory. setCommandLine stores argv[0] and builds one quoted string
 * from the arguments; if it has not run, getCommandLine falls back to the program path alone.
 */
#include "platform/win/System.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace win {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// Written once by setCommandLine from main, before other threads exist; read afterwards.
std::string argv0;
std::string commandLine;

// The program path in double quotes, as the command line starts.
std::string quotedProgramPath()
{
    std::string quoted(1, '"');
    quoted += getModuleFileName();
    quoted += '"';
    return quoted;
}

// Arguments without blanks or quotes pass unchanged, while an empty one becomes a pair of quotes
// so that it is not lost.
std::string quoteArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    // Quoted as the C runtime parses it: backslashes are literal unless they precede a quote.
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // Doubles the pending backslashes and adds one to escape the quote: one backslash
            // before a quote becomes three.
            out.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
        }
        if (c != '\\')
            out += c;
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

} // namespace

void setCommandLine(int argc, char** argv)
{
    // Must be set before the path is built, because getModuleFileName may fall back to it.
    argv0 = (argc > 0 && argv && argv[0]) ? argv[0] : "";
    commandLine = quotedProgramPath();
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) {
            commandLine += ' ';
            commandLine += quoteArgument(argv[i]);
        }
    }
}

const char* getCommandLine()
{
    if (commandLine.empty())
        commandLine = quotedProgramPath();
    return commandLine.c_str();
}

std::string getModuleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminator and cuts silently, so a completely filled buffer is treated as a
    // failure.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    // A bare name came from a search path, not the current folder, so it is returned as it is.
    if (argv0.empty() || argv0.front() == '/' || argv0.find('/') == std::string::npos)
        return argv0;
    std::string folder = getCurrentDirectory();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + argv0;
}

std::string getCurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        // Going through c_str drops the unused zeros at the buffer's end.
        if (getcwd(buffer.data(), buffer.size()))
            return buffer.c_str();
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

DWORD getLastError() { return lastError; }

void setLastError(DWORD code) { lastError = code; }

} // namespace win

namespace win {

void setLastErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: setLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: setLastError(ERROR_PATH_NOT_FOUND); break;
    case EEXIST: setLastError(ERROR_ALREADY_EXISTS); break;
    case EBADF: setLastError(ERROR_INVALID_HANDLE); break;
    case EINVAL: setLastError(ERROR_INVALID_PARAMETER); break;
    default: setLastError(ERROR_ACCESS_DENIED); break;
    }
}

DWORD getPlatformId() { return 2; }

} // namespace win
