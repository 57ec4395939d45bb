#pragma once
// What the editor asks of its desktop: message boxes, file and folder choosers, modal dialogs,
// help and links, display modes, the tray and the beep. The program uses CQtEditorPlatform; tests
// script a fake so that nothing blocks in a nested event loop.

#include "editor/DisplayMode.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QDialog;
class QWidget;

class CEditorPlatform {
public:
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~CEditorPlatform() = default;

    virtual Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon) = 0;
    // A chosen path, or an empty text when the user cancelled.
    virtual QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) = 0;
    virtual QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) = 0;
    virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& folder) = 0;
    // Runs the dialog modally; answers its result (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
    // Opens a local file (the help) or a link with the desktop's handler; false when that fails.
    virtual bool OpenFile(const QString& path) = 0;
    virtual bool OpenUrl(const QUrl& url) = 0;
    virtual std::vector<DisplayMode> DisplayModes() = 0;
    // The mode of the screen; nullopt when there is no screen.
    virtual std::optional<DisplayMode> CurrentDisplayMode() = 0;
    virtual bool TrayAvailable() = 0;
    virtual void Beep() = 0;
};
