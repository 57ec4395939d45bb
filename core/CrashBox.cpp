#include "core/CrashBox.h"

#include "core/Version.h"
#include "platform/win/MessageBox.h"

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
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

void logMessage(const char* format, ...)
{
    if (!logSink || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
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

void formatTypeName(int type, char* buffer)
{
    if (buffer)
        std::snprintf(buffer, TypeNameSize, "Type %d", type);
}

void setCrashReportHooks(const CrashReportHooks& hooks)
{
    crashHooks = hooks;
}

void crashBox()
{
    if (crashHooks.releaseWorldView)
        crashHooks.releaseWorldView();

    int map = -1;
    float pos[3] = {0.0f, 0.0f, 0.0f};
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

const char* crashBoxCaption()
{
    return crashCaption;
}

const char* crashBoxText()
{
    return crashText;
}
