/*
 * Runs the common open and save dialogs through one shared routine, which fills the request
 * record, has a hook centre the dialog and, after a successful choice, stores the chosen folder
 * under the caller's slot for the next dialog. The two public entry points differ only in the save
 * flag they pass. takeLastSelectedFile works apart from them, consuming a zero-separated list from
 * its end, one name per call.
 */
#include "core/window/FileDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/CrashBox.h"
#include "core/window/Framework.h"
#include "core/window/KRVWindow.h"
#include "platform/win/FileDialogs.h"
#include "platform/win/System.h"

FileDialogFolders fileDialogFolders;

namespace {

// Carries state between runFileDialog and the hook; it must be false when a dialog opens, or that
// dialog is not centred.
bool hookSawFirstMessage = false;

// Centres the dialog over the main window at the first message it sees.
std::uintptr_t centringHook(win::HWND dialog, win::UINT, win::WPARAM, win::LPARAM)
{
    if (!hookSawFirstMessage) {
        hookSawFirstMessage = true;
        KRVWindow::centreWindowOver(dialog, mainWindow);
    }
    return 0;
}

// Copies at most size - 1 bytes and then a terminator: a size of 4 turns "abcdef" into "abc". The
// caller gives the length because the wanted part may end before the source string does.
void copyBounded(char* to, int size, const char* from, std::size_t length)
{
    if (!to || size <= 0)
        return;
    const std::size_t n = std::min(length, static_cast<std::size_t>(size) - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

int runFileDialog(bool save, win::HWND owner, char* fileBuffer, int fileBufferSize, const char* title,
                  const char* defaultExtension, const char* filter, int flags, int slot)
{
    if (!fileBuffer || fileBufferSize <= 0)
        return 0;
    if (slot < 0 || slot >= FileDialogSlots)
        slot = 0;
    win::OPENFILENAMEA record;
    record.hwndOwner = owner;
    record.hInstance = frameworkInstance;
    record.lpstrFilter = filter ? filter : "All Files (*.*)\0*.*\0";
    record.lpstrFile = fileBuffer;
    record.nMaxFile = static_cast<win::DWORD>(fileBufferSize);
    record.lpstrTitle = title;
    record.lpstrDefExt = defaultExtension;
    record.Flags = (flags < 0 ? win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY : static_cast<win::DWORD>(flags)) |
                   win::OFN_ENABLEHOOK;
    // This flag is tested again after the dialog closes, where its absence means that a multiple
    // selection arrives separated by spaces.
    if (win::getPlatformId() == 1)
        record.Flags |= win::OFN_EXPLORER;
    record.lpfnHook = centringHook;
    char* const remembered = fileDialogFolders.folders[slot];
    if (remembered[0])
        record.lpstrInitialDir = remembered;
    hookSawFirstMessage = false;
    const win::BOOL chosen = save ? win::getSaveFileName(&record) : win::getOpenFileName(&record);
    if (!chosen) {
        // Cancelling leaves no extended error, so only real failures are logged.
        if (!save && win::commDlgExtendedError() != 0)
            logMessage("GetOpenFileName - ERROR %d", static_cast<int>(win::commDlgExtendedError()));
        return 0;
    }
    const std::string path(fileBuffer, strnlen(fileBuffer, static_cast<std::size_t>(fileBufferSize)));
    const std::size_t folderEnd = path.find_last_of("/\\");
    // "C:/maps/a.map" has its last separator at index 7, so "C:/maps" is stored. A result without
    // a separator stores an empty string, and the slot's next dialog gets no initial folder.
    copyBounded(remembered, FileDialogFolderSize, path.data(), folderEnd == std::string::npos ? 0 : folderEnd);
    // The old-style multiple selection separates names by spaces; a single name keeps its spaces.
    if (!save && !(record.Flags & win::OFN_EXPLORER) && (record.Flags & win::OFN_ALLOWMULTISELECT))
        std::replace(fileBuffer, fileBuffer + path.size(), ' ', '\0');
    return 1;
}

} // namespace

void clearFileDialogFolders() { fileDialogFolders = FileDialogFolders{}; }

int openFileDialog(win::HWND owner, char* fileBuffer, int fileBufferSize, const char* title,
                   const char* defaultExtension, const char* filter, int flags, int slot)
{
    return runFileDialog(false, owner, fileBuffer, fileBufferSize, title, defaultExtension, filter, flags, slot);
}

int saveFileDialog(win::HWND owner, char* fileBuffer, int fileBufferSize, const char* title,
                   const char* defaultExtension, const char* filter, int flags, int slot)
{
    return runFileDialog(true, owner, fileBuffer, fileBufferSize, title, defaultExtension, filter, flags, slot);
}

// With the folder "D:\maps" and the names "a" and "b", the first call gives "D:\maps\b" and the
// second "D:\maps\a"; the third finds no name, copies the folder alone and answers 0.
int takeLastSelectedFile(char* list, char* path, int pathSize)
{
    if (!list || !path || pathSize <= 0)
        return 0;
    const std::size_t folderLength = std::strlen(list);
    char* name = list + folderLength + 1;
    if (!*name) {
        copyBounded(path, pathSize, list, folderLength);
        return 0;
    }
    char* last = name;
    for (char* next = name; *next; next += std::strlen(next) + 1)
        last = next;
    const std::string joined = std::string(list, folderLength) + "\\" + last;
    copyBounded(path, pathSize, joined.data(), joined.size());
    *last = 0;   // the list now ends before the last name
    return 1;
}
