/*
 * Drives the whole editor through its sheet: starting, opening and saving files, closing, the
 * tray, the help file and the layout. A test starts the application on a fixture's folder,
 * preferences and platform, then triggers menu actions or window events. The fixture's answers and
 * chosenPath act as the user's replies and are set before the action that asks for them. Outcomes
 * are read from the options and key map in memory, the files on disk, the preferences and the
 * messages the platform has recorded, so a test can tell an edit held in memory from one that was
 * saved.
 */
#include "editor/COptionsFile.h"
#include "editor/CSetupSheet.h"
#include "editor/CSpinEdit.h"
#include "editor/RequiredKeys.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Answer = CEditorPlatform::Answer;

// Removes the line and its CR LF. A line that is not found is recorded as a failure, and erasing
// from npos then throws std::out_of_range, so the test does not go on with an unchanged text.
// Start= matches only where the value is empty, because the CR LF has to follow at once.
std::string Without(std::string text, const std::string& line)
{
    size_t at = text.find(line + "\r\n");
    EXPECT_NE(at, std::string::npos) << line;
    return text.erase(at, line.size() + 2);
}

// Ties the list of required keys to the installed settings file. Opening a file that lacks one of
// them is refused, so a key added to the list has to be in that file as well.
TEST(EditorStart, TheInstalledSettingsFileHoldsEveryRequiredKey)
{
    COptionsFile installed;
    ASSERT_TRUE(installed.Load(INSTALLED_OPTIONS_INI));
    for (const char* key : RequiredKeys)
        EXPECT_TRUE(installed.HasKey(key)) << key;
}

TEST(EditorStart, MissingFileEndsWithItsMessageAndExitCodeOne)
{
    struct Case {
        bool options, keymap;
        const char* message;
    } cases[] = {
        {false, true, "         Options.Ini file not found.\n\nPut this file in the Tavorin main directory."},
        {true, false, "         Default.kmp file not found.\n\nPut this file in the Tavorin main directory."},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        // An empty text stands for a file that is not there, so each case lacks just one of the
        // two.
        EXPECT_FALSE(f.Start(c.options ? FullOptionsIni() : "", c.keymap ? SampleKeymap() : ""));
        EXPECT_EQ(f.app->ExitCode(), 1);
        EXPECT_EQ(f.app->Sheet(), nullptr);
        EXPECT_EQ(f.platform.messages, QStringList{QString::fromLatin1(c.message)});
        // Run has to return the code of the failed start at once; waiting for events with no sheet
        // would hang the test.
        EXPECT_EQ(f.app->Run(), 1);
    }
}

TEST(EditorStart, ShowsTitledSheetWithEightTabsMenusAndCheckMarks)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    CSetupSheet& sheet = f.Sheet();
    EXPECT_EQ(sheet.windowTitle(), "Tavorin: Orvalis Roduduza Setup (Beta 6) - Beta Test Version 2 (Jul 30 2001)");
    QStringList tabs;
    for (int i = 0; i < sheet.Tabs()->count(); ++i)
        tabs << sheet.Tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Performance Settings", "Sound Settings", "Lighting Settings", "Game Settings", "Move Keys",
                                 "Journal Keys", "Engine Keys", "Cheat Keys"}));
    QStringList menus;
    for (QAction* action : sheet.findChild<QMenuBar*>()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Configs", "&Keyboard", "&Help"}));
    // In Qt a double ampersand shows as one and a single ampersand marks the shortcut letter, so
    // the menu reads Save & Exit with the v underlined.
    EXPECT_EQ(sheet.Action(CSetupSheet::SaveAndExit)->text(), "Sa&ve && Exit");
    EXPECT_TRUE(sheet.Action(CSetupSheet::Tooltips)->isChecked());
    EXPECT_TRUE(sheet.Action(CSetupSheet::Splash)->isChecked());
    EXPECT_TRUE(sheet.Action(CSetupSheet::Qwerty)->isChecked());
    EXPECT_FALSE(sheet.Action(CSetupSheet::Azerty)->isChecked());
    // The preferences were not set beforehand, so the start itself has to store its defaults.
    EXPECT_EQ(f.preferences.ReadSetting("Splash"), "true");
    EXPECT_EQ(f.preferences.ReadSetting("Keyboard"), "qwerty");
}

TEST(EditorStart, KeyboardLayoutIsKeptFromOneStartToTheNext)
{
    EditorFixture f;
    // Written before Start, because the sheet takes its check marks from the preferences while it
    // starts.
    f.preferences.WriteSetting("Keyboard", "azerty");
    f.preferences.WriteSetting("Splash", "false");
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.Sheet().Action(CSetupSheet::Azerty)->isChecked());
    EXPECT_FALSE(f.Sheet().Action(CSetupSheet::Splash)->isChecked());
    EXPECT_EQ(f.preferences.ReadSetting("Keyboard"), "azerty");
    EXPECT_EQ(f.preferences.ReadSetting("Splash"), "false");

    f.Sheet().Action(CSetupSheet::Qwerty)->trigger();
    EXPECT_EQ(f.preferences.ReadSetting("Keyboard"), "qwerty");
    EXPECT_TRUE(f.Sheet().Action(CSetupSheet::Qwerty)->isChecked());
    EXPECT_FALSE(f.Sheet().Action(CSetupSheet::Azerty)->isChecked());
    // A lone checkable action loses its mark when triggered again; the chosen layout has to keep
    // it.
    f.Sheet().Action(CSetupSheet::Qwerty)->trigger(); // already qwerty: nothing changes
    EXPECT_TRUE(f.Sheet().Action(CSetupSheet::Qwerty)->isChecked());
    f.Sheet().Action(CSetupSheet::Splash)->trigger();
    EXPECT_EQ(f.preferences.ReadSetting("Splash"), "true");
    EXPECT_TRUE(f.Sheet().Action(CSetupSheet::Splash)->isChecked());
}

TEST(EditorStart, FilesAreFoundWithoutRegardToCaseAndSavedUnderTheirOwnNames)
{
    EditorFixture f;
    testsupport::writeWholeFile(f.dir.file("OPTIONS.INI"), FullOptionsIni());
    testsupport::writeWholeFile(f.dir.file("default.kmp"), "[MOVEMENT COMMANDS]\nw  =  forward\n");
    // The application is built by hand here, since the fixture's Start takes file texts but no
    // file names.
    f.app = std::make_unique<CSetupApp>(f.platform, f.preferences, QString::fromStdString(f.dir.path()));
    ASSERT_TRUE(f.app->InitInstance(false));
    // The key map is normalised in memory only.
    EXPECT_EQ(testsupport::readWholeFile(f.dir.file("default.kmp")), "[MOVEMENT COMMANDS]\nw  =  forward\n");
    // Nothing was edited, yet the save writes the normalised key map: single blanks around the
    // equals sign and CR LF line ends. The names keep the case they were found in.
    ASSERT_TRUE(f.Sheet().OnSave());
    EXPECT_EQ(testsupport::readWholeFile(f.dir.file("default.kmp")), "[MOVEMENT COMMANDS]\r\nw = forward\r\n");
    EXPECT_EQ(testsupport::readWholeFile(f.dir.file("OPTIONS.INI")), FullOptionsIni());
}

TEST(EditorFiles, OpenOfAFileLackingAKeyNamesItAndChangesNothing)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // The second case keeps the missing key behind a semicolon, so a plain search of the text
    // would find it; the check has to treat that line as a comment.
    struct Case {
        std::string text;
        const char* missing;
    } cases[] = {
        {Without(FullOptionsIni(), "Start="), "Start"},
        {Without(FullOptionsIni(), "QuickSpellTargeting=0") + ";QuickSpellTargeting=0\r\n", "QuickSpellTargeting"},
    };
    for (const Case& c : cases) {
        testsupport::writeWholeFile(f.dir.file("other.ini"), c.text);
        // Each round compares the complete list of messages, so those of the round before have to
        // go.
        f.platform.messages.clear();
        f.platform.chosenPath = QString::fromStdString(f.dir.file("other.ini"));
        f.Sheet().Action(CSetupSheet::Open)->trigger();
        EXPECT_EQ(f.platform.messages, (QStringList{QStringLiteral("INI File Error !\nSome settings are missing, ex:") + c.missing,
                                                    "Bad INI File"}));
        // A refused file must not become the current one, or the next save would write over it.
        EXPECT_EQ(f.app->Options().GetFileName(), f.dir.file("options.ini"));
    }
    EXPECT_EQ(f.platform.chooserTitles.front(), "Open Ini File");
    EXPECT_EQ(f.platform.chooserFolders.front(), QString::fromStdString(f.dir.path()));
}

TEST(EditorFiles, OpenThenSaveWritesTheOpenedFileAndSaveAsTheChosenOne)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // A required key in another section still passes the check.
    std::string other = Without(FullOptionsIni(), "SpeedFactor=2") + "[Extra]\r\nSpeedFactor=4\r\n";
    testsupport::writeWholeFile(f.dir.file("other.ini"), other);
    f.platform.chosenPath = QString::fromStdString(f.dir.file("other.ini"));
    f.Sheet().Action(CSetupSheet::Open)->trigger();
    EXPECT_TRUE(f.platform.messages.isEmpty()) << f.platform.messages.join('|').toStdString();
    // The text is set in the field alone and the page is not left, so the save has to collect the
    // page's values before it writes.
    f.Sheet().Page(0)->findChild<QWidget*>("1055")->findChild<QLineEdit*>()->setText("444");
    f.Sheet().Action(CSetupSheet::Save)->trigger();
    EXPECT_NE(testsupport::readWholeFile(f.dir.file("other.ini")).find("CameraDistance=444\r\n"), std::string::npos);
    EXPECT_EQ(f.OptionsOnDisk(), FullOptionsIni());

    f.platform.chosenPath = QString::fromStdString(f.dir.file("third.ini"));
    // The key map is changed directly, without a page, to show that saving the options under a new
    // name also writes the key map, to its usual file.
    f.app->Keymap().SetString("climb", 0, "c");
    f.Sheet().Action(CSetupSheet::SaveAs)->trigger();
    EXPECT_NE(testsupport::readWholeFile(f.dir.file("third.ini")).find("CameraDistance=444\r\n"), std::string::npos);
    EXPECT_NE(f.KeymapOnDisk().find("c = climb\r\n"), std::string::npos);
    // The chosen file becomes the current one, so a later plain save goes there.
    EXPECT_EQ(f.app->Options().GetFileName(), f.dir.file("third.ini"));
    EXPECT_EQ(f.platform.chooserTitles.back(), "Save Ini File as");
}

TEST(EditorFiles, VisitingEveryPageAndSavingWritesTheShownValuesAndKeepsTheRest)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // A page writes its values when it is left, so each tab is shown in turn; the return to tab 0
    // afterwards makes the last page write too.
    for (int i = 0; i < 8; ++i)
        f.ShowTab(i);
    f.ShowTab(0);
    ASSERT_TRUE(f.Sheet().OnSave());
    // Reals are written with six decimals and seconds in whole units; every other line already
    // holds what its page writes.
    std::string expected = FullOptionsIni();
    const std::pair<std::string, std::string> rewritten[] = {
        {"GammaRed=1.25", "GammaRed=1.250000"},   {"GammaBlue=0.8", "GammaBlue=0.800000"},
        {"TooltipDisplayTime=2500", "TooltipDisplayTime=2000"}, {"LODScale=1.0", "LODScale=1.000000"},
        {"MinDist=1.0", "MinDist=1.000000"},      {"Rolloff=0.5", "Rolloff=0.500000"},
    };
    for (const auto& [from, to] : rewritten) {
        size_t at = expected.find("\r\n" + from + "\r\n");
        ASSERT_NE(at, std::string::npos) << from;
        // Only the text between the two line ends is exchanged. The sample's 2500 ms, for example,
        // shows as 2 seconds and comes back as 2000.
        expected.replace(at + 2, from.size(), to);
    }
    EXPECT_EQ(f.OptionsOnDisk(), expected);
    EXPECT_EQ(f.KeymapOnDisk(), SampleKeymap());
    EXPECT_TRUE(f.platform.messages.isEmpty());
}

TEST(EditorFiles, AFailedSaveIsReported)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // The folder named missing was never made, so the file cannot be created there.
    f.platform.chosenPath = QString::fromStdString(f.dir.file("missing/options.ini"));
    f.Sheet().Action(CSetupSheet::SaveAs)->trigger();
    ASSERT_EQ(f.platform.messages.size(), 1);
    EXPECT_TRUE(f.platform.messages[0].startsWith("Unable to write:")) << f.platform.messages[0].toStdString();
    // The name changes only after a successful write, so a later save still goes to the old file.
    EXPECT_EQ(f.app->Options().GetFileName(), f.dir.file("options.ini"));
}

TEST(EditorClose, EnterAndEscapeCloseNothingAndUnsavedEditsAreAskedFor)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    CSetupSheet& sheet = f.Sheet();
    sheet.show();
    auto* far = sheet.Page(0)->findChild<QWidget*>("1051");
    far->setFocus();
    // Escape rejects a Qt dialog and Return presses its default button; neither may close the
    // sheet while the user is in a field.
    QTest::keyClick(far, Qt::Key_Escape);
    QTest::keyClick(far, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());

    // The edit exists only in the field at this point, so closing has to take it over before it
    // decides whether to ask.
    far->findChild<QLineEdit*>()->setText("4321");
    f.platform.answers = {Answer::Cancel};
    sheet.Action(CSetupSheet::Exit)->trigger();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(f.platform.messages.size(), 1);
    // Queued anew, because the second attempt to close asks again; a yes saves and then lets the
    // sheet close.
    f.platform.answers = {Answer::Yes};
    sheet.close();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_NE(f.OptionsOnDisk().find("FarClippingPlaneDistance=4321\r\n"), std::string::npos);
}

TEST(EditorClose, AnsweringNoLeavesTheDiskAlone)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    f.Sheet().show();
    // Changed directly in memory, which is enough to mark the options as modified without a page.
    f.app->Options().SetInteger("SpeedFactor", 6, 9);
    f.platform.answers = {Answer::No};
    f.Sheet().close();
    EXPECT_FALSE(f.Sheet().isVisible());
    EXPECT_EQ(f.OptionsOnDisk(), FullOptionsIni());
}

TEST(EditorTray, MinimisingWaitsInTheTrayAndRestoringComesBack)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    CSetupSheet& sheet = f.Sheet();
    sheet.show();
    sheet.setWindowState(Qt::WindowMinimized);
    // The window state change is handled through events, so they have to run before the result is
    // looked at.
    QApplication::processEvents();
    EXPECT_TRUE(sheet.InTray());
    EXPECT_FALSE(sheet.isVisible());
    // The fallback of -1 differs from both stored values, so a key that was never written cannot
    // pass for 0 or 1.
    EXPECT_EQ(f.preferences.GetProfileInt("StartUp", "StartOnTaskBar", -1), 1);
    sheet.OnTrayRestore();
    QApplication::processEvents();
    EXPECT_FALSE(sheet.InTray());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(f.preferences.GetProfileInt("StartUp", "StartOnTaskBar", -1), 0);

    f.platform.tray = false; // no tray: minimising leaves an ordinary minimised window
    sheet.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(sheet.InTray());
}

TEST(EditorHelp, OpensTheHelpFileOfTheEditorsFolderOrSaysItIsMissing)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    f.Sheet().Action(CSetupSheet::HelpTopics)->trigger();
    EXPECT_EQ(f.platform.messages, QStringList{"tunedeck.chm Help File not found !"});
    // The message names the file in lower case, but the file is found in any case and opened by
    // its real name.
    testsupport::writeWholeFile(f.dir.file("TuneDeck.chm"), "help");
    f.Sheet().Action(CSetupSheet::HelpTopics)->trigger();
    EXPECT_EQ(f.platform.openedFiles, QStringList{QString::fromStdString(f.dir.file("TuneDeck.chm"))});
}

} // namespace

namespace {

TEST(EditorTray, ShutdownAsksAboutUnsavedEdits)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    CSetupSheet& sheet = f.Sheet();
    sheet.show();
    sheet.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    ASSERT_TRUE(sheet.InTray());
    // An edit of the key map alone has to count as unsaved.
    f.app->Keymap().SetString("climb", 0, "c");
    f.platform.answers = {CEditorPlatform::Answer::Cancel};
    sheet.OnTrayShutdown();
    // A cancelled shutdown brings the sheet back from the tray, so the user can see what was left
    // unsaved.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(f.platform.messages.size(), 1);
    f.platform.answers = {CEditorPlatform::Answer::No};
    sheet.OnTrayShutdown();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(f.KeymapOnDisk(), SampleKeymap());
}

// At the size the sheet opens with, every page shows all of its controls inside the window, and
// every number field is wide enough for the widest number of its range and for what it shows.
TEST(EditorLayout, AtTheDefaultSizeEveryControlIsInsideAndEveryNumberFits)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    CSetupSheet& sheet = f.Sheet();
    sheet.show();
    QApplication::processEvents();
    // The size at opening is the measure for all pages; a page that made the sheet grow would
    // otherwise hide its own overflow.
    const QSize opened = sheet.size();
    for (int page = 0; page < sheet.Tabs()->count(); ++page) {
        QWidget* shown = f.ShowTab(page);
        QApplication::processEvents();
        ASSERT_TRUE(sheet.size() == opened) << "showing page " << page << " resized the sheet from " << opened.width()
                                            << "x" << opened.height() << " to " << sheet.width() << "x"
                                            << sheet.height();
        const QString name = sheet.Tabs()->tabText(page);
        for (QWidget* control : shown->findChildren<QWidget*>()) {
            // Hidden controls take no room, and a child that is a window of its own, such as a
            // popup, is not placed inside the sheet.
            if (!control->isVisible() || control->isWindow())
                continue;
            // A control's position is relative to its parent, so it is converted to the sheet's
            // coordinates before the two rectangles are compared.
            const QRect inSheet(control->mapTo(&sheet, QPoint(0, 0)), control->size());
            EXPECT_TRUE(sheet.rect().contains(inSheet))
                << name.toStdString() << ": " << control->metaObject()->className() << " "
                << control->objectName().toStdString() << " at " << inSheet.x() << "," << inSheet.y() << " "
                << inSheet.width() << "x" << inSheet.height() << " outside " << opened.width() << "x"
                << opened.height();
        }
        for (CSpinEdit* field : shown->findChildren<CSpinEdit*>()) {
            if (!field->isVisible())
                continue;
            const QLineEdit* edit = field->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            const QFontMetrics metrics = edit->fontMetrics();
            int widest = 0;
            // Both ends of the range are measured because a minus sign can make the smaller number
            // the wider one. The shown text is added because a stored or typed value may lie
            // outside the range.
            for (const QString& text : {QString::number(field->Minimum()), QString::number(field->Maximum()), field->Text()})
                widest = std::max(widest, metrics.horizontalAdvance(text));
            // The edit keeps two pixels clear on either side of its text.
            const QMargins margins = edit->textMargins();
            // The 4 is two pixels on each side: a contents width of 60 with no text margins leaves
            // 56 for the number.
            const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            EXPECT_LE(widest, room) << name.toStdString() << ": field " << field->objectName().toStdString()
                                    << " showing " << field->Text().toStdString();
        }
    }
}

} // namespace
