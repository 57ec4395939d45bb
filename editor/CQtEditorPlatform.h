/*
 * Declares the Qt version of the CEditorPlatform interface, through which the sheet and the
 * start-up code reach message boxes, file choosers, modal dialogs, display modes and the tray
 * without calling those Qt services themselves.
 */
#pragma once
// The editor's desktop services on Qt 6 Widgets.

#include "editor/CEditorPlatform.h"

class CQtEditorPlatform : public CEditorPlatform {
public:
    Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon) override;
    QString ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) override;
    QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) override;
    QString ChooseFolder(QWidget* parent, const QString& title, const QString& folder) override;
    int RunModal(QDialog& dialog) override;
    bool OpenFile(const QString& path) override;
    bool OpenUrl(const QUrl& url) override;
    std::vector<DisplayMode> DisplayModes() override;
    // Empty when Qt reports no primary screen.
    std::optional<DisplayMode> CurrentDisplayMode() override;
    bool TrayAvailable() override;
    void Beep() override;
};
