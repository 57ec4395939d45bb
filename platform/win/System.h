#pragma once
// The process facts the game's code takes from its platform: the command line in its one-string
// form, the program file, the current folder, and the calling thread's last-error code.

#include "platform/win/WinTypes.h"

#include <string>

namespace win {

// Records the arguments of main; call once, before anything reads the command line.
void setCommandLine(int argc, char** argv);

// The command line as one string: the program's full path in double quotes, then the arguments
// separated by blanks, each quoted when it holds a blank or is empty. Before setCommandLine, the
// program's path alone. Valid until the next setCommandLine.
const char* getCommandLine();

// The full path of the running program file (from /proc/self/exe; argv[0] made absolute when
// that cannot be read).
std::string getModuleFileName();

// The process's current folder, without a trailing separator (except for "/").
std::string getCurrentDirectory();

// The system's platform identifier: 2, the layer behaves as the NT line of the system (1 would be
// the older line).
DWORD getPlatformId();

// Per thread; 0 (ERROR_SUCCESS) until something sets it.
DWORD getLastError();
// The error code for a POSIX errno value (files and folders); anything unknown is access denied.
void setLastErrorFromErrno(int error);
void setLastError(DWORD code);

} // namespace win
