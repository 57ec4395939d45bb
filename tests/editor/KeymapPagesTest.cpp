/*
 * Tests how key bindings travel from the on-screen keyboard through a page's rows into the keymap
 * and the saved file. The first tests drive the keyboard dialog alone, clicking its buttons by
 * control number and reading the composed text. The page tests start the whole editor, and a
 * callback on the fake platform plays the user whenever a row's button opens the dialog. A page
 * stores its rows when another tab is shown, so tests switch tabs before they look at the keymap.
 * The last test compares the page tables with their screen layout.
 */
#include "editor/CKeyDefinitionDlg.h"
#include "editor/CSetupSheet.h"
#include "editor/KeymapRow.h"
#include "tests/editor/EditorFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Clicks the buttons in the given order and returns the text they built up. The control numbers
// must exist in the dialog, since findChild gives null for an unknown name and the click would go
// through it.
QString Compose(CKeyDefinitionDlg& dialog, std::initializer_list<int> buttons)
{
    for (int control : buttons)
        dialog.findChild<QPushButton*>(QString::number(control))->click();
    return dialog.findChild<QLineEdit*>("1002")->text();
}

TEST(KeyDefinition, ClicksComposeCombinationsInBothLayouts)
{
    FakePlatform platform;
    // Parts are joined in click order with no sorting and no removal of repeats, hence "a+ctrl"
    // and "q+q". The layout decides what a button means: 1193 gives "a" on Qwerty and "q" on
    // Azerty.
    struct Case {
        int layout;
        std::initializer_list<int> clicks;
        const char* combination;
    } cases[] = {
        {CKeyDefinitionDlg::Qwerty, {1205, 1208, 1193}, "ctrl+shift+a"},
        {CKeyDefinitionDlg::Qwerty, {1193, 1212}, "a+ctrl"},
        {CKeyDefinitionDlg::Qwerty, {1164, 1164}, "q+q"},
        {CKeyDefinitionDlg::Qwerty, {1255, 1290, 1229, 1293, 1276, 1213}, "escape+PrintScrn+`+LeftBracket+Keypad7+left"},
        {CKeyDefinitionDlg::Azerty, {1193, 1164, 1183, 1169}, "q+a+w+z"},
        {CKeyDefinitionDlg::Azerty, {1222, 1285, 1221, 1192, 1287, 1269}, "LeftBracket+RightBracket+'+,+m+Keypad0"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps one case's text out of the next.
        CKeyDefinitionDlg dialog(platform);
        dialog.SetCommand("jump", c.layout);
        EXPECT_EQ(Compose(dialog, c.clicks), c.combination);
    }
}

TEST(KeyDefinition, AzertyRelabelsAndDisablesKeys)
{
    FakePlatform platform;
    CKeyDefinitionDlg dialog(platform);
    dialog.SetCommand("jump", CKeyDefinitionDlg::Azerty);
    EXPECT_EQ(dialog.windowTitle(), "Key Definition (Azerty Keyboard)");
    EXPECT_EQ(dialog.findChild<QLabel*>("1150")->text(), "jump");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1193")->text(), "Q");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1222")->text(), "(");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1228")->text(), QString::fromUtf8("\xC3\xA0"));
    for (int control : {1218, 1219, 1220, 1224, 1225, 1226, 1228, 1293, 1294, 1200, 1201, 1229, 1234, 1288, 1165, 1252})
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QString::number(control))->isEnabled()) << control;
    // Going back on the same dialog checks that captions and enabled buttons are restored, not
    // just set once.
    dialog.SetCommand("jump", CKeyDefinitionDlg::Qwerty);
    EXPECT_EQ(dialog.windowTitle(), "Key Definition (Qwerty Keyboard)");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1193")->text(), "A");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1218")->isEnabled());
}

TEST(KeyDefinition, TypedTextIsExtendedAndTextThatBreaksALineIsRefused)
{
    FakePlatform platform;
    CKeyDefinitionDlg dialog(platform);
    dialog.SetCommand("jump", CKeyDefinitionDlg::Qwerty);
    // The typed text has no trailing "+", so the button click must add the separator itself.
    QTest::keyClicks(dialog.findChild<QLineEdit*>("1002"), "alt");
    EXPECT_EQ(Compose(dialog, {1259}), "alt+F4");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCombination(), "alt+F4");

    CKeyDefinitionDlg semicolon(platform);
    semicolon.SetCommand("jump", CKeyDefinitionDlg::Qwerty);
    Compose(semicolon, {1205, 1287});
    // -1 is neither Accepted nor Rejected, so finding it unchanged after accept() proves that the
    // dialog refused to close with a result.
    semicolon.setResult(-1);
    semicolon.accept();
    EXPECT_EQ(semicolon.result(), -1);
    EXPECT_EQ(platform.messages.size(), 1);
}

// Runs the keyboard of a "..." click: clicks the buttons, then OK.
std::function<int(QDialog&)> Clicking(std::initializer_list<int> buttons, QString* title = nullptr)
{
    // Copied into a vector because the array behind an initializer_list ends with the call, while
    // the returned callback runs later, when the dialog opens. The title pointer is kept as it is,
    // so its target must outlive the callback.
    std::vector<int> clicks(buttons);
    return [clicks, title](QDialog& dialog) {
        for (int control : clicks)
            dialog.findChild<QPushButton*>(QString::number(control))->click();
        if (title)
            *title = dialog.windowTitle();
        dialog.accept();
        // Returns the dialog's own result and not a fixed Accepted, so a combination that accept()
        // refuses is not reported as taken.
        return dialog.result();
    };
}

TEST(KeymapPages, LoadOnceAndWriteEveryRowWhenLeft)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // Tab 4 is the movement page; its edits are filled from the sample keymap when it is first
    // shown.
    QWidget* move = f.ShowTab(4);
    EXPECT_EQ(move->findChild<QLineEdit*>("1014")->text(), "w");
    EXPECT_EQ(move->findChild<QLineEdit*>("1017")->text(), "space");
    EXPECT_EQ(move->findChild<QLineEdit*>("1228")->text(), "mouse_button1");
    EXPECT_EQ(move->findChild<QLineEdit*>("1010")->text(), "PrintScrn"); // take_screenshot in its own section
    EXPECT_FALSE(move->findChild<QLineEdit*>("1019")->isEnabled());     // "Move Fast" binds no command

    // 1205 and 1169 are keyboard buttons, ctrl and w. The page numbers its controls separately:
    // its button 1202 opens the keyboard for the row with edit 1014.
    f.platform.onModal = Clicking({1205, 1169});
    move->findChild<QToolButton*>("1202")->click();
    EXPECT_EQ(move->findChild<QLineEdit*>("1014")->text(), "ctrl+w");
    move->findChild<QLineEdit*>("1018")->setText("c"); // climb has no line yet
    // Showing another tab writes the rows to the keymap in memory; nothing is saved to disk here.
    f.ShowTab(5);
    std::string bytes = f.app->Keymap().Bytes();
    // climb had no line, so it is inserted below the first line of its section, ahead of "s =
    // backward".
    EXPECT_NE(bytes.find("[MOVEMENT COMMANDS]\r\nctrl+w = forward\r\nc = climb\r\n"), std::string::npos) << bytes;
    // A page is loaded once: coming back shows, and writes again, its own values.
    f.app->Keymap().SetString("forward", 0, "x");
    f.ShowTab(4);
    EXPECT_EQ(move->findChild<QLineEdit*>("1014")->text(), "ctrl+w");
    f.ShowTab(5);
    // The page wrote its own row again on leaving, so the "x" set behind its back is gone.
    EXPECT_EQ(f.app->Keymap().GetString("forward", 0), "ctrl+w");
}

TEST(KeymapPages, CancelKeepsTheRowAndNothingComposedEmptiesItAndRemovesEveryLine)
{
    EditorFixture f;
    // The extra line lands under [COMMENTS] and gives forward a second binding in another section.
    ASSERT_TRUE(f.Start(FullOptionsIni(), SampleKeymap() + "q = forward\r\n"));
    QWidget* move = f.ShowTab(4);
    auto* forward = move->findChild<QLineEdit*>("1014");
    forward->setText("typed");
    // The click composes text in the dialog, but the cancelled result must keep it from reaching
    // the row.
    f.platform.onModal = [](QDialog& dialog) {
        dialog.findChild<QPushButton*>("1193")->click();
        return int(QDialog::Rejected);
    };
    move->findChild<QToolButton*>("1202")->click();
    EXPECT_EQ(forward->text(), "typed");

    // OK with no clicks returns an empty combination: the keyboard does not start from the row's
    // current text.
    f.platform.onModal = Clicking({});
    move->findChild<QToolButton*>("1202")->click();
    EXPECT_EQ(forward->text(), "");
    f.ShowTab(0);
    // Leaving the page with an empty row removes both forward lines, the one under [COMMENTS]
    // included, while other commands stay.
    EXPECT_FALSE(f.app->Keymap().HasKey("forward"));
    EXPECT_EQ(f.app->Keymap().GetString("backward", 0), "s");
}

// The game reads a key text that ends in "=" from the line "keys= = command".
TEST(KeymapPages, TheEqualsKeyIsBoundAndReadBackAfterASave)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* move = f.ShowTab(4);
    // In the keyboard 1205 is ctrl and 1286 is "="; the 1205 clicked next is the page's button for
    // jump.
    f.platform.onModal = Clicking({1205, 1286});
    move->findChild<QToolButton*>("1205")->click(); // jump
    move->findChild<QLineEdit*>("1018")->setText("="); // climb, typed
    EXPECT_EQ(move->findChild<QLineEdit*>("1017")->text(), "ctrl+=");
    f.ShowTab(0);
    ASSERT_TRUE(f.Sheet().OnSave());
    EXPECT_TRUE(f.platform.messages.isEmpty()) << f.platform.messages.join('|').toStdString();
    // The leading line feed in each pattern makes sure the binding starts its line, so "= = climb"
    // cannot match the tail of a longer one.
    for (const char* line : {"\nctrl+= = jump\r\n", "\n= = climb\r\n"})
        EXPECT_NE(f.KeymapOnDisk().find(line), std::string::npos) << line << f.KeymapOnDisk();

    // A second editor in its own folder starts from the saved bytes, so the rows it shows can come
    // from the file alone.
    EditorFixture again;
    ASSERT_TRUE(again.Start(f.OptionsOnDisk(), f.KeymapOnDisk()));
    QWidget* shown = again.ShowTab(4);
    EXPECT_EQ(shown->findChild<QLineEdit*>("1017")->text(), "ctrl+=");
    EXPECT_EQ(shown->findChild<QLineEdit*>("1018")->text(), "=");
}

TEST(KeymapPages, TheStoredLayoutChoosesTheKeyboard)
{
    EditorFixture f;
    // The preference is written before Start, so it is in place when the editor and its pages are
    // created.
    f.preferences.WriteSetting("Keyboard", "azerty");
    ASSERT_TRUE(f.Start());
    QWidget* cheats = f.ShowTab(7);
    QString title;
    // Button 1193 means "q" on Azerty, so the binding comes out as ctrl+q; on Qwerty it would be
    // ctrl+a.
    f.platform.onModal = Clicking({1205, 1193}, &title);
    cheats->findChild<QToolButton*>("1218")->click(); // toggle_sun
    EXPECT_EQ(title, "Key Definition (Azerty Keyboard)");
    f.ShowTab(0);
    std::string bytes = f.app->Keymap().Bytes();
    EXPECT_NE(bytes.find("[CHEAT COMMANDS]\r\nctrl+f = toggle_avatar_fly\r\nctrl+q = toggle_sun\r\n"), std::string::npos) << bytes;
}

TEST(KeymapPages, RefusedTextIsNotStoredAndSaid)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* move = f.ShowTab(4);
    // A semicolon would start a comment in the file, so the row's text is refused on leaving and
    // the old binding "space" stays.
    move->findChild<QLineEdit*>("1017")->setText("ctrl+;");
    f.ShowTab(0);
    EXPECT_EQ(f.app->Keymap().GetString("jump", 0), "space");
    // One message for the one bad row; its text ends with the row's label, which tells the user
    // where to look.
    ASSERT_EQ(f.platform.messages.size(), 1);
    EXPECT_TRUE(f.platform.messages[0].endsWith("Jump"));
}

TEST(KeymapPages, TheyWarnWhenTheGameReadsAnotherKeyMap)
{
    EditorFixture f;
    std::string options = FullOptionsIni();
    // 26 is the length of "Current_Keymap=default.kmp", so exactly that text is exchanged and the
    // line end stays.
    options.replace(options.find("Current_Keymap=default.kmp"), 26, "Current_Keymap=mine.kmp");
    ASSERT_TRUE(f.Start(options));
    QWidget* move = f.ShowTab(4);
    auto* note = move->findChild<QLabel*>("keymapNote");
    // isHidden looks at the label's own flag, so the check holds whether or not the window is on
    // screen.
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains("mine.kmp"));
    EditorFixture g;
    ASSERT_TRUE(g.Start());
    EXPECT_TRUE(g.ShowTab(4)->findChild<QLabel*>("keymapNote")->isHidden());
}

} // namespace

namespace {

TEST(KeymapTables, EveryRowStandsOnScreenOnce)
{
    // rows exceeds commands where a row has an edit but a null command: one such row in the
    // movement table (26 and 25) and five in the engine table (24 and 19).
    struct Case {
        const KeymapPageTable* table;
        size_t rows, commands;
    } cases[] = {
        {&MovementKeysTable(), 26, 25}, {&InteractionKeysTable(), 30, 30}, {&EngineKeysTable(), 24, 19}, {&CheatKeysTable(), 17, 17}};
    for (const Case& c : cases) {
        std::vector<int> placed, edits;
        for (const auto& column : c.table->columns)
            for (const KeymapGroup& group : column)
                placed.insert(placed.end(), group.edits.begin(), group.edits.end());
        size_t commands = 0;
        for (const KeymapRow& row : c.table->rows) {
            edits.push_back(row.edit);
            commands += row.command != nullptr;
        }
        std::sort(placed.begin(), placed.end());
        std::sort(edits.begin(), edits.end());
        // Sorted, the two lists must agree number for number: a row left out of the layout fails,
        // and so does a placed edit without a row.
        EXPECT_EQ(placed, edits) << c.table->title;
        EXPECT_EQ(edits.size(), c.rows) << c.table->title;
        EXPECT_EQ(commands, c.commands) << c.table->title;
        // Equal lists could still share a repeated number. Sorting has put repeats side by side,
        // where adjacent_find sees them.
        EXPECT_EQ(std::adjacent_find(edits.begin(), edits.end()), edits.end()) << c.table->title;
    }
}

} // namespace
