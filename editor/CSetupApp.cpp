/*
 * Checks that the editor can start, shows the splash and then creates and runs the setup sheet.
 * InitInstance must come before Run, because it creates the sheet; when a file is missing it
 * reports that, sets the exit code to 1 and leaves the sheet null, so Run returns at once.
 */
#include "editor/CSetupApp.h"

#include "editor/CEditorPlatform.h"
#include "editor/CPreferences.h"
#include "editor/CSetupSheet.h"
#include "editor/CStartupSplash.h"
#include "editor/FolderFiles.h"

#include <QFile>

namespace {

// The path of name in folder when it can be read; empty otherwise.
QString ReadablePath(const QString& folder, const QString& name)
{
    QString path = FindFileInFolder(folder, name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    // Opening the file proves it readable; it closes again when the QFile goes out of scope.
    return file.open(QIODevice::ReadOnly) ? path : QString();
}

} // namespace

CSetupApp::CSetupApp(CEditorPlatform& platform, CPreferences& preferences, QString folder)
    : platform_(platform), preferences_(preferences), folder_(std::move(folder))
{
}

// Defined here because unique_ptr needs the complete CSetupSheet to delete it, and the header only
// declares that class.
CSetupApp::~CSetupApp() = default;

bool CSetupApp::InitInstance(bool showSplash)
{
    QString optionsPath = ReadablePath(folder_, QStringLiteral("options.ini"));
    if (optionsPath.isEmpty()) {
        platform_.MessageBox(nullptr, QStringLiteral("         Options.Ini file not found.\n\nPut this file in the Tavorin main directory."),
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Error);
        exitCode_ = 1;
        return false;
    }
    QString keymapPath = ReadablePath(folder_, QStringLiteral("Default.kmp"));
    if (keymapPath.isEmpty()) {
        platform_.MessageBox(nullptr, QStringLiteral("         Default.kmp file not found.\n\nPut this file in the Tavorin main directory."),
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Error);
        exitCode_ = 1;
        return false;
    }
    std::optional<QString> splash = preferences_.ReadSetting(QStringLiteral("Splash"));
    // A missing value counts as switched on; only the text "false" prevents the splash.
    if (!splash || *splash != QStringLiteral("false")) {
        if (showSplash) {
            auto* window = new CStartupSplash(3000);
            // A splash that could not be shown is deleted here; one that is shown must outlive
            // this call, so it is not a local object.
            if (!window->Show())
                delete window;
        }
        preferences_.WriteSetting(QStringLiteral("Splash"), QStringLiteral("true"));
    }
    sheet_ = std::make_unique<CSetupSheet>(platform_, preferences_, folder_, options_, optionsPath, keymap_, keymapPath);
    return true;
}

int CSetupApp::Run()
{
    if (!sheet_)
        return exitCode_;
    platform_.RunModal(*sheet_);
    return exitCode_;
}
