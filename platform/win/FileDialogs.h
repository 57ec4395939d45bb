#pragma once
// The common file dialogs: a modal dialog that lists a folder's sub-folders and the files matching
// the chosen filter, and answers the path of the file the user names. Paths use '/' (a typed name
// may use '\' too). Main thread only.
//
// Controls, by identifier: FileDialogFolderText the current folder, FileDialogFileList the matching
// files, FileDialogFolderList ".." and the sub-folders (a double click enters one), FileDialogTypes
// the filter names, FileDialogName the typed name, IDOK and IDCANCEL. OK with a folder's name enters
// it; with a wildcard name it becomes the filter; otherwise it ends the dialog when the name passes
// the flags' checks.

#include <cstdint>

#include "platform/win/ControlTypes.h"

namespace win {

using LPOFNHOOKPROC = std::uintptr_t (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize = 76;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of zero-terminated texts (name, then patterns separated by ';'), a second zero at the end.
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;      // 1-based; 0 takes the first pair
    char* lpstrFile = nullptr;   // in: an initial name (may hold a folder); out: the chosen path
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    // With OFN_ENABLEHOOK: sees every message of the dialog first (WM_INITDIALOG with this record);
    // a nonzero answer to any other message ends its handling there.
    LPOFNHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Extended errors.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

constexpr int FileDialogFolderText = 0x440;
constexpr int FileDialogFileList = 0x460;
constexpr int FileDialogFolderList = 0x461;
constexpr int FileDialogTypes = 0x470;
constexpr int FileDialogName = 0x480;

// TRUE with the chosen path in lpstrFile; FALSE on cancel (commDlgExtendedError 0) or an error
// (its code; a path longer than nMaxFile - 1 gives FNERR_BUFFERTOOSMALL with the needed size in
// the first two bytes of lpstrFile).
BOOL getOpenFileName(OPENFILENAMEA* record);
// As getOpenFileName; the default extension is added to a name without one, and with
// OFN_OVERWRITEPROMPT an existing file is replaced only when the user agrees.
BOOL getSaveFileName(OPENFILENAMEA* record);
DWORD commDlgExtendedError();

} // namespace win
