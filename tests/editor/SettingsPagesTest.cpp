/*
 * Checks what the settings pages show for stored values and what they write back. Most checks are
 * rows of one parameterised test: a row patches the sample options, starts the editor, shows a
 * tab, reads one control by its numeric object name, may edit it, and then moves to another tab,
 * which makes the page write. The other tests cover effects that do not wait for that move, such
 * as choosing a video mode, and the loading, tooltips and focus of controls. Results are read from
 * the options in memory, so no save is needed.
 */
#include "editor/CSettingsPage.h"
#include "editor/CSetupSheet.h"
#include "editor/CSpinEdit.h"
#include "tests/editor/EditorFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a control shows: a field's text, a check box 1 or 0, a combo's text, a slider's position.
QString Shown(QWidget* control)
{
    if (auto* spin = qobject_cast<CSpinEdit*>(control))
        return spin->Text();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? "1" : "0";
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return QString::number(slider->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    // No row expects this mark, so a control of another type fails the comparison.
    return "?";
}

// Replaces a field's text with real key events, so the field reacts as it does to a user. The line
// edit is looked for inside the control first, as in a number field, and otherwise the control has
// to be one itself.
void Type(QWidget* control, const QString& text)
{
    auto* edit = control->findChild<QLineEdit*>();
    if (!edit)
        edit = qobject_cast<QLineEdit*>(control);
    // The old text is removed by a key of its own, because typing an empty text sends no keys and
    // would leave the field as it was.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void Choose(QWidget* control, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    int index = combo->findText(text);
    // A fatal check in a helper ends only the helper; the calling test goes on with the combo
    // unchanged.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by hand
    // to reach slots that wait for it.
    emit combo->activated(index);
}

// One row of the page test. Rows are filled by position, so the order of the fields matters to all
// of them.
struct PageCase {
    const char* name;
    int tab;
    std::vector<std::pair<std::string, std::string>> replace; // line texts in the fixture, "" removes
    int control;
    // What Shown returns once the page is up and before the edit runs.
    const char* shown;
    std::function<void(QWidget*)> edit; // on the control; null: untouched
    std::vector<std::string> expected;  // lines (CR LF ends) that the file holds after the page is left
    std::vector<std::string> absent;    // lines it must not hold
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase; failures then print the row's name instead of its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Builds the row's options file. The search has a CR LF on both sides, so only a whole line
// matches and a key that ends another key's name is not mistaken for it. The replacement starts
// after the leading CR LF and takes in the trailing one: MusicVolume=70 has 14 characters and 16
// are replaced, so a removed line leaves no blank line behind.
std::string Patched(const PageCase& c)
{
    std::string text = FullOptionsIni();
    for (const auto& [from, to] : c.replace) {
        size_t at = text.find("\r\n" + from + "\r\n");
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at + 2, from.size() + 2, to.empty() ? "" : to + "\r\n");
    }
    return text;
}

class SettingsPages : public ::testing::TestWithParam<PageCase> {};

// The values in the rows follow from unit changes. A cache of 24000000 bytes shows as 23437
// kilobytes and is written as 23437 * 1024 = 23999488. A missing number counts as -1, which
// unsigned is 4294967295 and shows as 4194303 kilobytes, yet is written as -1 again. A display
// time of 2500 ms shows as 2 seconds and is written as 2000.
TEST_P(SettingsPages, ShowEditAndWriteBack)
{
    const PageCase& c = GetParam();
    EditorFixture f;
    ASSERT_TRUE(f.Start(Patched(c)));
    QWidget* page = f.ShowTab(c.tab);
    QWidget* control = page->findChild<QWidget*>(QString::number(c.control));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Shown(control), c.shown);
    if (c.edit)
        c.edit(control);
    // Moving to another tab is what makes the page write; tab 0 needs a different neighbour from
    // the others.
    f.ShowTab(c.tab == 0 ? 1 : 0);
    std::string bytes = f.app->Options().Bytes();
    // The CR LF fixes only the end of the match, so a row that has to prove the section lists the
    // section header and the lines between as well.
    for (const std::string& line : c.expected)
        EXPECT_NE(bytes.find(line + "\r\n"), std::string::npos) << line << "\n" << bytes;
    for (const std::string& line : c.absent)
        EXPECT_EQ(bytes.find(line + "\r\n"), std::string::npos) << line;
    // What a page writes it shows again: leaving it a second time changes nothing.
    f.ShowTab(c.tab);
    bytes = f.app->Options().Bytes();
    f.ShowTab(c.tab == 0 ? 1 : 0);
    EXPECT_EQ(f.app->Options().Bytes(), bytes);
}

// This and the helpers below build a row's edit step. What they capture is held by value, since
// the step runs after the helper has returned.
auto Key(int key)
{
    return [key](QWidget* w) { QTest::keyClick(w->findChild<QLineEdit*>(), static_cast<Qt::Key>(key)); };
}
// Only the pointer is kept, so the text has to outlive the tests, as a literal does.
auto Typed(const char* text)
{
    return [text](QWidget* w) { Type(w, text); };
}
auto Chosen(const char* text)
{
    return [text](QWidget* w) { Choose(w, text); };
}
auto Slid(int value)
{
    return [value](QWidget* w) { qobject_cast<QSlider*>(w)->setValue(value); };
}
auto Clicked()
{
    // The click lands near the left edge, where the box is drawn, because the middle of a wide
    // check box can miss the part that reacts.
    return [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, w->height() / 2)); };
}

// Rows without an edit show what leaving an untouched page does. A combo that matches no stored
// value shows no text and leaves the stored one alone, while a missing check box value is written
// as 0. A gamma of 2.5 is beyond the slider, which stops at 200, and still has to be kept as
// 2.500000 and not cut to 2. A missing key is added as the second line of its section, which is
// why such rows list the first line too.
INSTANTIATE_TEST_SUITE_P(
    Pages, SettingsPages,
    ::testing::Values(
        // Performance
        PageCase{"mesh_cache_written_in_whole_kilobytes", 0, {{"MeshCacheMemorySize=6291456", "MeshCacheMemorySize=24000000"}}, 1068, "23437", nullptr, {"MeshCacheMemorySize=23999488"}, {}},
        PageCase{"mesh_cache_in_kilobytes", 0, {}, 1068, "6144", Typed("8192"), {"MeshCacheMemorySize=8388608"}, {}},
        PageCase{"missing_mesh_cache_shows_unsigned_kilobytes", 0, {{"MeshCacheMemorySize=6291456", ""}}, 1068, "4194303", nullptr, {"MeshCacheMemorySize=-1"}, {}},
        PageCase{"kilobytes_beyond_32_bits_written_as_the_largest", 0, {}, 1068, "6144", Typed("5000000"), {"MeshCacheMemorySize=2147483647"}, {}},
        PageCase{"stored_minus_one_mesh_cache_unsigned", 0, {{"MeshCacheMemorySize=6291456", "MeshCacheMemorySize=-1"}}, 1068, "4194303", nullptr, {"MeshCacheMemorySize=-1"}, {}},
        PageCase{"typed_number_not_clamped", 0, {}, 1051, "4000", Typed("60000"), {"FarClippingPlaneDistance=60000"}, {}},
        PageCase{"arrow_steps", 0, {}, 1054, "100", Key(Qt::Key_Up), {"CameraZoom=101"}, {}},
        PageCase{"arrow_stops_at_range", 0, {{"DeadPoolSize=32", "DeadPoolSize=128"}}, 1064, "128", Key(Qt::Key_Up), {"DeadPoolSize=128"}, {}},
        PageCase{"combo_without_text_writes_nothing", 0, {{"PoofOptimize=1", "PoofOptimize=7"}}, 1071, "", nullptr, {"PoofOptimize=7"}, {}},
        PageCase{"combo_choice", 0, {}, 1071, "non-critical particles calculated but not transformed", Chosen("no optimization"), {"PoofOptimize=0"}, {}},
        PageCase{"missing_check_written_unchecked", 0, {{"UseTerrainDetailLevels=1", ""}}, 1070, "0", nullptr, {"[Performance]\r\nFarClippingPlaneDistance=4000\r\nUseTerrainDetailLevels=0"}, {}},
        PageCase{"missing_check_written_when_clicked", 0, {{"UseTerrainDetailLevels=1", ""}}, 1070, "0", Clicked(), {"[Performance]\r\nFarClippingPlaneDistance=4000\r\nUseTerrainDetailLevels=1"}, {}},
        // Sound
        PageCase{"real_times_100_steps", 1, {}, 1074, "50", Key(Qt::Key_Up), {"Rolloff=0.510000"}, {}},
        PageCase{"speaker_config_without_text", 1, {{"SpeakerConfig=4", "SpeakerConfig=6"}}, 1004, "", nullptr, {"SpeakerConfig=6"}, {}},
        PageCase{"volume_slider", 1, {}, 1081, "90", Slid(80), {"MasterVolume=80"}, {}},
        PageCase{"missing_volume_written_at_the_slider", 1, {{"MusicVolume=70", ""}}, 1080, "0", nullptr, {"MusicVolume=0"}, {}},
        PageCase{"hidden_enable3d_kept", 1, {}, 1000, "1", nullptr, {"Enable3D=1"}, {}},
        PageCase{"conversation_switch_in_its_section", 1, {}, 1015, "1", Clicked(), {"[Conversation]\r\nEnableAudio=0"}, {}},
        PageCase{"device_shown_only", 1, {}, 1002, "Primary Sound Driver", nullptr, {"DeviceName=Primary Sound Driver"}, {}},
        // Lighting
        PageCase{"gamma_written_as_real", 2, {}, 1093, "125", nullptr, {"GammaRed=1.250000"}, {}},
        PageCase{"gamma_slider", 2, {}, 1095, "80", Slid(120), {"GammaBlue=1.200000", "GammaRed=1.250000"}, {}},
        PageCase{"gamma_beyond_the_slider_kept", 2, {{"GammaRed=1.25", "GammaRed=2.5"}}, 1093, "200", nullptr, {"GammaRed=2.500000"}, {}},
        PageCase{"missing_gamma_written_as_its_number", 2, {{"GammaGreen=1.000000", ""}}, 1094, "0", nullptr, {"[Video]\r\nGammaRed=1.250000\r\nGammaGreen=-1.000000"}, {}},
        PageCase{"missing_light_quality_written_low", 2, {{"LightQuality=2", ""}}, 1028, "Low", nullptr, {"LightQuality=1"}, {}},
        PageCase{"skip_frames_of_lighting_only", 2, {}, 1025, "2", Typed("9"), {"AvatarSkipFrames=1\r\nMoveDelta=10", "[Lighting]\r\nFlicker=1\r\nFlickerRange=100\r\nSkipFrames=9", "SkipFrames=3"}, {}},
        // Game
        PageCase{"milliseconds_as_seconds", 3, {}, 1034, "2", Typed("3"), {"TooltipDisplayTime=3000"}, {}},
        PageCase{"milliseconds_written_in_whole_seconds", 3, {}, 1034, "2", nullptr, {"TooltipDisplayTime=2000"}, {}},
        PageCase{"stored_minus_one_milliseconds_unsigned", 3, {{"TooltipDisplayTime=2500", "TooltipDisplayTime=-1"}}, 1034, "4294967", nullptr, {"TooltipDisplayTime=-1"}, {}},
        PageCase{"rasterizer_without_text", 3, {{"Game Rasterizer=2", "Game Rasterizer=1"}}, 1004, "", nullptr, {"Game Rasterizer=1"}, {}},
        PageCase{"lower_case_language_shows_none", 3, {{"Language=En", "Language=en"}}, 1142, "", nullptr, {"Language=en"}, {}},
        PageCase{"language_choice", 3, {}, 1142, "English", Chosen("French"), {"Language=Fr"}, {}},
        PageCase{"cleared_movie_path_removed", 3, {}, 1036, "movies", Typed(""), {}, {"MoviePath=movies"}},
        PageCase{"lod_scale_times_100", 3, {}, 1048, "100", Typed("150"), {"LODScale=1.500000"}, {}},
        PageCase{"video_mode_shown", 3, {}, 1144, "800 x 600 x 16", nullptr, {"GameScreenWidth=800"}, {}},
        PageCase{"unknown_video_mode_kept", 3, {{"GameScreenWidth=800", "GameScreenWidth=1111"}}, 1144, "", nullptr, {"GameScreenWidth=1111"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GamePage, ChoosingAVideoModeWritesTheScreenKeysAtOnce)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* page = f.ShowTab(3);
    auto* modes = page->findChild<QComboBox*>("1144");
    QStringList items;
    for (int i = 0; i < modes->count(); ++i)
        items << modes->itemText(i);
    EXPECT_EQ(items, (QStringList{"640 x 480 x 16", "800 x 600 x 16", "800 x 600 x 32", "1024 x 768 x 32"}));
    // The page is not left before the checks, so the choice itself has to write all three keys.
    Choose(modes, "1024 x 768 x 32");
    EXPECT_EQ(f.app->Options().GetInteger("GameScreenWidth", 6), 1024);
    EXPECT_EQ(f.app->Options().GetInteger("GameScreenHeight", 6), 768);
    EXPECT_EQ(f.app->Options().GetInteger("GameScreenDepth", 6), 32);
}

TEST(GamePage, TrapErrorsEnablesShowErrors)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* page = f.ShowTab(3);
    auto* trap = page->findChild<QCheckBox*>("1018");
    auto* show = page->findChild<QCheckBox*>("1019");
    EXPECT_TRUE(show->isEnabled());
    // setChecked sends toggled but not clicked, so the page has to follow the state of the box and
    // not just the mouse.
    trap->setChecked(false);
    EXPECT_FALSE(show->isEnabled());
}

TEST(SettingsPage, TooltipsFollowTheMenuAndSlidersShowTheirNumber)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* page = f.ShowTab(1);
    EXPECT_EQ(page->findChild<QWidget*>("1004")->toolTip(), "Speaker Configuration.");
    // Tooltips are on after the start, so one trigger turns them off, also on the page already
    // shown.
    f.Sheet().Action(CSetupSheet::Tooltips)->trigger();
    EXPECT_FALSE(f.Sheet().Action(CSetupSheet::Tooltips)->isChecked());
    EXPECT_TRUE(page->findChild<QWidget*>("1004")->toolTip().isEmpty());
    page->findChild<QSlider*>("1081")->setValue(42);
    EXPECT_EQ(page->findChild<QLabel*>("1117")->text(), "42");
}

TEST(SettingsPage, UnshownPagesAreNotReloadedAndOpenReloadsShownOnes)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* page = f.ShowTab(0);
    std::string other = FullOptionsIni();
    // CameraZoom=100 is 14 characters long, so exactly that text is replaced and the line end
    // stays.
    other.replace(other.find("CameraZoom=100"), 14, "CameraZoom=777");
    testsupport::writeWholeFile(f.dir.file("other.ini"), other);
    f.platform.chosenPath = QString::fromStdString(f.dir.file("other.ini"));
    f.Sheet().Action(CSetupSheet::Open)->trigger();
    EXPECT_EQ(Shown(page->findChild<QWidget*>("1054")), "777");
    // The Sound page has its controls (the sheet is sized for them) but was never loaded.
    auto* sound = qobject_cast<CSettingsPage*>(f.Sheet().Page(1));
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->IsInitialised());
    EXPECT_EQ(Shown(sound->Control(1004)), "");
}

} // namespace

namespace {

TEST(GamePage, TheMovieFolderButtonStoresTheChosenFolder)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* page = f.ShowTab(3);
    auto* button = page->findChild<QAbstractButton*>("1132");
    ASSERT_NE(button, nullptr);
    // The button is hidden, but click() still works on it, since Qt refuses it only for a disabled
    // button.
    EXPECT_TRUE(button->isHidden());
    f.platform.chosenPath = "/srv/game/movies";
    button->click();
    EXPECT_EQ(f.platform.chooserFolders, QStringList{QString::fromStdString(f.dir.path())});
    EXPECT_EQ(f.app->Options().GetString("MoviePath", 6), "/srv/game/movies");
    EXPECT_EQ(Shown(page->findChild<QWidget*>("1036")), "/srv/game/movies");

    // A folder whose name the settings file cannot hold is reported and changes nothing.
    f.platform.chosenPath = "/srv/game/new\nmovies";
    // The line break in the name would end the entry's line too early, so the earlier folder has
    // to stay both stored and shown.
    button->click();
    ASSERT_EQ(f.platform.messages.size(), 1);
    EXPECT_TRUE(f.platform.messages.front().contains("movie folder was not stored")) << f.platform.messages.front().toStdString();
    EXPECT_EQ(f.app->Options().GetString("MoviePath", 6), "/srv/game/movies");
    EXPECT_EQ(Shown(page->findChild<QWidget*>("1036")), "/srv/game/movies");
}

} // namespace

namespace {

TEST(SpinEdit, KeepsTypedTextWhenTheFocusMoves)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    f.Sheet().show();
    f.Sheet().activateWindow();
    // Qt gives a widget the keyboard focus only in an active window, so the moves below mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Sheet()));
    QWidget* page = f.ShowTab(0);
    auto* far = page->findChild<CSpinEdit*>("1051");
    auto* zoom = page->findChild<CSpinEdit*>("1054");
    // A large number, an empty text and a negative one are the kinds of input a standard spin box
    // refuses or corrects.
    for (const char* text : {"60000", "", "-5"}) {
        far->setFocus();
        Type(far, text);
        zoom->setFocus();
        QApplication::processEvents();
        // Without this check the text could pass simply because the focus had never moved.
        ASSERT_TRUE(zoom->hasFocus());
        EXPECT_EQ(far->Text(), text);
    }
}

} // namespace
