// The device choice, yes/no and wait dialogs on the framework, driven by sending messages.

#include "render/DeviceListDialog.h"
#include "render/MessageDialog.h"
#include "render/WaitDialog.h"
#include "tests/core/window/FrameworkFixture.h"

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace win;

const char* const devices[] = {"first (a)", "second (b)", "third (c)"};

// Posts the test's messages once the dialog is up, and notes its title.
class ScriptedList : public DeviceListDialog {
public:
    using DeviceListDialog::DeviceListDialog;
    // The base class handles the message first, so the title and the list font already exist when
    // they are read. The script runs inside WM_INITDIALOG, yet its messages are posted, so they
    // wait in the queue until the dialog's own loop fetches them.
    int handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const int handled = DeviceListDialog::handleMessage(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) {
            title = windowText(hwnd);
            listFont = windowFont(getDlgItem(hwnd, ListId));
            getFontRequest(listFont, &font);
            script(hwnd);
        }
        return handled;
    }
    std::function<void(HWND)> script;
    std::string title;
    // Kept as a bare handle so that a test can ask about the font after the dialog has gone.
    HFONT listFont = nullptr;
    FontRequest font;
};

// Selects an entry as a user's click would. In the Windows API, LB_SETCURSEL changes the selection
// without notifying the parent, so the LBN_SELCHANGE notice is posted by hand, and after it, so
// that the dialog reads the new index.
void choose(HWND dialog, int index)
{
    HWND list = getDlgItem(dialog, DeviceListDialog::ListId);
    postMessage(list, LB_SETCURSEL, WPARAM(index), 0);
    postMessage(dialog, WM_COMMAND, MAKEWPARAM(DeviceListDialog::ListId, LBN_SELCHANGE), LPARAM(list));
}

// Posts the WM_COMMAND a control would send its parent. The default code 0 is that of a button
// click; the list passes its own code, such as LBN_DBLCLK.
void command(HWND dialog, int id, int code = 0)
{
    postMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(getDlgItem(dialog, id)));
}

class DeviceDialogTest : public FrameworkTest {};

// No template is registered here, so the dialog cannot open and answers -1, the same value as a
// cancelled choice. chooseRenderingDevice still yields a device name in that state.
TEST_F(DeviceDialogTest, WithoutItsTemplateTheFirstDeviceIsTaken)
{
    ScriptedList dialog("Choose", devices, 3, 0);
    EXPECT_EQ(dialog.showDeviceDialog(), -1);
    EXPECT_EQ(chooseRenderingDevice(), "OpenGL display (display)");
}

TEST_F(DeviceDialogTest, ListChoiceEndsByOkDoubleClickCancelOrClose)
{
    registerDialogTemplate(nullptr, MAKEINTRESOURCEA(DeviceListDialog::TemplateId), deviceListTemplate());
    struct Case {
        const char* name;
        std::function<void(HWND)> script;
        std::intptr_t result;
    };
    // Each script ends the dialog, or showDeviceDialog would not return. The cancel case first
    // selects entry 2, which shows that a choice already made is dropped and -1 is returned.
    const Case cases[] = {
        {"ok", [](HWND d) { choose(d, 2), command(d, IDOK); }, 2},
        {"double-click", [](HWND d) { choose(d, 1), command(d, DeviceListDialog::ListId, LBN_DBLCLK); }, 1},
        {"cancel", [](HWND d) { choose(d, 2), command(d, IDCANCEL); }, -1},
        {"close", [](HWND d) { postMessage(d, WM_CLOSE, 0, 0); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block because the font is checked after the dialog's
        // destructor has run.
        HFONT used = nullptr;
        {
            ScriptedList dialog("Choose the Rendering Device", devices, 3, 0);
            dialog.script = c.script;
            EXPECT_EQ(dialog.showDeviceDialog(), c.result);
            EXPECT_EQ(dialog.title, "Choose the Rendering Device");
            // The list draws in an 8 by 8 "Courier" font of its own.
            EXPECT_EQ(dialog.font.face, "Courier");
            EXPECT_EQ(dialog.font.height, 8);
            EXPECT_EQ(dialog.font.width, 8);
            // Shown again, it is bound again and starts from where it ended.
            dialog.script = [](HWND d) { command(d, IDOK); };
            // Only OK is pressed this time, so the answer comes from the earlier state: 2 after
            // the ok case, and -1 again after a cancel or close.
            EXPECT_EQ(dialog.showDeviceDialog(), c.result);
            used = dialog.listFont;
        }
        EXPECT_FALSE(getFontRequest(used, nullptr)) << "the font goes with the dialog";
    }
    // Templates outlive the dialog objects, and the test above needs this one absent.
    unregisterDialogTemplate(nullptr, MAKEINTRESOURCEA(DeviceListDialog::TemplateId));
}

// A dialog that runs in its constructor is driven through a helper window whose posted message
// is handled by the dialog's own loop, once the dialog is up.
int pressed = 0;
std::string shownText;
LRESULT pressInCurrentDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_USER)
        return defWindowProc(window, message, wParam, lParam);
    // With no dialog up the message does nothing. Otherwise the button press is sent, not posted,
    // so the dialog has handled it before this procedure returns.
    if (KRVDialog* dialog = KRVDialog::currentDialog()) {
        HWND d = dialog->host.window;
        shownText = windowText(getDlgItem(d, MessageDialog::TextId));
        HWND value = getDlgItem(d, MessageDialog::ValueId);
        setFocus(value);
        setWindowText(value, "7");
        sendMessage(d, WM_COMMAND, MAKEWPARAM(pressed, 0), 0);
    }
    return 0;
}

TEST_F(DeviceDialogTest, MessageDialogAnswersYesOrNoAndStoresItsValue)
{
    registerDialogTemplate(nullptr, MAKEINTRESOURCEA(MessageDialog::TemplateId), messageTemplate());
    WNDCLASSA c;
    c.lpszClassName = "DialogPresser";
    c.lpfnWndProc = pressInCurrentDialog;
    registerClass(c);
    HWND presser = createWindowEx(0, "DialogPresser", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(presser, nullptr);
    // Both runs type 7 over the starting 3, so only the button decides whether the value is
    // stored: OK leaves 7, Cancel leaves 3.
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        pressed = button;
        shownText.clear();
        std::int32_t value = 3;
        // This must come before the constructor, which returns only when the dialog has closed; a
        // message posted afterwards would find no dialog to press.
        postMessage(presser, WM_USER, 0, 0);
        MessageDialog dialog("Sure?", "Replace it?", &value, 0, 10, 0);
        EXPECT_EQ(dialog.result(), button == IDOK ? 1 : 0);
        EXPECT_EQ(shownText, "Replace it?");
        EXPECT_EQ(value, button == IDOK ? 7 : 3);
    }
    destroyWindow(presser);
    unregisterDialogTemplate(nullptr, MAKEINTRESOURCEA(MessageDialog::TemplateId));
}

TEST_F(DeviceDialogTest, WaitDialogCancelSetsTheFlagAndCloses)
{
    bool cancelled = false;
    WaitDialog wait;
    // Unlike the message dialog, create returns while the window is still up, so the test can send
    // to it directly without a helper window. The flag is passed by address and must outlive the
    // dialog.
    ASSERT_TRUE(wait.create(&cancelled, "the device"));
    HWND window = wait.window();
    ASSERT_TRUE(isWindow(window));
    EXPECT_EQ(windowText(window), "Waiting for...");
    EXPECT_EQ(windowText(getDlgItem(window, WaitDialog::TextId)), "the device");
    sendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(isWindow(window));
}

} // namespace
