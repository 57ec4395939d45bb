#pragma once
// The program's entry, the game main with its two start-up stages, the main loop and shut-down.

#include <cstdint>

#include "platform/win/WinTypes.h"

// The entry point: refuses a second running copy, reads the settings, prepares the process table,
// and runs the game main when the program's file name holds "Q7". Answers the exit code.
int winMain(win::HINSTANCE instance, win::HINSTANCE previous, const char* commandLine, int showCommand);

// Start-up, the main loop until the quit message, shut-down. Answers the exit code.
int gameMain(win::HINSTANCE instance, win::HINSTANCE previous, const char* commandLine, int showCommand);

// Paced frames for a run without a script, for tools whose files must come out the same on every
// machine and load: every frame of the next gameMain counts as frameMs (1 to 1000) of every clock
// in the game, the platform's tick count included, however long it took. 0 turns it off.
void setPacedFrames(std::uint32_t frameMs);

// Start-up stage one (managers) and stage two (game object, window, sound); true on success.
bool initRuntime();
bool initGame();
// Shuts the sound manager down and starts it again on the game window with the sound settings.
void restartSoundManager();

// Tears down what start-up made, in the shut-down order: the game object, the set-up object with
// its managers, the framework, loader B then loader A, the single-instance event.
void shutdownRuntime();

// Takes the named event "ORVALIS_RUNNING": Alone when this copy now holds it, AnotherCopy when
// another copy does, Unguarded when the event cannot be had (the lock folder cannot be used).
enum class InstanceCheck { Alone, AnotherCopy, Unguarded };
InstanceCheck checkSingleInstance();

// The opening movie's finish callback: resumes every sound.
void onOpeningMovieEnd(int played);

// The entry's name test: the file-name part of the program path in the command line, upper-cased,
// contains "Q7".
bool programNameStartsGame(const char* commandLine);

// Runs body under the TrapErrors guard: an error that leaves it shows the crash box, then the
// program exits with -1, or the error goes on when ShowErrors is set. A fatal signal (segmentation
// fault, bus error, abort, floating-point fault) ends the same way, its report on standard error.
int runTrapped(int (*body)(void* context), void* context, bool trapErrors, bool showErrors);

// The exit code after the crash report.
constexpr int crashExitCode = -1;

// The exit code of a start-up that failed.
constexpr int startupFailedExitCode = -1;
