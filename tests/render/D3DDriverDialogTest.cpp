// The driver, device and mode dialog driven by messages: the lists follow each change, and OK
// stores only a real change.

#include "render/D3DDriverDialog.h"
#include "tests/core/window/FrameworkFixture.h"

#include "platform/win/Controls.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

// Only "hardware" on "display" can offer windowed mode. The flag is false for "software", and
// "card" has it off for the driver, which outweighs the true on its device.
std::vector<DriverChoiceDriver> machine()
{
    DriverChoiceDriver display{"display", true, {{"hardware", {"640 x 480 x 16", "800 x 600 x 16"}, true, 0, false},
                                                 {"software", {"1024 x 768 x 32"}, false, 0, false}}};
    DriverChoiceDriver card{"card", false, {{"card device", {"1600 x 1200 x 16"}, true, 0, false}}};
    return {display, card};
}

// Plays the user of the dialog. The base class handles each message first, so the lists are filled
// before the script posts its picks, a request to read the result, and the closing button. Posting
// keeps that order and lets WM_INITDIALOG finish before the first pick is handled.
class ScriptedDriver : public D3DDriverDialog {
public:
    using D3DDriverDialog::D3DDriverDialog;
    int handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const int handled = D3DDriverDialog::handleMessage(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) {
            for (auto [id, index] : picks) {
                HWND combo = getDlgItem(hwnd, id);
                postMessage(combo, CB_SETCURSEL, WPARAM(index), 0);
                // CB_SETCURSEL does not notify the parent, so the selection change is posted as a
                // separate command, as a real click would cause.
                postMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo));
            }
            // Queued between the picks and the button, so the mode list and title are read after
            // the lists have been refilled but while the dialog still exists.
            postMessage(hwnd, WM_USER, 0, 0);
            postMessage(hwnd, WM_COMMAND, MAKEWPARAM(button, 0), 0);
        } else if (message == WM_USER) {
            modes.clear();
            HWND combo = getDlgItem(hwnd, ModeId);
            for (int i = 0; i < int(sendMessage(combo, CB_GETCOUNT, 0, 0)); ++i) {
                char text[64] = {};
                sendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
                modes.emplace_back(text);
            }
            title = windowText(hwnd);
        }
        return handled;
    }
    std::vector<std::pair<int, int>> picks;
    int button = IDOK;
    std::vector<std::string> modes;
    std::string title;
};

class D3DDriverDialogTest : public FrameworkTest {};

TEST_F(D3DDriverDialogTest, ChangesRefillTheListsAndOkStoresOnlyAChange)
{
    using Modes = std::vector<std::string>;
    // Picks are pairs of control id and list index. The expected result is 1 when a change was
    // stored and 2 when nothing changed or the dialog was cancelled.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> picks;
        int button;
        std::intptr_t result;
        DriverChoice choice;
        Modes modes;
    };
    // The windowed entry takes index 0 and shifts the real modes by one: picking index 2 stores
    // mode 1, 800 x 600 x 16. Lists without that entry are not shifted.
    const Modes displayModes{"Windowed mode", "640 x 480 x 16", "800 x 600 x 16"};
    const Case cases[] = {
        {"unchanged", {}, IDOK, 2, {0, 0, 0, false}, displayModes},
        {"mode", {{D3DDriverDialog::ModeId, 2}}, IDOK, 1, {0, 0, 1, false}, displayModes},
        {"windowed", {{D3DDriverDialog::ModeId, 0}}, IDOK, 1, {0, 0, 0, true}, displayModes},
        {"cancelled", {{D3DDriverDialog::ModeId, 2}}, IDCANCEL, 2, {0, 0, 0, false}, displayModes},
        // A device that cannot draw into a window, and a driver that cannot.
        {"device", {{D3DDriverDialog::DeviceId, 1}}, IDOK, 1, {0, 1, 0, false}, {"1024 x 768 x 32"}},
        {"driver", {{D3DDriverDialog::DriverId, 1}}, IDOK, 1, {1, 0, 0, false}, {"1600 x 1200 x 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog with a default choice for each case, so that no stored pick carries over
        // to the next.
        ScriptedDriver dialog(machine(), {});
        dialog.picks = c.picks;
        dialog.button = c.button;
        EXPECT_EQ(dialog.show(), c.result);
        // The cancelled case matters here: its pick was made, yet the choice must still be the
        // initial one.
        EXPECT_EQ(dialog.choice(), c.choice);
        EXPECT_EQ(dialog.modes, c.modes);
        EXPECT_EQ(dialog.title, "Select New Direct3D Driver");
    }
}

} // namespace
