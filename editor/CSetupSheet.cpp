/*
 * Runs the editor's main dialog: eight tabs over one settings object and one key binding object,
 * with menus, presets and a tray icon. Edits on a settings page stay in its controls until
 * KillPage writes them to the settings object, so opening, saving, applying a preset and closing
 * commit the active page first. When the settings object is changed other than through a page,
 * RefreshSettingsPages must reload the controls, or a later commit would put their old values
 * back. Closing asks about changes in ConfirmDiscard, and minimizing reaches the tray through
 * changeEvent.
 */
#include "editor/CSetupSheet.h"

#include "editor/CAboutBox.h"
#include "editor/CEditorPlatform.h"
#include "editor/CGame.h"
#include "editor/CKeymapFile.h"
#include "editor/CKeymapPage.h"
#include "editor/CLighting.h"
#include "editor/COptionsFile.h"
#include "editor/CPerformance.h"
#include "editor/CPreferences.h"
#include "editor/CSound.h"
#include "editor/EditorArt.h"
#include "editor/FolderFiles.h"
#include "editor/RequiredKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kIniFilter = QStringLiteral("Tavorin Ini file (*.ini)");
const QString kTitle = QStringLiteral("Tavorin: Orvalis Roduduza Setup (Beta 6) - Beta Test Version 2 (Jul 30 2001)");

} // namespace

CSetupSheet::CSetupSheet(CEditorPlatform& platform, CPreferences& preferences, QString baseFolder, COptionsFile& options,
                         QString optionsPath, CKeymapFile& keymap, QString keymapPath, QWidget* parent)
    : QDialog(parent), platform_(platform), preferences_(preferences), baseFolder_(std::move(baseFolder)),
      options_(options), keymap_(keymap), keymapPath_(std::move(keymapPath))
{
    setWindowTitle(kTitle);
    setWindowIcon(ProgramIcon());
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    // Both objects are loaded before any page exists, since the pages keep references to them and
    // read their values from there.
    options_.Load(optionsPath.toStdString());
    keymap_.LoadNormalized(keymapPath_.toStdString());

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    // The pages belong to the tab widget as their Qt parent; these vectors only point to them.
    settingsPages_ = {
        new CPerformance(options_, tooltipFlag_, tabs_),
        new CSound(options_, tooltipFlag_, tabs_),
        new CLighting(options_, tooltipFlag_, tabs_),
        new CGame(options_, tooltipFlag_, platform_, baseFolder_, tabs_),
    };
    // The order of the tables, the titles below and the index arithmetic in Page must agree:
    // settings pages are tabs 0 to 3 and key pages tabs 4 to 7.
    for (const KeymapPageTable* table : {&MovementKeysTable(), &InteractionKeysTable(), &EngineKeysTable(), &CheatKeysTable()})
        keymapPages_.push_back(new CKeymapPage(*table, keymap_, options_, platform_, preferences_, tabs_));
    const char* titles[] = {"Performance Settings", "Sound Settings", "Lighting Settings", "Game Settings",
                            "Move Keys", "Journal Keys", "Engine Keys", "Cheat Keys"};
    for (int i = 0; i < 8; ++i)
        tabs_->addTab(Page(i), QString::fromLatin1(titles[i]));
    // The sheet opens large enough for its largest page.
    for (CSettingsPage* page : settingsPages_)
        page->MakeControls();
    for (CKeymapPage* page : keymapPages_)
        page->MakeControls();
    BuildMenus();
    InitKeyboardMenu();
    std::optional<QString> splash = preferences_.ReadSetting(QStringLiteral("Splash"));
    // The menus must exist by now, because Action looks up the entry in them. A missing value
    // counts as on, as it does at start-up.
    Action(Splash)->setChecked(!splash || *splash != QStringLiteral("false"));

    // The first page is prepared by hand and the signal connected afterwards, so the tab changes
    // caused by adding the tabs do not reach OnTabChanged.
    InitPage(0);
    connect(tabs_, &QTabWidget::currentChanged, this, &CSetupSheet::OnTabChanged);
}

CSetupSheet::~CSetupSheet() = default;

// Index 5, for example, is the second key page, keymapPages_[1]. The index must lie from 0 to 7;
// KillPage checks this itself before it uses its own index.
QWidget* CSetupSheet::Page(int index) const
{
    if (index < 4)
        return settingsPages_[static_cast<size_t>(index)];
    return keymapPages_[static_cast<size_t>(index - 4)];
}

// Menu entries carry their command number as object name, given in BuildMenus and MinimizeToTray.
// The result is null until the entry has been made.
QAction* CSetupSheet::Action(int command) const
{
    return findChild<QAction*>(QString::number(command));
}

void CSetupSheet::BuildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Adds an entry, names it by its command number and returns it, so that the caller can make it
    // checkable.
    auto add = [this](QMenu* menu, const char* text, int command, std::function<void()> run) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::number(command));
        // Qt sends triggered when the user picks the entry, not when setChecked is called, so the
        // handlers can correct the ticks without calling themselves again.
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, "&Open", Open, [this] { OnOpen(); });
    add(file, "&Save", Save, [this] { OnSave(); });
    add(file, "Save &As...", SaveAs, [this] { OnSaveAs(); });
    add(file, "Sa&ve && Exit", SaveAndExit, [this] { OnSaveAndExit(); });
    file->addSeparator();
    add(file, "&Exit", Exit, [this] { OnExit(); });
    QMenu* configs = bar->addMenu(QStringLiteral("&Configs"));
    add(configs, "&Low End Machine", LowEnd, [this] { OnPreset(Preset::LowEnd); });
    add(configs, "&High End Machine", HighEnd, [this] { OnPreset(Preset::HighEnd); });
    add(configs, "&Geforce User", Geforce, [this] { OnPreset(Preset::Geforce); });
    configs->addSeparator();
    add(configs, "&Tooltips", Tooltips, [this] { OnTooltips(); })->setCheckable(true);
    Action(Tooltips)->setChecked(true);
    add(configs, "&Splash Screen", Splash, [this] { OnSplash(); })->setCheckable(true);
    QMenu* keyboard = bar->addMenu(QStringLiteral("&Keyboard"));
    add(keyboard, "&Qwerty", Qwerty, [this] { OnQwerty(); })->setCheckable(true);
    add(keyboard, "&Azerty", Azerty, [this] { OnAzerty(); })->setCheckable(true);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, "&Help Topics", HelpTopics, [this] { OnHelp(); });
    add(help, "&About", About, [this] { OnAbout(); });
}

void CSetupSheet::InitKeyboardMenu()
{
    // The stored layout is kept; only a missing or unknown value becomes "qwerty".
    std::optional<QString> keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    bool azerty = keyboard && *keyboard == QStringLiteral("azerty");
    if (!keyboard || (*keyboard != QStringLiteral("qwerty") && !azerty))
        preferences_.WriteSetting(QStringLiteral("Keyboard"), QStringLiteral("qwerty"));
    // Both ticks are set from one flag, so exactly one of the two layouts is marked. An unknown
    // stored value such as "dvorak" marks Qwerty.
    Action(Qwerty)->setChecked(!azerty);
    Action(Azerty)->setChecked(azerty);
}

void CSetupSheet::InitPage(int index)
{
    if (index < 4) {
        // For a settings page this loads the file's values on the first visit only; later visits
        // show what the controls still hold.
        settingsPages_[static_cast<size_t>(index)]->OnInitDialog();
    } else {
        CKeymapPage* page = keymapPages_[static_cast<size_t>(index - 4)];
        page->OnInitDialog();
        // The note is renewed on every visit, because it may have become outdated while another
        // page was active.
        page->UpdateKeymapNote();
    }
}

bool CSetupSheet::KillPage(int index)
{
    // An index of -1, which Qt uses for no current tab, leaves nothing to write.
    if (index < 0 || index >= 8)
        return true;
    if (index < 4)
        return settingsPages_[static_cast<size_t>(index)]->OnKillActive();
    return keymapPages_[static_cast<size_t>(index - 4)]->OnKillActive();
}

// The tab widget has already switched when this runs, so current_ is what still names the page
// being left. That page is written before the new one is prepared, which lets the new page load
// from up-to-date settings.
void CSetupSheet::OnTabChanged(int index)
{
    KillPage(current_);
    current_ = index;
    InitPage(index);
}

void CSetupSheet::CommitActivePage() { KillPage(current_); }

void CSetupSheet::RefreshSettingsPages()
{
    // Pages not yet visited are skipped; they read the changed settings when they are first
    // opened.
    for (CSettingsPage* page : settingsPages_)
        if (page->IsInitialised())
            page->LoadSettings();
    for (CKeymapPage* page : keymapPages_)
        page->UpdateKeymapNote();
}

bool CSetupSheet::CheckSettingsFile(const QString& path)
{
    // The file is read into a temporary object, so a file that fails the check leaves the current
    // settings as they were.
    COptionsFile candidate;
    if (!candidate.Load(path.toStdString())) {
        platform_.MessageBox(this, QStringLiteral("Unable to read %1.").arg(path), CEditorPlatform::Buttons::Ok,
                             CEditorPlatform::Icon::Error);
        return false;
    }
    for (const char* key : RequiredKeys) {
        // The check stops at the first required key that is absent and names just that one.
        if (!candidate.HasKey(key)) {
            platform_.MessageBox(this, QStringLiteral("INI File Error !\nSome settings are missing, ex:") + QString::fromLatin1(key),
                                 CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Error);
            return false;
        }
    }
    return true;
}

void CSetupSheet::OnOpen()
{
    QString path = platform_.ChooseOpenFile(this, QStringLiteral("Open Ini File"), kIniFilter, baseFolder_);
    if (path.isEmpty())
        return;
    // The edits of the active page must reach the settings object first, or IsModified below would
    // miss them.
    CommitActivePage();
    if (!CheckSettingsFile(path)) {
        platform_.MessageBox(this, QStringLiteral("Bad INI File"), CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Error);
        return;
    }
    if (options_.IsModified()) {
        CEditorPlatform::Answer answer = platform_.MessageBox(
            this, QStringLiteral("The settings of %1 have been changed. Save them before opening %2?")
                      .arg(QString::fromStdString(options_.GetFileName()), path),
            CEditorPlatform::Buttons::YesNoCancel, CEditorPlatform::Icon::Question);
        if (answer == CEditorPlatform::Answer::Cancel)
            return;
        // Yes continues only after a successful save, so a failed write does not cost the user the
        // changes. No goes straight on to loading, which drops them.
        if (answer == CEditorPlatform::Answer::Yes && !SaveTo(QString::fromStdString(options_.GetFileName())))
            return;
    }
    options_.Load(path.toStdString());
    // Visited pages still show the previous file's values and would write them into the newly
    // opened settings when left.
    RefreshSettingsPages();
}

// Both files are tried even if the first fails, so one message can name both. The key bindings go
// to keymapPath_ even when the settings are saved under another name. The result is true only if
// both were written.
bool CSetupSheet::SaveTo(const QString& optionsPath)
{
    CommitActivePage();
    QStringList failed;
    if (!options_.Save(optionsPath.toStdString()))
        failed << optionsPath;
    if (!keymap_.Save(keymapPath_.toStdString()))
        failed << keymapPath_;
    if (failed.isEmpty())
        return true;
    platform_.MessageBox(this, QStringLiteral("Unable to write:\n") + failed.join('\n'), CEditorPlatform::Buttons::Ok,
                         CEditorPlatform::Icon::Error);
    return false;
}

bool CSetupSheet::OnSave() { return SaveTo(QString::fromStdString(options_.GetFileName())); }

void CSetupSheet::OnSaveAs()
{
    QString path = platform_.ChooseSaveFile(this, QStringLiteral("Save Ini File as"), kIniFilter, baseFolder_);
    if (!path.isEmpty())
        SaveTo(path);
}

void CSetupSheet::OnSaveAndExit()
{
    // After a failed save the sheet stays open, so the changes are not lost.
    if (OnSave())
        close();
}

void CSetupSheet::OnExit() { close(); }

bool CSetupSheet::RunPreset(Preset preset)
{
    // Only the low-end preset depends on the screen. The mode is read once and passed to both the
    // question and the values, so the user confirms the same mode that is applied; it is empty
    // when no screen is known.
    std::optional<DisplayMode> screen = preset == Preset::LowEnd ? platform_.CurrentDisplayMode() : std::nullopt;
    CEditorPlatform::Answer answer = platform_.MessageBox(this, QString::fromStdString(PresetQuestion(preset, screen)),
                                                          CEditorPlatform::Buttons::YesNo, CEditorPlatform::Icon::Question);
    if (answer != CEditorPlatform::Answer::Yes)
        return false;
    ApplyPreset(options_, PresetValues(preset, screen));
    return true;
}

bool CSetupSheet::LoadLowEndPreset() { return RunPreset(Preset::LowEnd); }
bool CSetupSheet::LoadHighEndPreset() { return RunPreset(Preset::HighEnd); }
bool CSetupSheet::LoadGeforcePreset() { return RunPreset(Preset::Geforce); }

void CSetupSheet::OnPreset(Preset preset)
{
    // Committing first keeps the user's edits to settings that the preset does not touch, and lets
    // the preset win where both set a value.
    CommitActivePage();
    bool changed = preset == Preset::LowEnd ? LoadLowEndPreset() : preset == Preset::HighEnd ? LoadHighEndPreset() : LoadGeforcePreset();
    if (!changed)
        return;
    // The visited pages must take over the preset's values now, before a later commit writes the
    // controls back.
    RefreshSettingsPages();
    platform_.MessageBox(this, QStringLiteral("Settings changed!"), CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Information);
}

void CSetupSheet::OnTooltips()
{
    // The settings pages hold a reference to this flag. Initialised pages need a call to renew
    // their tooltips; the others read the flag when they are first opened.
    tooltipFlag_ = !tooltipFlag_;
    Action(Tooltips)->setChecked(tooltipFlag_);
    for (CSettingsPage* page : settingsPages_)
        if (page->IsInitialised())
            page->EnableTooltips();
}

void CSetupSheet::OnSplash()
{
    std::optional<QString> splash = preferences_.ReadSetting(QStringLiteral("Splash"));
    // The new state comes from the stored value, not from the tick: "true" becomes "false", and
    // anything else becomes "true".
    bool show = !(splash && *splash == QStringLiteral("true"));
    preferences_.WriteSetting(QStringLiteral("Splash"), show ? QStringLiteral("true") : QStringLiteral("false"));
    Action(Splash)->setChecked(show);
}

void CSetupSheet::OnQwerty()
{
    std::optional<QString> keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    if (keyboard && *keyboard == QStringLiteral("azerty"))
        preferences_.WriteSetting(QStringLiteral("Keyboard"), QStringLiteral("qwerty"));
    // The value is read again so that the ticks show what is stored, not what was clicked. This
    // also restores the tick that Qt removes when the user picks the layout already in use.
    keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    bool qwerty = !keyboard || *keyboard != QStringLiteral("azerty");
    Action(Qwerty)->setChecked(qwerty);
    Action(Azerty)->setChecked(!qwerty);
}

void CSetupSheet::OnAzerty()
{
    std::optional<QString> keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    // The change is made only from "qwerty"; InitKeyboardMenu has already replaced a missing or
    // unknown value by that one.
    if (keyboard && *keyboard == QStringLiteral("qwerty"))
        preferences_.WriteSetting(QStringLiteral("Keyboard"), QStringLiteral("azerty"));
    keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    bool azerty = keyboard && *keyboard == QStringLiteral("azerty");
    Action(Qwerty)->setChecked(!azerty);
    Action(Azerty)->setChecked(azerty);
}

void CSetupSheet::OnHelp()
{
    QString path = FindFileInFolder(baseFolder_, QStringLiteral("tunedeck.chm"));
    // An empty path means that the folder has no such file; an unreadable file gets the same
    // message.
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        platform_.MessageBox(this, QStringLiteral("tunedeck.chm Help File not found !"), CEditorPlatform::Buttons::Ok,
                             CEditorPlatform::Icon::Warning);
        return;
    }
    platform_.OpenFile(path);
}

void CSetupSheet::OnAbout()
{
    CAboutBox about(platform_, this);
    platform_.RunModal(about);
}

bool CSetupSheet::ConfirmDiscard()
{
    // Without this commit an edit on the active page would not count as a change and would be lost
    // without a question.
    CommitActivePage();
    if (!options_.IsModified() && !keymap_.IsModified())
        return true;
    CEditorPlatform::Answer answer =
        platform_.MessageBox(this, QStringLiteral("The settings or key bindings have been changed. Save them before closing?"),
                             CEditorPlatform::Buttons::YesNoCancel, CEditorPlatform::Icon::Question);
    if (answer == CEditorPlatform::Answer::Cancel)
        return false;
    // Yes allows closing only if both files were written. No allows it without saving, and Cancel
    // keeps the sheet open.
    if (answer == CEditorPlatform::Answer::Yes)
        return OnSave();
    return true;
}

void CSetupSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape close nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    // Accepting the key here keeps it from QDialog, where Escape would reject the dialog and Enter
    // could press a default button.
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CSetupSheet::closeEvent(QCloseEvent* event)
{
    if (!ConfirmDiscard()) {
        // Ignoring the event is what keeps the window open.
        event->ignore();
        return;
    }
    if (tray_)
        tray_->hide();
    QDialog::closeEvent(event);
}

void CSetupSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Without a tray the window is minimized in the usual way. inTray_ makes each change run once,
    // even if several state events arrive for it.
    if (isMinimized() && !inTray_ && platform_.TrayAvailable())
        MinimizeToTray();
    else if (!isMinimized() && inTray_)
        LeaveTray();
}

void CSetupSheet::MinimizeToTray()
{
    // The icon and its menu are made on the first use and kept for later ones; both have the sheet
    // as parent, which deletes them.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(ProgramIcon(), this);
        tray_->setToolTip(QStringLiteral("Tavorin: Orvalis Roduduza Setup"));
        trayMenu_ = new QMenu(this);
        QAction* restore = trayMenu_->addAction(QStringLiteral("&Restore"));
        restore->setObjectName(QString::number(TrayRestore));
        connect(restore, &QAction::triggered, this, &CSetupSheet::OnTrayRestore);
        QAction* shutdown = trayMenu_->addAction(QStringLiteral("&Shutdown"));
        shutdown->setObjectName(QString::number(TrayShutdown));
        connect(shutdown, &QAction::triggered, this, &CSetupSheet::OnTrayShutdown);
        trayMenu_->addSeparator();
        QAction* about = trayMenu_->addAction(QStringLiteral("&About Tavorin: Orvalis Extented Setup..."));
        about->setObjectName(QString::number(TrayAbout));
        connect(about, &QAction::triggered, this, &CSetupSheet::OnAbout);
        tray_->setContextMenu(trayMenu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other activations, such as a single click, do not restore the window.
            if (reason == QSystemTrayIcon::DoubleClick)
                OnTrayRestore();
        });
    }
    // Set before hide(), so that a state event arriving meanwhile does not start this method
    // again.
    inTray_ = true;
    hide();
    tray_->show();
    preferences_.WriteProfileInt(QStringLiteral("StartUp"), QStringLiteral("StartOnTaskBar"), 1);
}

void CSetupSheet::LeaveTray()
{
    inTray_ = false;
    if (tray_)
        tray_->hide();
    // Reverses the 1 written by MinimizeToTray, so the stored value follows whether the sheet is
    // in the tray.
    preferences_.WriteProfileInt(QStringLiteral("StartUp"), QStringLiteral("StartOnTaskBar"), 0);
}

void CSetupSheet::OnTrayRestore()
{
    showNormal();
    activateWindow();
    // showNormal can already have led to LeaveTray through changeEvent; the flag prevents a second
    // run.
    if (inTray_)
        LeaveTray();
}

void CSetupSheet::OnTrayShutdown()
{
    // The sheet is brought back first, so that the question about unsaved changes appears with its
    // window visible and Cancel leaves the user with an open sheet.
    if (inTray_)
        OnTrayRestore();
    close();
}
