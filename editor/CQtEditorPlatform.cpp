/*
 * Carries out the editor's desktop requests with Qt Widgets and turns Qt's results into the
 * editor's own types. Message boxes map the editor's button sets and icons to Qt's and the pressed
 * button back to an Answer. Display modes come from XRandR first and from Qt's screens when that
 * yields none.
 */
#include "editor/CQtEditorPlatform.h"

#include "editor/XrandrModes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

const QString kTitle = QStringLiteral("Tavorin: Orvalis Roduduza Setup");

DisplayMode ModeOf(const QScreen& screen)
{
    DisplayMode mode;
    mode.bitsPerPixel = BitsPerPixelOfDepth(screen.depth());
    mode.width = screen.size().width();
    mode.height = screen.size().height();
    // The cast drops the fraction, so a screen at 59.94 Hz is reported as 59.
    mode.refreshRate = static_cast<int>(screen.refreshRate());
    return mode;
}

} // namespace

CEditorPlatform::Answer CQtEditorPlatform::MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(kTitle);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // An Ok box answers Ok however it is closed. In the other boxes a result that is none of the
    // three buttons counts as Cancel, so callers can treat it as a refusal.
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString CQtEditorPlatform::ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    // Qt returns an empty string when the user cancels, and callers test for that.
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString CQtEditorPlatform::ChooseSaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString CQtEditorPlatform::ChooseFolder(QWidget* parent, const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

int CQtEditorPlatform::RunModal(QDialog& dialog) { return dialog.exec(); }

// fromLocalFile builds a file URL from the plain path, so characters such as # or % in a file name
// are not read as URL syntax.
bool CQtEditorPlatform::OpenFile(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool CQtEditorPlatform::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

std::vector<DisplayMode> CQtEditorPlatform::DisplayModes()
{
    std::vector<DisplayMode> modes = XrandrDisplayModes();
    if (!modes.empty())
        return modes;
    // Without XRandR, each screen's current mode is offered.
    for (const QScreen* screen : QGuiApplication::screens())
        modes.push_back(ModeOf(*screen));
    // The list holds one entry per screen here, so two equal screens give the same mode twice.
    return modes;
}

std::optional<DisplayMode> CQtEditorPlatform::CurrentDisplayMode()
{
    // Qt has no primary screen while no screen is connected, so the result is then empty.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return ModeOf(*screen);
}

bool CQtEditorPlatform::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void CQtEditorPlatform::Beep() { QApplication::beep(); }
