/*
 * Describes the game settings page as a table of fields handed to CSettingsPage and adds by hand
 * what the table leaves open: the list of video modes, the dependence of one check box on another,
 * and two hidden buttons. A video mode is one choice on screen but three integer keys in the file,
 * so mode_ holds the three numbers together. AfterLoad fills it from the file, OnVideoModeChosen
 * replaces it and writes at once, and WriteExtra writes it again. Controls are looked up by
 * number, so the numbers used in the methods must agree with the table.
 */
#include "editor/CGame.h"

#include "editor/CEditorPlatform.h"
#include "editor/COptionsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

constexpr int G = COptionsFile::Game;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType C = FieldType::Check;
constexpr FieldType B = FieldType::Combo;

// The order matters: index i here is index i of mode_ and the i-th number in a list text such as
// "1024 x 768 x 32". WriteExtra reacts to the first name only.
const char* const kScreenKeys[3] = {"GameScreenWidth", "GameScreenHeight", "GameScreenDepth"};

// The designated initializers must keep the order in which FieldSpec declares its members, or the
// table does not compile. The video mode has an empty key because its value lies in the three
// screen keys. Numbers in an item list are explicit values and not positions: the rasterizer list
// starts at 2. The language items all carry 0 and differ only in their texts. "Misc " with its
// trailing blank is a different group text from "Misc".
std::vector<FieldSpec> Fields()
{
    return {
        {.control = 1033, .label = "Tooltip Delay Time", .key = "TooltipDelayTime", .slot = G, .type = I, .group = "Tooltips", .spin = 1129, .minimum = 0, .maximum = 1000, .tooltip = "Lag before tool tips shows up"},
        {.control = 1034, .label = "Tooltip Display Time", .key = "TooltipDisplayTime", .slot = G, .type = FieldType::Milli, .group = "Tooltips", .spin = 1128, .minimum = 100, .maximum = 11000000, .tooltip = "Duration of tool tip", .unit = "x1000"},
        {.control = 1144, .label = "Video Mode", .key = "", .slot = G, .type = FieldType::VideoMode, .group = "Display"},
        {.control = 1004, .label = "Game Rasterizer", .key = "Game Rasterizer", .slot = G, .type = B, .group = "Display",
         .items = {{2, "DirectX 7 or Higher"}, {3, "Glide"}, {4, "DirectX 6.1"}}},
        {.control = 1008, .label = "Game Mip Map Level", .key = "GameMipMapLevel", .slot = G, .type = B, .group = "Display",
         .items = {{0, "Off"}, {1, "High Detail"}, {2, "Medium Detail"}, {3, "Low Detail"}}, .tooltip = "Mip-map level for textures"},
        {.control = 1047, .label = "Multi Pass Chromakey", .key = "MultiPassChromakey", .slot = G, .type = B, .group = "Display",
         .items = {{0, "Off"}, {1, "On"}, {2, "Best guess on D3D"}}, .tooltip = "multi-pass texture solution\r\n for 16-bit chromakey:"},
        {.control = 1046, .label = "Prompt For Device", .key = "PromptForDevice", .slot = G, .type = C, .group = "Display", .tooltip = "make Q7 prompt for your D3D device"},
        {.control = 1044, .label = "Force 4444 Alpha", .key = "Force4444Alpha", .slot = G, .type = C, .group = "Display", .tooltip = "set if D3D card does not support 32bit color (for 3dfx in D3D)"},
        {.control = 1050, .label = "LODs From Avatar     ", .key = "LODsFromAvatar", .slot = G, .type = C, .group = "Level of Details", .tooltip = "Are LOD levels set by distance\r\n from the Avatar, or camera"},
        {.control = 1038, .label = "Ignore Z for LODs     ", .key = "IgnoreZforLODs", .slot = G, .type = C, .group = "Level of Details", .tooltip = "Is Z ignored for LODs"},
        {.control = 1048, .label = "LOD Scale", .key = "LODScale", .slot = G, .type = FieldType::Real100, .group = "Level of Details", .spin = 1130, .minimum = 0, .maximum = 5000, .tooltip = "Scale factor for LOD distances.\r\nYou can change the distance at which objects\r\nchange their Level-Of-Detail by tuning this value. "},
        {.control = 1043, .label = "Disable WinKey", .key = "DisableWinKey", .slot = G, .type = C, .group = "Windows Keys", .tooltip = "disable Windows Key, Alt-Tab, Ctrl-Esc"},
        {.control = 1014, .label = "Quick Spell Targeting", .key = "QuickSpellTargeting", .slot = COptionsFile::Interface, .type = C, .group = "Windows Keys", .tooltip = "Spells are cast as soon\r\nas key is hit "},
        {.control = 1031, .label = "Default To Walking", .key = "DefaultToWalking", .slot = G, .type = C, .group = "Walking Speed", .tooltip = "To know if the avatar walks or run by default."},
        {.control = 1042, .label = "Speed Factor", .key = "SpeedFactor", .slot = G, .type = I, .group = "Walking Speed", .spin = 1131, .minimum = 1, .maximum = 10, .tooltip = "How much player's speed is sped up\r\n by when toggle_avatar_fast is used"},
        {.control = 1035, .label = "Show", .key = "Show GUI", .slot = G, .type = B, .group = "GUI",
         .items = {{0, "Full"}, {1, "Minimum"}, {2, "None"}}, .sorted = true, .tooltip = "toolbelt, life bars, etc."},
        {.control = 1032, .label = "Start TimeOf Day", .key = "StartTimeOfDay", .slot = G, .type = I, .group = "Time", .spin = 1136, .minimum = 0, .maximum = 2400},
        {.control = 1018, .label = "Trap Errors", .key = "TrapErrors", .slot = COptionsFile::System, .type = C, .group = "System Exceptions", .tooltip = "allow exception handling (traps errors)"},
        {.control = 1019, .label = "Show Errors", .key = "ShowErrors", .slot = COptionsFile::System, .type = C, .group = "System Exceptions", .tooltip = "show the crash"},
        {.control = 1040, .label = "Attack Hold Dur", .key = "AttackHoldDuration", .slot = G, .type = I, .group = "Misc", .spin = 1134, .minimum = 0, .maximum = 10000},
        {.control = 1045, .label = "Kbd Mouse Dist", .key = "KeyboardMouseDistance", .slot = G, .type = I, .group = "Misc", .spin = 1135, .minimum = 0, .maximum = 1000, .tooltip = "The \"Distance\" on-screen that an arrow keypress will move\r\nthe mouse pointer;adjusts the sensitivity of the arrow keys\r\nfor controlling the Avatar & on-screen pointer "},
        {.control = 1142, .label = "Language", .key = "Language", .slot = G, .type = FieldType::Language, .group = "Misc ",
         .items = {{0, "English", "En"}, {0, "French", "Fr"}, {0, "German", "De"}, {0, "Valley-Speak", "Vl"},
                   {0, "Swedish Chef", "Br"}, {0, "NewSpeak", "Ns"}, {0, "BrokenFin", "Fn"}},
         .sorted = true, .tooltip = "Select the language of the game."},
        {.control = 1041, .label = "Key Map File", .key = "Current_Keymap", .slot = COptionsFile::Interface, .type = FieldType::Text, .group = "Misc ", .tooltip = "The name of the file containing\r\nthe keymap you want to use."},
        {.control = 1036, .label = "Movie Path", .key = "MoviePath", .slot = G, .type = FieldType::Text, .group = "Misc ", .tooltip = "Where to find the Flics"},
    };
}

} // namespace

// The key list names the key of every field that has one, in an order of its own, and adds
// GameScreenWidth for the video mode, whose table entry has no key. A new field with a key
// therefore needs an entry in both places. The platform is kept as a reference and must outlive
// the page.
CGame::CGame(COptionsFile& file, const bool& tooltipFlag, CEditorPlatform& platform, QString baseFolder, QWidget* parent)
    : CSettingsPage(file, tooltipFlag, Fields(),
                    {"DefaultToWalking", "LODsFromAvatar", "IgnoreZforLODs", "DisableWinKey", "Force4444Alpha",
                     "PromptForDevice", "StartTimeOfDay", "TooltipDelayTime", "TooltipDisplayTime", "AttackHoldDuration",
                     "SpeedFactor", "KeyboardMouseDistance", "LODScale", "QuickSpellTargeting", "TrapErrors", "ShowErrors",
                     "Game Rasterizer", "Show GUI", "GameMipMapLevel", "MultiPassChromakey", "Language", "GameScreenWidth",
                     "MoviePath", "Current_Keymap"},
                    parent),
      platform_(platform), baseFolder_(std::move(baseFolder))
{
    setObjectName(QStringLiteral("CGame"));
}

// Fills the mode list that AfterLoad later searches, so it has to run first. The controls 1144 and
// 1018 must already exist with their expected types, since the casts are used without a test for
// null.
void CGame::PrepareLists()
{
    auto* modes = qobject_cast<QComboBox*>(Control(1144));
    // Modes of 4 bits per pixel or fewer are left out. The text format is shared: AfterLoad
    // compares against it and OnVideoModeChosen reads the numbers back out of it, so the three
    // must change together.
    for (const DisplayMode& mode : platform_.DisplayModes())
        if (mode.bitsPerPixel > 4)
            modes->addItem(QString::asprintf("%d x %d x %d", mode.width, mode.height, mode.bitsPerPixel));
    // A combo box selects the first item added to it when it was empty; this clears that, so no
    // mode appears chosen before the file has been read.
    modes->setCurrentIndex(-1);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // showing the loaded mode in AfterLoad does not write to the file.
    connect(modes, &QComboBox::activated, this, &CGame::OnVideoModeChosen);
    connect(qobject_cast<QCheckBox*>(Control(1018)), &QCheckBox::toggled, this, &CGame::UpdateShowErrors);

    // The two folder and file buttons stay hidden, as does the empty text beside them.
    auto* movieButton = new QPushButton(QStringLiteral("..."), this);
    movieButton->setObjectName(QStringLiteral("1132"));
    movieButton->hide();
    connect(movieButton, &QPushButton::clicked, this, &CGame::OnMovieFolder);
    auto* keymapButton = new QPushButton(QStringLiteral("..."), this);
    keymapButton->setObjectName(QStringLiteral("1133"));
    keymapButton->hide();
    connect(keymapButton, &QPushButton::clicked, this, &CGame::OnKeymapFile);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("1145"));
    note->hide();
}

void CGame::AfterLoad()
{
    // A missing key becomes -1, so a file with none of the three yields the text "-1 x -1 x -1".
    for (int i = 0; i < 3; ++i)
        mode_[static_cast<size_t>(i)] = File().GetInteger(kScreenKeys[i], COptionsFile::Game).value_or(-1);
    auto* modes = qobject_cast<QComboBox*>(Control(1144));
    QString text = QString::asprintf("%lld x %lld x %lld", mode_[0], mode_[1], mode_[2]);
    int index = -1;
    // The first item that starts with the stored mode wins. When none does, the index stays -1 and
    // the list shows no choice, but mode_ keeps the loaded numbers, so WriteExtra can write back a
    // mode the desktop does not offer.
    for (int i = 0; i < modes->count() && index < 0; ++i)
        if (modes->itemText(i).startsWith(text))
            index = i;
    modes->setCurrentIndex(index);
    // Called directly because toggled is not emitted when loading leaves the check box in the
    // state it already had.
    UpdateShowErrors();
}

void CGame::UpdateShowErrors()
{
    // Only the enabled state follows control 1018; the check mark of 1019 is left as it is.
    Control(1019)->setEnabled(qobject_cast<QCheckBox*>(Control(1018))->isChecked());
}

// Takes the mode from the item's text: "1024 x 768 x 32" puts 1024, 768 and 32 into mode_ and
// writes them under the three screen keys.
void CGame::OnVideoModeChosen(int index)
{
    auto* modes = qobject_cast<QComboBox*>(Control(1144));
    static const QRegularExpression form(QStringLiteral("^(-?\\d+) x (-?\\d+) x (-?\\d+)"));
    QRegularExpressionMatch match = form.match(modes->itemText(index));
    // An index outside the list gives an empty text, which does not match, so neither mode_ nor
    // the file changes.
    if (!match.hasMatch())
        return;
    for (int i = 0; i < 3; ++i) {
        // Capture 0 is the whole match, so the numbers start at capture 1.
        mode_[static_cast<size_t>(i)] = match.captured(i + 1).toLongLong();
        File().SetInteger(kScreenKeys[i], COptionsFile::Game, mode_[static_cast<size_t>(i)]);
    }
}

// Writes all three numbers when asked for the width key and does nothing for other keys, so the
// mode goes out as a unit. The QByteArray makes the comparison one of characters rather than of
// pointers.
void CGame::WriteExtra(const char* key)
{
    if (QByteArray(key) != kScreenKeys[0])
        return;
    for (int i = 0; i < 3; ++i)
        File().SetInteger(kScreenKeys[i], COptionsFile::Game, mode_[static_cast<size_t>(i)]);
}

void CGame::OnMovieFolder()
{
    // An empty answer means the user cancelled. It must not reach SetString, which takes an empty
    // text as an order to remove the key.
    QString folder = platform_.ChooseFolder(this, QStringLiteral("Choose folder"), baseFolder_);
    if (folder.isEmpty())
        return;
    // The file is written before the line edit is changed, so after a refusal the page still shows
    // the previous folder. The path is stored in the system's local 8-bit encoding.
    if (File().SetString("MoviePath", COptionsFile::Game, folder.toLocal8Bit().toStdString()) == CIniFile::Refused) {
        platform_.MessageBox(this,
                             QStringLiteral("The movie folder was not stored: a settings line cannot hold a line "
                                            "break.\n\n") + folder,
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Warning);
        return;
    }
    qobject_cast<QLineEdit*>(Control(1036))->setText(folder);
}

void CGame::OnKeymapFile()
{
    auto* name = qobject_cast<QLineEdit*>(Control(1041));
    platform_.ChooseOpenFile(this, QString(), QStringLiteral("Keymap File (*.kmp)"), baseFolder_ + '/' + name->text());
}
