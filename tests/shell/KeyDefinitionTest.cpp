// The key-definition window on the game's key map: rows under category headings, the prompt that
// binds the next key, OK keeping and Cancel dropping what was bound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "shell/KeymapCommandTable.h"
#include "shell/KeymapManager.h"
#include "tests/support/TempDir.h"
#include "ui/KeyCaptureGump.h"
#include "ui/KeyCommandListGump.h"
#include "ui/KeyDefinitionGump.h"

namespace keydefinitiontest {

// The modifiers field is filled in after construction, so a plain call stands for a fresh press
// with nothing held; callers that add LeftShift must pass Press again themselves.
GumpEvent keyEvent(int key, std::uint32_t modifiers = GumpEvent::Press)
{
    GumpEvent event(GumpEvent::Key, 0, 0, key, nullptr, nullptr, 0);
    event.modifiers = modifiers;
    return event;
}

struct KeyDefinitions : ::testing::Test {
    KeyDefinitions()
    {
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
        // The default key "undefined" parses to code 0 and is stored like any other binding, so
        // each of these commands starts with a 0 in its list. The handlers are null because these
        // tests edit bindings and never dispatch a command.
        keys.registerCommand("forward", nullptr, 0, "undefined");
        keys.registerCommand("jump", nullptr, 0, "undefined");
        keys.registerCommand("pause", nullptr, 1, "undefined");
        keys.registerCommand("zoom_in", nullptr, 5, "undefined");
        testsupport::writeWholeFile(dir.file("test.kmp"), "[Movement Commands]\r\nspace = jump\r\n");
        keys.readFileAt(dir.file("test.kmp"));
        // No registerCommand call names file_only, so the line itself creates the command, and it
        // is listed under the heading for unknown categories.
        keys.bindLine("q = file_only");
    }
    // The destructor body runs before the members are destroyed, so the gumps go while the key map
    // they edit still exists.
    ~KeyDefinitions() override { dispatcher.removeAllRoots(); }

    // The open window under the root, or null.
    KeyDefinitionGump* window() const
    {
        for (Gump* child = root->children.first(); child; child = GumpList::after(child))
            if (auto* found = dynamic_cast<KeyDefinitionGump*>(child))
                return found;
        return nullptr;
    }
    // The list chooses a row, as Enter or a click on it does.
    void choose(KeyDefinitionGump* gump, int row)
    {
        // The row travels in the event's second argument and the list is named as the sender.
        // Nothing runs the dispatcher here, so callers can look at the prompt straight away.
        GumpEvent notify(GumpEvent::Notify, row, 0, 1, gump->list(), gump, 0);
        gump->onActivate(&notify);
    }
    void pressButton(KeyDefinitionGump* gump, int button)
    {
        GumpEvent notify(GumpEvent::Notify, 0, 0, button, nullptr, gump, 0);
        gump->onActivate(&notify);
        // Closing takes effect when the dispatcher runs; without this call window() could still
        // find the closed window.
        dispatcher.run();
    }
    // The name must belong to an existing command, since the lookup result is used without a null
    // check. The 0 of an undefined key is returned along with the real codes.
    std::vector<std::uint16_t> codesOf(const char* name) const
    {
        std::vector<std::uint16_t> codes;
        for (const KeyBinding& binding : keys.findCommand(name)->bindings)
            codes.push_back(binding.code);
        return codes;
    }

    testsupport::TempDir dir;
    KeymapManager keys;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

TEST_F(KeyDefinitions, RowsListTheCommandsUnderTheirCategoryHeadings)
{
    GumpEvent press = keyEvent('K');
    openKeyDefinitions(&press);
    KeyDefinitionGump* gump = window();
    ASSERT_NE(gump, nullptr);
    // A blank row separates two categories but none follows the last, and categories without
    // commands get no heading. That makes 12 rows, 0 to 11, with jump at row 2 and the first blank
    // at row 3. The rows for jump and file_only end at the equals sign although both have keys
    // bound.
    const std::vector<std::string> expected = {
        "Movement Commands", "forward = ", "jump = ", "", "Interaction Commands", "pause = ", "",
        "Camera Control Commands", "zoom_in = ", "", "Unknown Command Category", "file_only = ",
    };
    std::vector<std::string> rows;
    for (int row = 0; row < gump->rowCount(); ++row)
        rows.push_back(gump->rowTextAt(row));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(gump->list()->count, static_cast<int>(expected.size()));
    EXPECT_EQ(gump->list()->selected, 0);

    // Headings and blank rows open no prompt; a command row does.
    choose(gump, 0);
    choose(gump, 3);
    EXPECT_EQ(gump->capture(), nullptr);
    choose(gump, 2);
    ASSERT_NE(gump->capture(), nullptr);
    EXPECT_EQ(gump->capture()->prompt(), "Enter key for jump");
    EXPECT_EQ(gump->capture()->rect.left, gump->rect.left);

    // Enter in the list chooses the selected row; arrows only move the selection.
    gump->capture()->close();
    // The closed prompt has to be gone before the next check that the arrow key opened none.
    dispatcher.run();
    // Key 40 is the down arrow and 13 is Enter. The selection moves from heading row 0 to row 1,
    // which is why Enter then prompts for forward and not for jump.
    GumpEvent down = keyEvent(40);
    gump->list()->onKey(&down);
    EXPECT_EQ(gump->list()->selected, 1);
    EXPECT_EQ(gump->capture(), nullptr);
    GumpEvent enter = keyEvent(13);
    gump->list()->onKey(&enter);
    dispatcher.run();
    ASSERT_NE(gump->capture(), nullptr);
    EXPECT_EQ(gump->capture()->prompt(), "Enter key for forward");
}

TEST_F(KeyDefinitions, TheCapturedKeyStaysOnOkAndGoesOnCancel)
{
    // A code holds the virtual key in its low byte and Shift as 0x100, so Shift with F1 (0x70) is
    // 0x170.
    constexpr std::uint16_t shiftF1 = 0x170, space = 0x20;
    for (const int button : {KeyDefinitionGump::OkButton, KeyDefinitionGump::CancelButton}) {
        GumpEvent press = keyEvent('K');
        openKeyDefinitions(&press);
        KeyDefinitionGump* gump = window();
        ASSERT_NE(gump, nullptr);
        choose(gump, 2);
        KeyCaptureGump* capture = gump->capture();
        ASSERT_NE(capture, nullptr);
        // The prompt consumes a lone Shift, returning 1, but keeps waiting, because Shift may be
        // the start of a combination.
        GumpEvent shift = keyEvent(16, GumpEvent::Press | GumpEvent::LeftShift);
        EXPECT_EQ(capture->onKey(&shift), 1);
        dispatcher.run();
        EXPECT_EQ(gump->capture(), capture) << "Shift alone is no key";
        EXPECT_FALSE(gump->changed());
        GumpEvent f1 = keyEvent(0x70, GumpEvent::Press | GumpEvent::LeftShift);
        EXPECT_EQ(capture->onKey(&f1), 1);
        dispatcher.run();
        EXPECT_EQ(gump->capture(), nullptr);
        EXPECT_TRUE(gump->changed());
        // The key is already in the live key map before either button is pressed; the buttons only
        // decide whether it remains.
        EXPECT_EQ(codesOf("jump"), (std::vector<std::uint16_t>{0, space, shiftF1}));
        pressButton(gump, button);
        EXPECT_EQ(window(), nullptr);
        if (button == KeyDefinitionGump::OkButton) {
            EXPECT_EQ(codesOf("jump"), (std::vector<std::uint16_t>{0, space, shiftF1})) << "OK keeps the key";
            // Both passes share one key map, so the kept key is taken out again to give the Cancel
            // pass the same starting list. It is the last entry because the list runs in ascending
            // code order.
            keys.findCommand("jump")->bindings.pop_back();
        } else {
            EXPECT_EQ(codesOf("jump"), (std::vector<std::uint16_t>{0, space})) << "Cancel drops the key";
        }
    }
}

TEST_F(KeyDefinitions, KeyMapsLongerThanTwoHundredRowsAreListedWhole)
{
    // Counting from 1000 gives every name four digits, so alphabetical and numerical order agree.
    for (int i = 0; i < 250; ++i)
        keys.registerCommand(("command_" + std::to_string(1000 + i)).c_str(), nullptr, 2, "undefined");
    // The window works on this local table, so it has to be closed and removed before the test
    // returns.
    KeymapCommandTable table(keys);
    auto* gump = new KeyDefinitionGump(root, table);
    // The new category adds its 250 commands, one heading and one blank row to the fixture's 12
    // rows, 264 in all.
    ASSERT_EQ(gump->rowCount(), 12 + 2 + 250);
    EXPECT_EQ(gump->rowTextAt(gump->rowCount() - 1), "file_only = ");
    // Row 264 - 7 = 257 is the last new command: its category has its heading at row 7 and its
    // commands at rows 8 to 257, followed by six more rows.
    choose(gump, gump->rowCount() - 7);
    ASSERT_NE(gump->capture(), nullptr);
    EXPECT_EQ(gump->capture()->prompt(), "Enter key for command_1249");
    // A window that goes takes its prompt with it.
    gump->close();
    dispatcher.run();
    EXPECT_EQ(root->children.first(), nullptr);
}

} // namespace keydefinitiontest
