#pragma once

#include <cstdio>
#include <functional>

// The diagnostic sink: start-up failures, consistency warnings and traces. With no sink attached
// it records and shows nothing and does not even format; callers always go on with a fallback.
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each formatted text passed to logMessage. An empty sink detaches.
using LogSink = std::function<void(const char* text)>;
// Answers the sink attached before.
LogSink setLogSink(LogSink sink);
bool hasLogSink();
// Writes text as one line (a line end added when it has none) in a single write to the stream, so
// that lines logged from several threads at once never run into each other.
void writeLogLine(std::FILE* stream, const char* text);

// Writes "Type %d" into buffer, which holds at least TypeNameSize characters.
constexpr int TypeNameSize = 17;
void formatTypeName(int type, char* buffer);

// What the crash box learns from the game, which the core library cannot see. The game shell
// installs these; either may be null.
struct CrashReportHooks {
    // Gives the screen back to the desktop: takes the world view out of the fast area and deletes it.
    void (*releaseWorldView)() = nullptr;
    // Answers false when there is no game object. Otherwise answers true with the avatar's world
    // position in pos and its map number in map (-1 when the avatar has no NPC record).
    bool (*avatarLocation)(int* map, float pos[3]) = nullptr;
};
void setCrashReportHooks(const CrashReportHooks& hooks);
const CrashReportHooks& crashReportHooks();

// Shows the crash report: "Game Crash at Map:%d Coord:%d,%d,%d", or "Tavorin has crashed." when
// no map is known, under the caption "Tavorin v" and the version text; waits until it is closed.
void crashBox();
// Takes down where the avatar is now (through the hooks), for a crash report written from a
// signal handler, which may not ask the game. Called once a frame.
void noteCrashLocation();
// The crash report of a fatal signal: the caption and the crash box's text for the location last
// noted, one line on standard error, written with async-signal-safe calls only.
void reportCrashFromSignal(int signal);

// The caption and text of the last crash box, each in a fixed 256-character buffer.
const char* crashBoxCaption();
const char* crashBoxText();
