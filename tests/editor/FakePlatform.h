#pragma once
// A scripted desktop for the editor's tests: message boxes are recorded and answered from a queue,
// choosers return prepared paths, modal dialogs run a callback instead of an event loop.

#include "editor/CEditorPlatform.h"

#include <QStringList>

#include <deque>
#include <functional>

class FakePlatform : public CEditorPlatform {
public:
    Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon) override;
    QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) override;
    QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) override;
    QString ChooseFolder(QWidget* parent, const QString& title, const QString& folder) override;
    int RunModal(QDialog& dialog) override;
    bool OpenFile(const QString& path) override;
    bool OpenUrl(const QUrl& url) override;
    std::vector<DisplayMode> DisplayModes() override { return modes; }
    std::optional<DisplayMode> CurrentDisplayMode() override { return screen; }
    bool TrayAvailable() override { return tray; }
    void Beep() override { ++beeps; }

    QStringList messages;
    std::deque<Answer> answers; // Ok / No when empty
    QString chosenPath;
    QStringList chooserTitles;
    QStringList chooserFolders;
    std::function<int(QDialog&)> onModal;
    QStringList openedFiles;
    QList<QUrl> openedUrls;
    bool openSucceeds = true;
    std::vector<DisplayMode> modes{{16, 640, 480, 60}, {16, 800, 600, 60}, {32, 800, 600, 60}, {32, 1024, 768, 60}, {4, 640, 480, 60}};
    std::optional<DisplayMode> screen = DisplayMode{16, 1280, 1024, 60};
    bool tray = true;
    int beeps = 0;
};
