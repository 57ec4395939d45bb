/*
 * Runs a modal open or save dialog over the caller's record and writes the chosen path back into
 * it. runFileDialog validates the record, puts a Run on its own stack and passes its address to
 * fileDialogProc, which finds it again by window handle for later messages. List clicks and typed
 * names both end up in accept, which changes folder, changes the filter, refuses the name or
 * closes the dialog through answer. The folder and patterns in Run determine what fillLists shows,
 * so code that changes either must refill the lists. The error code is shared by successive
 * dialogs and reset at the start of each.
 */
#include "platform/win/FileDialogs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/FileFind.h"
#include "platform/win/MessageBox.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace win {
namespace {

namespace fs = std::filesystem;

constexpr const char* templateName = "CommonFileDialog";

DWORD lastError = 0;

// State of one open dialog. It lives on runFileDialog's stack, and record stays the caller's
// property.
struct Run {
    OPENFILENAMEA* record = nullptr;
    bool save = false;
    fs::path folder;
    std::vector<std::string> patterns;
};

// Holds borrowed pointers: an entry is added on WM_INITDIALOG and must be gone before
// runFileDialog returns and its Run dies.
std::map<HWND, Run*> runs;

void registerTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DialogTemplate t;
    t.title = "Open";
    t.cx = 220;
    t.cy = 132;
    t.items = {
        {"static", "", FileDialogFolderText, WS_VISIBLE | SS_LEFTNOWORDWRAP, 4, 4, 212, 8},
        {"edit", "", FileDialogName, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 4, 16, 124, 10},
        {"listbox", "", FileDialogFileList, WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 4, 30, 124, 80},
        {"listbox", "", FileDialogFolderList, WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 134, 30, 82, 80},
        {"combobox", "", FileDialogTypes, WS_VISIBLE | CBS_DROPDOWN, 4, 114, 124, 40},
        {"button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 134, 114, 40, 12},
        {"button", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON, 176, 114, 40, 12},
    };
    registerDialogTemplate(nullptr, templateName, std::move(t));
}

// std::filesystem treats a backslash as an ordinary character on POSIX, so caller and user text
// passes through here before it becomes a path.
std::string slashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The filter's (name, patterns) pairs; "All Files" with "*.*" when there is none.
std::vector<std::pair<std::string, std::string>> filterPairs(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each turn consumes two zero-terminated texts and stops at the empty text that ends the list.
    // "Text\0*.txt\0\0" gives one pair; a final name with no patterns after it is dropped.
    for (const char* p = filter; p && *p;) {
        const std::string name = p;
        p += name.size() + 1;
        if (!*p)
            break;
        const std::string patterns = p;
        p += patterns.size() + 1;
        pairs.emplace_back(name, patterns);
    }
    if (pairs.empty())
        pairs.emplace_back("All Files (*.*)", "*.*");
    return pairs;
}

// Splits at ';' and trims spaces: "*.txt; *.log" gives "*.txt" and "*.log". Empty parts are
// skipped, and a text with nothing else yields "*.*", so the result is never empty.
std::vector<std::string> splitPatterns(const std::string& text)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    // Uses <= so that the last part, which has no ';' after it, is handled too; start then becomes
    // size + 1 and ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string part = text.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty())
            patterns.push_back(part);
        start = end + 1;
    }
    if (patterns.empty())
        patterns.emplace_back("*.*");
    return patterns;
}

// The error_code overload keeps an unreadable or missing path from throwing; it counts as no
// folder.
bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool pathExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool lessNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// Shows the folder, its sub-folders and the files that match the patterns. Hidden entries (a
// leading dot) are left out.
void fillLists(HWND dialog, const Run& run)
{
    setWindowText(getDlgItem(dialog, FileDialogFolderText), run.folder.string().c_str());
    std::vector<std::string> folders, files;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error while advancing ends the
    // loop with the entries read so far.
    for (fs::directory_iterator it(run.folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // Kept apart from the loop's error, so one entry whose type cannot be read does not stop
        // the listing.
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            // Folders are listed whatever the patterns are, so the user can still navigate under a
            // narrow filter.
            folders.push_back(name);
        } else if (std::any_of(run.patterns.begin(), run.patterns.end(),
                               [&](const std::string& p) { return FileFind::matches(p, name); })) {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end(), lessNoCase);
    std::sort(files.begin(), files.end(), lessNoCase);
    // The root has no relative part and therefore gets no ".." entry. Inserting after the sort
    // keeps ".." at the top.
    if (run.folder.has_relative_path())
        folders.insert(folders.begin(), "..");
    const HWND fileList = getDlgItem(dialog, FileDialogFileList);
    const HWND folderList = getDlgItem(dialog, FileDialogFolderList);
    sendMessage(fileList, LB_RESETCONTENT, 0, 0);
    sendMessage(folderList, LB_RESETCONTENT, 0, 0);
    for (const std::string& f : files)
        sendMessage(fileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    for (const std::string& f : folders)
        sendMessage(folderList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

// Makes the folder current and refreshes both lists. Callers may pass a path that holds ".." or
// ends in a slash.
void enterFolder(HWND dialog, Run& run, const fs::path& folder)
{
    run.folder = folder.lexically_normal();
    // Normalising "/a/b/.." gives "/a/", whose parent_path is "/a" again, so a later ".." would
    // not move up. Dropping the trailing slash leaves "/a", whose parent is "/". The root itself
    // is left alone.
    if (run.folder.has_relative_path() && !run.folder.has_filename())
        run.folder = run.folder.parent_path();
    fillLists(dialog, run);
}

// Returns the selected entry's text, or an empty string when the list reports a negative length
// for the selection.
std::string listText(HWND list)
{
    const auto index = static_cast<WPARAM>(sendMessage(list, LB_GETCURSEL, 0, 0));
    const LRESULT length = sendMessage(list, LB_GETTEXTLEN, index, 0);
    if (length < 0)
        return {};
    // One extra byte leaves room for the terminator written with the text; the resize below
    // removes it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    sendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void initialise(HWND dialog, Run& run)
{
    OPENFILENAMEA& r = *run.record;
    setWindowText(dialog, r.lpstrTitle ? r.lpstrTitle : (run.save ? "Save As" : "Open"));
    const auto pairs = filterPairs(r.lpstrFilter);
    const HWND types = getDlgItem(dialog, FileDialogTypes);
    for (const auto& pair : pairs)
        sendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pair.first.c_str()));
    // Turns the 1-based index into a position: with three pairs, 2 selects position 1, while 0 or
    // 4 falls back to position 0. filterPairs never returns an empty list, so position 0 exists.
    const std::size_t chosen = r.nFilterIndex >= 1 && r.nFilterIndex <= pairs.size() ? r.nFilterIndex - 1 : 0;
    sendMessage(types, CB_SETCURSEL, chosen, 0);
    run.patterns = splitPatterns(pairs[chosen].second);

    const std::string initial = slashes(r.lpstrFile ? r.lpstrFile : "");
    const fs::path initialPath(initial);
    fs::path folder = getCurrentDirectory();
    // The initial directory wins over a folder in the initial name, and the current directory is
    // the fallback. Joining with an absolute path replaces the left side, so both relative and
    // absolute folders work here.
    if (r.lpstrInitialDir && r.lpstrInitialDir[0] && isFolder(slashes(r.lpstrInitialDir)))
        folder = fs::path(folder) / slashes(r.lpstrInitialDir);
    else if (initialPath.has_parent_path() && isFolder(fs::path(folder) / initialPath.parent_path()))
        folder = fs::path(folder) / initialPath.parent_path();
    setWindowText(getDlgItem(dialog, FileDialogName), initialPath.filename().string().c_str());
    enterFolder(dialog, run, folder);
}

// Shows why a name was rejected. It does not end the dialog, so the user can correct the name.
bool refuse(HWND dialog, const Run& run, const std::string& path, const char* why)
{
    const std::string text = path + why;
    messageBox(dialog, text.c_str(), run.record->lpstrTitle ? run.record->lpstrTitle : (run.save ? "Save As" : "Open"),
               MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Writes the chosen path into the record; false (and the error) when it does not fit.
bool answer(Run& run, const std::string& path)
{
    OPENFILENAMEA& r = *run.record;
    // The terminator must fit too, and the offsets stored below are 16-bit, hence the second
    // limit.
    if (path.size() + 1 > r.nMaxFile || path.size() > 0xFFFF) {
        lastError = FNERR_BUFFERTOOSMALL;
        if (r.nMaxFile >= 2) {
            // The needed size, terminator included, is stored low byte first and capped at 0xFFFF:
            // 300 becomes 0x2C, 0x01. A one-byte buffer has no room for it and stays untouched.
            const std::size_t needed = std::min<std::size_t>(path.size() + 1, 0xFFFF);
            r.lpstrFile[0] = static_cast<char>(needed & 0xFF);
            r.lpstrFile[1] = static_cast<char>(needed >> 8);
        }
        return false;
    }
    std::memcpy(r.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    r.nFileOffset = static_cast<WORD>(nameAt);
    // For "/a/b.txt" the name starts at 3 and the extension at 5. A dot in a folder name or at the
    // start of the file name does not count; the offset then points at the terminator.
    r.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > nameAt ? dot + 1 : path.size());
    if (r.lpstrFileTitle && r.nMaxFileTitle > 0) {
        const std::string title = path.substr(nameAt);
        // A title that is too long is cut to fit and does not fail the call, unlike the full path.
        const std::size_t n = std::min<std::size_t>(title.size(), r.nMaxFileTitle - 1);
        std::memcpy(r.lpstrFileTitle, title.data(), n);
        r.lpstrFileTitle[n] = 0;
    }
    return true;
}

// OK: a folder is entered, a wildcard name becomes the filter, a file name ends the dialog when it
// passes the record's checks.
void accept(HWND dialog, Run& run)
{
    std::string name = slashes(windowText(getDlgItem(dialog, FileDialogName)));
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty())
        return;
    // Tested before the path is built, so a wildcard name only changes what is listed and never
    // reaches the checks below.
    if (name.find_first_of("*?") != std::string::npos) {
        run.patterns = splitPatterns(name);
        fillLists(dialog, run);
        return;
    }
    // An absolute name replaces the current folder in this join, and normalising resolves any ".."
    // in the typed text.
    fs::path path = (run.folder / name).lexically_normal();
    if (isFolder(path)) {
        setWindowText(getDlgItem(dialog, FileDialogName), "");
        enterFolder(dialog, run, path);
        return;
    }
    const OPENFILENAMEA& r = *run.record;
    // Added before the checks below, so the overwrite question concerns the final name: "report"
    // with default "txt" is tested as "report.txt".
    if (run.save && !path.has_extension() && r.lpstrDefExt && r.lpstrDefExt[0])
        path += std::string(".") + r.lpstrDefExt;
    const std::string text = path.string();
    // Saving requires an existing parent folder whatever the flags say; opening requires it only
    // with one of the two flags.
    if ((run.save || (r.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) && !isFolder(path.parent_path())) {
        refuse(dialog, run, text, "\nPath does not exist.\nCheck the path and try again.");
        return;
    }
    if (!run.save && (r.Flags & OFN_FILEMUSTEXIST) && !pathExists(path)) {
        refuse(dialog, run, text, "\nFile not found.\nCheck the file name and try again.");
        return;
    }
    if (run.save && (r.Flags & OFN_OVERWRITEPROMPT) && pathExists(path)) {
        const std::string ask = text + " already exists.\nDo you want to replace it?";
        if (messageBox(dialog, ask.c_str(), r.lpstrTitle ? r.lpstrTitle : "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    // -2 stands for an answer that did not fit. It must differ from -1, which runFileDialog would
    // turn into CDERR_INITIALIZATION, overwriting the code set by answer.
    endDialog(dialog, answer(run, text) ? IDOK : -2);
}

std::intptr_t fileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the Run address only in this message. Messages that arrive before it, or
    // after WM_DESTROY, find no entry and get 0.
    if (message == WM_INITDIALOG)
        runs[dialog] = reinterpret_cast<Run*>(lParam);
    const auto found = runs.find(dialog);
    if (found == runs.end())
        return 0;
    Run& run = *found->second;
    OPENFILENAMEA& r = *run.record;
    if ((r.Flags & OFN_ENABLEHOOK) && r.lpfnHook) {
        // The hook runs before initialise, so texts it sets in the title or name field at
        // WM_INITDIALOG are overwritten afterwards.
        const std::uintptr_t hooked =
            r.lpfnHook(dialog, message, wParam, message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(&r) : lParam);
        if (hooked && message != WM_INITDIALOG)
            return static_cast<std::intptr_t>(hooked);
    }
    switch (message) {
    case WM_INITDIALOG:
        initialise(dialog, run);
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IDOK) {
            accept(dialog, run);
        } else if (id == IDCANCEL) {
            endDialog(dialog, IDCANCEL);
        } else if (id == FileDialogFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            // A single click just copies the name; a double click goes on to accept and so meets
            // the same checks as a typed name.
            setWindowText(getDlgItem(dialog, FileDialogName), listText(getDlgItem(dialog, FileDialogFileList)).c_str());
            if (code == LBN_DBLCLK)
                accept(dialog, run);
        } else if (id == FileDialogFolderList && code == LBN_DBLCLK) {
            const std::string entry = listText(getDlgItem(dialog, FileDialogFolderList));
            if (!entry.empty())
                enterFolder(dialog, run, entry == ".." ? run.folder.parent_path() : run.folder / entry);
        } else if (id == FileDialogTypes && code == CBN_SELCHANGE) {
            const auto index = sendMessage(getDlgItem(dialog, FileDialogTypes), CB_GETCURSEL, 0, 0);
            const auto pairs = filterPairs(r.lpstrFilter);
            if (index >= 0 && static_cast<std::size_t>(index) < pairs.size()) {
                // Written back 1-based, so the caller can read the last chosen filter from the
                // record, even after a cancel.
                r.nFilterIndex = static_cast<DWORD>(index + 1);
                run.patterns = splitPatterns(pairs[static_cast<std::size_t>(index)].second);
                fillLists(dialog, run);
            }
        }
        return 1;
    }
    case WM_DESTROY:
        runs.erase(dialog);
        return 0;
    default:
        return 0;
    }
}

BOOL runFileDialog(OPENFILENAMEA* record, bool save)
{
    lastError = 0;
    // The field is compared with the struct's default of 76, so a record that was zeroed as a
    // whole is refused.
    if (!record || record->lStructSize != 76) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!record->lpstrFile || record->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    registerTemplate();
    Run run;
    run.record = record;
    run.save = save;
    // The call is modal, which lets the dialog use the local Run by address.
    const std::intptr_t result =
        dialogBoxParam(record->hInstance, templateName, record->hwndOwner, fileDialogProc, reinterpret_cast<LPARAM>(&run));
    if (result == -1)
        lastError = CDERR_INITIALIZATION;
    // Cancel also gives FALSE but leaves lastError at 0, which is how a caller tells it from a
    // failure.
    return result == IDOK ? TRUE : FALSE;
}

} // namespace

BOOL getOpenFileName(OPENFILENAMEA* record) { return runFileDialog(record, false); }
BOOL getSaveFileName(OPENFILENAMEA* record) { return runFileDialog(record, true); }
DWORD commDlgExtendedError() { return lastError; }

} // namespace win
