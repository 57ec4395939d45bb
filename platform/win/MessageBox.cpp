/*
 * Shows a message box through SDL, or prints it to standard error and picks the answer itself when
 * nobody can see it. messageBox skips the desktop when the environment asks for headless, and
 * falls back to the printed line when SDL cannot show the box. The button ids given to SDL are the
 * ID* answers themselves, so a pressed button needs no translation.
 */
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include <SDL.h>

namespace win {
namespace {

bool headless()
{
    // An empty value or "0" counts as not set, and the SDL driver name then decides.
    const char* flag = std::getenv("Q7_HEADLESS");
    if (flag && *flag && std::strcmp(flag, "0") != 0)
        return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

// Without anybody to answer, OK/Cancel answers Cancel: such boxes ask for something to be done
// first (insert a disc, ...), and answering OK would only ask again.
int defaultAnswer(UINT flags)
{
    switch (flags & 0x0F) {
    case MB_YESNO: return IDYES;
    case MB_OKCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

// The answer for a box closed without a button. It differs from defaultAnswer for MB_YESNO: IDNO
// here, IDYES there.
int escapeAnswer(UINT flags)
{
    switch (flags & 0x0F) {
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

Uint32 iconFlags(UINT flags)
{
    // A box without an icon value falls to the default and looks like an error.
    switch (flags & 0xF0) {
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION;
    default: return SDL_MESSAGEBOX_ERROR;
    }
}

// Shows the box on the desktop; false when there is none.
bool showOnDesktop(const char* text, const char* caption, UINT flags, int* answer)
{
    SDL_MessageBoxButtonData buttons[2] = {};
    int count = 1;
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (flags & 0x0F) {
    case MB_YESNO:
        buttons[0] = {enter, IDYES, "Yes"};
        buttons[1] = {escape, IDNO, "No"};
        count = 2;
        break;
    case MB_OKCANCEL:
        buttons[0] = {enter, IDOK, "OK"};
        buttons[1] = {escape, IDCANCEL, "Cancel"};
        count = 2;
        break;
    default:
        // The single button takes both keys, so Enter and Escape both answer OK.
        buttons[0] = {enter | escape, IDOK, "OK"};
        break;
    }
    SDL_MessageBoxData box = {};
    box.flags = iconFlags(flags);
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons;
    // SDL leaves -1 here when the box is closed without a button; escapeAnswer then decides.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return false;
    *answer = pressed < 0 ? escapeAnswer(flags) : pressed;
    return true;
}

} // namespace

bool isHeadless()
{
    return headless();
}

int messageBox(HWND, const char* text, const char* caption, UINT flags)
{
    if (!caption)
        caption = "Error";
    if (!text)
        text = "";
    int answer = 0;
    if (!headless() && showOnDesktop(text, caption, flags, &answer))
        return answer;
    std::string line = std::string(caption) + ": " + text;
    // Each break character becomes one space, so "\r\n" leaves two.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return defaultAnswer(flags);
}

} // namespace win
