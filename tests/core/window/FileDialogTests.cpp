/*
 * Exercises the modal open and save dialogs from inside their own message loop, since a dialog
 * call does not return until the dialog closes. A test first calls script(), which posts one
 * message per step to a driver window; the dialog's loop then delivers them to driverProc, which
 * runs the matching step against the top window. The steps use the small helpers below to read
 * lists, pick entries, type names and press OK. What a step must show is stored in the test's
 * locals and checked after the call returns. The last test needs no dialog and checks how names
 * are taken from a multiple selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "FrameworkFixture.h"
#include "core/CrashBox.h"
#include "core/window/FileDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/FileDialogs.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

using namespace win;
namespace fs = std::filesystem;

// The wParam carries the index into steps, or GuardStep.
constexpr UINT DriveMessage = WM_USER + 77;

// The steps a test takes inside the running dialog, one per posted message, and the dialog they
// drive. A last message cancels a dialog the steps left open, so that a failed step cannot hang.
std::vector<std::function<void(HWND dialog)>> steps;
// Set by each step just before it runs and null while none has run, so the guard has nothing to
// cancel when no dialog was reached.
HWND scripted = nullptr;
// Shares the wParam with the step indices, so a script must stay shorter than 65535 steps.
constexpr WPARAM GuardStep = 0xFFFF;

LRESULT driverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != DriveMessage)
        return defWindowProc(window, message, wParam, lParam);
    if (wParam == GuardStep) {
        // In a passing test the dialog is gone by the time this message is delivered, often by a
        // later drain(), and the guard then does nothing.
        if (scripted && isWindow(scripted)) {
            ADD_FAILURE() << "the steps left the dialog open";
            sendMessage(scripted, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        }
        return 0;
    }
    // Looked up afresh for each step. This relies on the running dialog being the first window in
    // the top-level order.
    const HWND dialog = getTopWindow(nullptr);
    scripted = dialog;
    const auto step = steps[static_cast<std::size_t>(wParam)];
    step(dialog);
    return 0;
}

// Returns the entries in display order, so comparing with a vector checks the sorting too. A
// negative count, the list box's error answer, gives an empty result.
std::vector<std::string> listItems(HWND dialog, int id)
{
    const HWND list = getDlgItem(dialog, id);
    std::vector<std::string> items;
    const auto count = sendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        sendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// Chooses an entry as a user would. LB_SETCURSEL sends no notification to the parent, so the
// WM_COMMAND with LBN_SELCHANGE or LBN_DBLCLK is sent by hand; without it the dialog would not
// react. A missing entry ends only this helper: the calling step goes on.
void pick(HWND dialog, int id, const std::string& text, WORD code)
{
    const HWND list = getDlgItem(dialog, id);
    // A start index of -1 searches the whole list from the top.
    const auto index = sendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(index, 0) << text;
    sendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    sendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(list));
}

void type(HWND dialog, const char* name) { setWindowText(getDlgItem(dialog, FileDialogName), name); }
// Sent, not posted, so the dialog has finished reacting when this returns and a step can inspect
// the outcome on its next line.
void ok(HWND dialog) { sendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Gives each test its own folder with known files and makes it the remembered folder of slot 3,
// the slot that the dialog calls pass as their last argument.
class FileDialogTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("file-dialog-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        for (const char* name : {"alpha.txt", "beta.dat", "notes file.txt", "sub/inner.txt", ".hidden.txt"})
            std::ofstream(folder / name) << "x";
        // Must come before slot 3 is filled, or it would wipe the test folder again.
        clearFileDialogFolders();
        std::strcpy(fileDialogFolders.folders[3], folder.c_str());
        WNDCLASSA c{};
        c.lpfnWndProc = driverProc;
        c.lpszClassName = "FileDialogDriver";
        registerClass(c);
        driver = createWindowEx(0, "FileDialogDriver", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        steps.clear();
    }
    void TearDown() override
    {
        // Done before the base class stops the framework, while windows can still be destroyed
        // normally.
        destroyWindow(driver);
        fs::remove_all(folder);
        FrameworkTest::TearDown();
    }
    // Queues the steps; each runs once the dialog pumps messages.
    void script(std::vector<std::function<void(HWND)>> list)
    {
        // Uses up messages left by an earlier script, usually its guard, before the new steps are
        // installed. Left in the queue, an old index would run a new step too early, or the old
        // guard would cancel the new dialog.
        drain();
        scripted = nullptr;
        steps = std::move(list);
        for (std::size_t i = 0; i < steps.size(); ++i)
            postMessage(driver, DriveMessage, i, 0);
        // Posted messages arrive in order, so the guard comes after the last step.
        postMessage(driver, DriveMessage, GuardStep, 0);
    }

    fs::path folder;
    HWND driver = nullptr;
    char file[512] = {};
};

// Pairs of label and pattern, each ended by a zero. The literal's own closing zero follows the
// last one and ends the list.
constexpr const char* textFilter = "Texts (*.txt)\0*.txt\0Everything\0*.*\0";

TEST_F(FileDialogTest, OpenStartsInTheSlotsFolderEntersSubFoldersAndRemembersTheChoice)
{
    std::vector<std::string> files, folders, inner;
    RECT placed{};
    script({
        [&](HWND d) {
            // Lists and position are copied out here because the window no longer exists when the
            // checks run.
            files = listItems(d, FileDialogFileList);
            folders = listItems(d, FileDialogFolderList);
            getWindowRect(d, &placed);
            pick(d, FileDialogFolderList, "sub", LBN_DBLCLK);
        },
        [&](HWND d) {
            inner = listItems(d, FileDialogFileList);
            pick(d, FileDialogFileList, "inner.txt", LBN_SELCHANGE);
            EXPECT_EQ(windowText(getDlgItem(d, FileDialogName)), "inner.txt");
            ok(d);
        },
    });
    // No start folder is passed, so the dialog has to take it from slot 3.
    ASSERT_EQ(openFileDialog(nullptr, file, sizeof file, "Pick", nullptr, textFilter, -1, 3), 1);
    EXPECT_EQ(files, (std::vector<std::string>{"alpha.txt", "notes file.txt"})) << "the first filter; hidden files left out";
    EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(std::string(file), (folder / "sub" / "inner.txt").string());
    // The slot follows the chosen file into "sub", not the folder where the dialog opened.
    EXPECT_EQ(std::string(fileDialogFolders.folders[3]), (folder / "sub").string());

    // Centred over the main window (or the display), kept on the display.
    RECT owner{0, 0, getDisplaySize().cx, getDisplaySize().cy};
    if (mainWindow)
        getWindowRect(mainWindow, &owner);
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    // With an owner from 0 to 800 on a display 800 wide, a dialog 300 wide goes to 250, within the
    // limits 0 and 500. The inner max keeps the upper limit from falling below 0 for a dialog
    // wider than the display, which std::clamp does not allow.
    const int x = std::clamp<int>(owner.left + (owner.right - owner.left - w) / 2, 0, std::max(0, getDisplaySize().cx - w));
    const int y = std::clamp<int>(owner.top + (owner.bottom - owner.top - h) / 2, 0, std::max(0, getDisplaySize().cy - h));
    EXPECT_EQ(placed.left, x);
    EXPECT_EQ(placed.top, y);
}

// A missing file keeps the open dialog up; a name with spaces comes back whole; wildcards filter.
TEST_F(FileDialogTest, OpenChecksTheNameAndKeepsSpacesOfASingleChoice)
{
    bool stillOpen = false;
    std::vector<std::string> filtered;
    script({
        [&](HWND d) {
            // A pattern in the name field refilters the file list on OK and leaves the dialog
            // open, so this step can go on using it.
            type(d, "*.dat");
            ok(d);
            filtered = listItems(d, FileDialogFileList);
            type(d, "missing.txt");
            ok(d);
            stillOpen = isWindow(d) && isWindowVisible(d);
            type(d, "notes file.txt");
            ok(d);
        },
    });
    const int flags = static_cast<int>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ASSERT_EQ(openFileDialog(nullptr, file, sizeof file, nullptr, nullptr, nullptr, flags, 3), 1);
    EXPECT_EQ(filtered, (std::vector<std::string>{"beta.dat"}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(std::string(file), (folder / "notes file.txt").string());
}

TEST_F(FileDialogTest, SaveAddsTheExtensionCancelAnswersZeroAndAShortBufferIsAnError)
{
    // "saved" has no extension, so the default "dat" is appended.
    script({[](HWND d) { type(d, "saved"); ok(d); }});
    ASSERT_EQ(saveFileDialog(nullptr, file, sizeof file, nullptr, "dat", nullptr, -1, 3), 1);
    EXPECT_EQ(std::string(file), (folder / "saved.dat").string());

    // An existing file with the overwrite prompt: without a display the answer is yes.
    script({[](HWND d) { type(d, "beta.dat"); ok(d); }});
    ASSERT_EQ(saveFileDialog(nullptr, file, sizeof file, nullptr, nullptr, nullptr, -1, 3), 1);
    EXPECT_EQ(std::string(file), (folder / "beta.dat").string());

    // A marker text, to show that cancelling leaves the caller's buffer alone. The extended error
    // of 0 is what tells a cancel from a failure, as both return 0.
    std::strcpy(file, "untouched");
    script({[](HWND d) { sendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }});
    EXPECT_EQ(openFileDialog(nullptr, file, sizeof file, nullptr, nullptr, nullptr, -1, 3), 0);
    EXPECT_EQ(commDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "untouched");

    std::vector<std::string> logged;
    // The sink refers to the local vector, so the old one must be put back before the test ends.
    // The check in between is an EXPECT, which does not leave the function early.
    const LogSink old = setLogSink([&](const char* text) { logged.emplace_back(text); });
    char small[8] = {};
    script({[](HWND d) { type(d, "alpha.txt"); ok(d); }});
    EXPECT_EQ(openFileDialog(nullptr, small, sizeof small, nullptr, nullptr, nullptr, -1, 3), 0);
    setLogSink(old);
    EXPECT_EQ(commDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    const std::size_t needed = (folder / "alpha.txt").string().size() + 1;
    // On this error the first two bytes hold the needed size, low byte first and the closing zero
    // included. A path of 300 characters needs 301, stored as 45 and 1, since 45 + 256 = 301.
    EXPECT_EQ(static_cast<unsigned char>(small[0]) | (static_cast<unsigned char>(small[1]) << 8), static_cast<int>(needed));
    EXPECT_EQ(logged, (std::vector<std::string>{"GetOpenFileName - ERROR 12291"}));
}

TEST(TakeLastSelectedFile, TakesNamesFromTheEndOfAMultipleSelection)
{
    char list[] = "C:\\games\0one.kmp\0two.kmp\0";   // the literal's own zero ends the list
    char path[64];
    // Each call shortens the list in place, so repeated calls walk from the last name to the
    // first. The answer is 1 while a name was joined to the folder, and 0 once only the first
    // string is left, which is then copied as it stands.
    EXPECT_EQ(takeLastSelectedFile(list, path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\games\\two.kmp");
    EXPECT_EQ(takeLastSelectedFile(list, path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\games\\one.kmp");
    EXPECT_EQ(takeLastSelectedFile(list, path, sizeof path), 0);
    EXPECT_STREQ(path, "C:\\games");

    char single[] = "keys.kmp\0";
    // Room for four characters and the closing zero, hence "keys".
    char small[5];
    EXPECT_EQ(takeLastSelectedFile(single, small, sizeof small), 0);
    EXPECT_STREQ(small, "keys") << "cut to the buffer";
}

} // namespace
