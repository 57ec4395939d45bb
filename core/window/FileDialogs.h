#pragma once
// The framework's file dialogs: the common open and save dialogs, centred over the main window and
// starting in the folder last chosen in the same slot. Main thread only.

#include <cstdint>

#include "platform/win/WinTypes.h"

constexpr int FileDialogSlots = 8;
constexpr int FileDialogFolderSize = 256;

// The remembered folder of each slot (empty: none) and two values no one reads.
struct FileDialogFolders {
    char folders[FileDialogSlots][FileDialogFolderSize] = {};
    std::int32_t values[2] = {};
};
extern FileDialogFolders fileDialogFolders;
void clearFileDialogFolders();

// fileBuffer (fileBufferSize bytes) holds an initial name and receives the chosen path. title and
// defaultExtension may be null; a null filter means "All Files (*.*)" with "*.*"; negative flags mean
// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY (OFN_ENABLEHOOK is always added); slots other than 0 to 7
// use 0. Answers 1 with the path, 0 on cancel or error. An open dialog that allows multiple
// selection without the explorer style answers the old-style list (spaces become string ends).
int openFileDialog(win::HWND owner, char* fileBuffer, int fileBufferSize, const char* title,
                   const char* defaultExtension, const char* filter, int flags, int slot);
int saveFileDialog(win::HWND owner, char* fileBuffer, int fileBufferSize, const char* title,
                   const char* defaultExtension, const char* filter, int flags, int slot);

// A multiple selection (folder, then names, each zero-terminated, a second zero after the last):
// path receives folder + "\" + the last name, which leaves the list; answers 1. A single name is
// copied and answers 0. path holds pathSize bytes; a longer result is cut short.
int takeLastSelectedFile(char* list, char* path, int pathSize);
