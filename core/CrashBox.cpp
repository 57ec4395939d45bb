/*
 * Passes formatted log text to one replaceable sink and reports crashes by two routes. crashBox
 * asks the installed hooks for the avatar's location when it runs and formats into static buffers
 * that stay readable afterwards. The signal route cannot ask, so it reads the location that
 * noteCrashLocation last stored in atomics and builds its line on the stack with the append
 * helpers. On both routes a map of -1 means that no location is known.
 */
#include "core/CrashBox.h"

#include "core/Version.h"
#include "platform/win/FatalSignals.h"
#include "platform/win/MessageBox.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace {

LogSink logSink;
CrashReportHooks crashHooks;

constexpr int CrashTextSize = 256;
char crashCaption[CrashTextSize];
char crashText[CrashTextSize];

// Truncates toward zero; a value outside the int range (or NaN) is pinned rather than undefined.
int truncateCoordinate(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float the literal rounds up to 2147483648, so the test catches 2^31 and above. The next
    // float below, 2147483520, still converts normally.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// The location last noted for a signal's report. Lock-free atomics: a handler may read them.
std::atomic<int> notedMap{-1};
std::atomic<int> notedCoordinates[3];
static_assert(std::atomic<int>::is_always_lock_free);

// Appends text to buffer[at..size-1), keeping the terminator; answers the new end.
std::size_t appendText(char* buffer, std::size_t size, std::size_t at, const char* text)
{
    // The bound keeps one byte for the terminator, so text that does not fit is cut. It needs at <
    // size on entry, which the returned end again satisfies.
    while (*text && at + 1 < size)
        buffer[at++] = *text++;
    buffer[at] = '\0';
    return at;
}

std::size_t appendNumber(char* buffer, std::size_t size, std::size_t at, int value)
{
    char digits[12];
    int count = 0;
    // Works on the negative side, which holds every int.
    int rest = value < 0 ? value : -value;
    // The remainder is zero or negative, so subtracting it from '0' gives the digit: -273 yields
    // 3, 7, 2, which the last loop copies out in reverse. Zero still yields one digit.
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0 && at + 1 < size)
        buffer[at++] = '-';
    while (count > 0 && at + 1 < size)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
    return at;
}

} // namespace

void logMessage(const char* format, ...)
{
    if (!logSink || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the formatting
    // pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // The extra character takes the terminator vsnprintf writes; the second resize drops it
        // again.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    logSink(text.c_str());
}

LogSink setLogSink(LogSink sink)
{
    return std::exchange(logSink, std::move(sink));
}

bool hasLogSink() { return logSink != nullptr; }

void writeLogLine(std::FILE* stream, const char* text)
{
    if (!stream || !text)
        return;
    std::string line(text);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

void formatTypeName(int type, char* buffer)
{
    // The longest result, "Type -2147483648", has 16 characters and fills TypeNameSize exactly
    // with its terminator.
    if (buffer)
        std::snprintf(buffer, TypeNameSize, "Type %d", type);
}

void setCrashReportHooks(const CrashReportHooks& hooks)
{
    crashHooks = hooks;
}

const CrashReportHooks& crashReportHooks()
{
    return crashHooks;
}

void crashBox()
{
    // Runs before avatarLocation, so that hook must not depend on the world view.
    if (crashHooks.releaseWorldView)
        crashHooks.releaseWorldView();

    int map = -1;
    float pos[3] = {0.0f, 0.0f, 0.0f};
    // A hook that answers false may already have written to map or pos, so both are reset.
    if (crashHooks.avatarLocation && !crashHooks.avatarLocation(&map, pos)) {
        map = -1;
        pos[0] = pos[1] = pos[2] = 0.0f;
    }

    if (map == -1) {
        std::snprintf(crashText, sizeof crashText, "Tavorin has crashed.");
    } else {
        std::snprintf(crashText, sizeof crashText, "Game Crash at Map:%d Coord:%d,%d,%d", map,
                      truncateCoordinate(pos[0]), truncateCoordinate(pos[1]), truncateCoordinate(pos[2]));
    }
    std::snprintf(crashCaption, sizeof crashCaption, "Tavorin v%s", getVersionString());

    win::messageBox(nullptr, crashText, crashCaption, win::MB_OK | win::MB_ICONSTOP);
}

void noteCrashLocation()
{
    int map = -1;
    float pos[3] = {0.0f, 0.0f, 0.0f};
    if (!crashHooks.avatarLocation || !crashHooks.avatarLocation(&map, pos))
        map = -1;
    // The coordinates go in before the map. The release store pairs with the acquire load in
    // reportCrashFromSignal, so a handler that sees this map sees coordinates at least as new.
    for (int i = 0; i < 3; ++i)
        notedCoordinates[i].store(map == -1 ? 0 : truncateCoordinate(pos[i]), std::memory_order_relaxed);
    notedMap.store(map, std::memory_order_release);
}

void reportCrashFromSignal(int)
{
    // No snprintf, no allocation, no message box: only what a signal handler may call.
    char line[2 * CrashTextSize + 4];
    std::size_t at = appendText(line, sizeof line, 0, "Tavorin v");
    at = appendText(line, sizeof line, at, getVersionString());
    at = appendText(line, sizeof line, at, ": ");
    const int map = notedMap.load(std::memory_order_acquire);
    if (map == -1) {
        at = appendText(line, sizeof line, at, "Tavorin has crashed.");
    } else {
        at = appendText(line, sizeof line, at, "Game Crash at Map:");
        at = appendNumber(line, sizeof line, at, map);
        at = appendText(line, sizeof line, at, " Coord:");
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                at = appendText(line, sizeof line, at, ",");
            at = appendNumber(line, sizeof line, at, notedCoordinates[i].load(std::memory_order_relaxed));
        }
    }
    appendText(line, sizeof line, at, "\n");
    win::writeStandardErrorSignalSafe(line);
}

const char* crashBoxCaption()
{
    // Empty until crashBox first runs; each later run overwrites the same buffer.
    return crashCaption;
}

const char* crashBoxText()
{
    return crashText;
}
