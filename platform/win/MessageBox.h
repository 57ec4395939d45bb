#pragma once
// Message boxes. Headless (Q7_HEADLESS set to a non-empty value other than "0", SDL_VIDEODRIVER
// "offscreen" or "dummy", or no display) the box is written as "caption: text" on one line to
// standard error and the default answer comes back at once. Any thread.

#include "platform/win/WinTypes.h"

namespace win {

// flags: MB_OK, MB_OKCANCEL or MB_YESNO with an MB_ICON* value. A null caption reads "Error".
// Answers IDOK, IDCANCEL, IDYES or IDNO; headless: IDYES for MB_YESNO, IDCANCEL for MB_OKCANCEL
// (nobody can do what such a box asks for), else IDOK.
int messageBox(HWND owner, const char* text, const char* caption, UINT flags);

// True when boxes go to standard error instead of the desktop (see above; a missing display is only
// found out when a box is shown).
bool isHeadless();

} // namespace win
