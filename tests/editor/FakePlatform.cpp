/*
 * Plays the desktop without opening a window: results come from public members a test sets
 * beforehand, and the calls other than RunModal leave a record to check afterwards.
 */
#include "tests/editor/FakePlatform.h"

#include <QDialog>

CEditorPlatform::Answer FakePlatform::MessageBox(QWidget*, const QString& text, Buttons buttons, Icon)
{
    messages << text;
    // Queued answers are used up in order. Once they run out, an Ok box gets Ok and any other box
    // gets No.
    if (!answers.empty()) {
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

QString FakePlatform::ChooseOpenFile(QWidget*, const QString& title, const QString&, const QString& folder)
{
    chooserTitles << title;
    chooserFolders << folder;
    return chosenPath;
}

QString FakePlatform::ChooseSaveFile(QWidget*, const QString& title, const QString&, const QString& folder)
{
    chooserTitles << title;
    chooserFolders << folder;
    return chosenPath;
}

QString FakePlatform::ChooseFolder(QWidget*, const QString& title, const QString& folder)
{
    chooserTitles << title;
    chooserFolders << folder;
    return chosenPath;
}

int FakePlatform::RunModal(QDialog& dialog)
{
    // With no callback set, a dialog counts as cancelled.
    return onModal ? onModal(dialog) : QDialog::Rejected;
}

bool FakePlatform::OpenFile(const QString& path)
{
    openedFiles << path;
    return openSucceeds;
}

bool FakePlatform::OpenUrl(const QUrl& url)
{
    openedUrls << url;
    return openSucceeds;
}
