#pragma once
// Event objects and waits. A named event also holds its name for this user across processes
// (through an InstanceLock), which is what a second running copy of the game detects.

#include "platform/win/WinTypes.h"

namespace win {

// An event, unsignalled or signalled as initialState says. An auto-reset event (manualReset
// FALSE) releases one wait and turns unsignalled again; a manual-reset one stays signalled until
// resetEvent. With a name, the last error is ERROR_ALREADY_EXISTS when the name was already held
// (by another process, or by an open event of this process, whose state the new handle then
// shares), else ERROR_SUCCESS; the handle is returned either way. Null, with ERROR_ACCESS_DENIED,
// when a name cannot be guarded against other processes (its lock folder cannot be used).
HANDLE createEvent(BOOL manualReset, BOOL initialState, const char* name);

BOOL setEvent(HANDLE event);
BOOL resetEvent(HANDLE event);

// WAIT_OBJECT_0 when the event is (or becomes) signalled within the milliseconds (INFINITE waits
// for ever), WAIT_TIMEOUT when not, WAIT_FAILED for a handle that is not an open event.
DWORD waitForSingleObject(HANDLE event, DWORD milliseconds);

// Closes the handle; the event and its name go when its last handle is closed. FALSE, with
// ERROR_INVALID_HANDLE, for a handle that is not open.
BOOL closeHandle(HANDLE handle);

} // namespace win
