#pragma once
// The editor's window: a sheet of eight pages (four settings pages, four key-map pages) with a menu
// bar for the file commands, the presets, the tooltips, the splash and keyboard preferences, help
// and the about box; it can wait in the tray. A page is built when first shown and writes its
// controls into the file objects when it is left; only the file commands touch the disk.

#include "editor/Presets.h"

#include <QDialog>
#include <QString>

#include <vector>

class CEditorPlatform;
class CKeymapFile;
class CKeymapPage;
class COptionsFile;
class CPreferences;
class CSettingsPage;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;

class CSetupSheet : public QDialog {
    Q_OBJECT
public:
    enum Command {
        Open = 32775, Save = 32777, SaveAs = 32787, SaveAndExit = 32785, Exit = 32779,
        LowEnd = 32780, HighEnd = 32781, Geforce = 32782, Tooltips = 32783, Splash = 32788,
        Qwerty = 32790, Azerty = 32791, HelpTopics = 32784, About = 32776,
        TrayRestore = 10000, TrayShutdown = 10001, TrayAbout = 16,
    };

    // Loads the settings file and the key map (normalised in memory) into the two file objects.
    CSetupSheet(CEditorPlatform& platform, CPreferences& preferences, QString baseFolder, COptionsFile& options,
                QString optionsPath, CKeymapFile& keymap, QString keymapPath, QWidget* parent = nullptr);
    ~CSetupSheet() override;

    QTabWidget* Tabs() const { return tabs_; }
    QAction* Action(int command) const;
    QWidget* Page(int index) const;
    bool TooltipFlag() const { return tooltipFlag_; }

    void CommitActivePage();
    void RefreshSettingsPages();
    bool CheckSettingsFile(const QString& path);
    bool LoadLowEndPreset();
    bool LoadHighEndPreset();
    bool LoadGeforcePreset();

    void OnOpen();
    bool OnSave();
    void OnSaveAs();
    void OnSaveAndExit();
    void OnExit();
    void OnPreset(Preset preset);
    void OnTooltips();
    void OnSplash();
    void OnQwerty();
    void OnAzerty();
    void OnHelp();
    void OnAbout();
    // The tray icon's double click and its "&Restore" and "&Shutdown".
    void OnTrayRestore();
    void OnTrayShutdown();
    bool InTray() const { return inTray_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void InitKeyboardMenu();
    void OnTabChanged(int index);
    void InitPage(int index);
    bool KillPage(int index);
    bool SaveTo(const QString& optionsPath);
    bool RunPreset(Preset preset);
    // Asks what to do with unsaved edits; false when the user keeps the editor open.
    bool ConfirmDiscard();
    void MinimizeToTray();
    void LeaveTray();

    CEditorPlatform& platform_;
    CPreferences& preferences_;
    QString baseFolder_;
    COptionsFile& options_;
    CKeymapFile& keymap_;
    QString keymapPath_;
    bool tooltipFlag_ = true;
    bool inTray_ = false;
    QTabWidget* tabs_ = nullptr;
    std::vector<CSettingsPage*> settingsPages_;
    std::vector<CKeymapPage*> keymapPages_;
    int current_ = 0;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
};
