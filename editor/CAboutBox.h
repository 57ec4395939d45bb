#pragma once
// The about box: the program's name and version, its picture and three links.

#include <QDialog>

class CEditorPlatform;
class CLinkLabel;

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(CEditorPlatform& platform, QWidget* parent = nullptr);

    CLinkLabel* Link(int control) const;
};
