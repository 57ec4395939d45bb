#pragma once
// The editor's start-up: both files must be in the editor's folder, the splash is shown unless
// switched off, and the sheet is created over the two long-lived file objects.

#include "editor/CKeymapFile.h"
#include "editor/COptionsFile.h"

#include <QString>

#include <memory>

class CEditorPlatform;
class CPreferences;
class CSetupSheet;

class CSetupApp {
public:
    CSetupApp(CEditorPlatform& platform, CPreferences& preferences, QString folder);
    ~CSetupApp();

    // False, with the exit code set, when the program must end before showing its sheet.
    bool InitInstance(bool showSplash);
    // Shows the sheet until it closes; the program's exit code.
    int Run();
    int ExitCode() const { return exitCode_; }
    CSetupSheet* Sheet() const { return sheet_.get(); }
    COptionsFile& Options() { return options_; }
    CKeymapFile& Keymap() { return keymap_; }

private:
    CEditorPlatform& platform_;
    CPreferences& preferences_;
    QString folder_;
    COptionsFile options_;
    CKeymapFile keymap_;
    std::unique_ptr<CSetupSheet> sheet_;
    int exitCode_ = 0;
};
