// tunedeck: the settings editor of the game's options.ini and Default.kmp, run in the game's folder.

#include "editor/CPreferences.h"
#include "editor/CQtEditorPlatform.h"
#include "editor/CSetupApp.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunedeck"));
    // Both files and the help are found in the folder the editor starts in, whatever dialogs do later.
    const QString folder = QDir::currentPath();
    CQtEditorPlatform platform;
    CPreferences preferences;
    CSetupApp app(platform, preferences, folder);
    if (!app.InitInstance(!QApplication::arguments().contains(QStringLiteral("--nosplash"))))
        return app.ExitCode();
    return app.Run();
}
