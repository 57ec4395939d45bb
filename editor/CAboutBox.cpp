/*
 * Builds its whole content once, in the constructor, as one vertical stack of picture, text lines,
 * links and an OK button that accepts the dialog. The widgets are children of the dialog, so Qt
 * deletes them with it. Each link's object name is its control number in decimal, and Link finds
 * the label again by that name.
 */
#include "editor/CAboutBox.h"

#include "editor/CLinkLabel.h"
#include "editor/EditorArt.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutBox::CAboutBox(CEditorPlatform& platform, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tavorin: Orvalis Roduduza Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPicture());
    layout->addWidget(picture);
    layout->addWidget(new QLabel(QStringLiteral("Tavorin: Orvalis Roduduza Setup"), this));
    layout->addWidget(new QLabel(QStringLiteral("Version 1.0 beta 6"), this));
    const struct {
        int control;
        const char* text;
        const char* target;
    } links[] = {
        {1140, "Project page", "https://example.org/tunedeck"},
        {1139, "tunedeck@example.org", "mailto:tunedeck@example.org"},
        {1146, "Built with Qt 6", "https://www.qt.io/"},
    };
    for (const auto& link : links) {
        auto* label = new CLinkLabel(platform, QString::fromLatin1(link.text), QString::fromLatin1(link.target), this);
        label->setObjectName(QString::number(link.control));
        layout->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// Answers null for a number no link carries. The number 1 names the OK button, which the type
// filter passes over.
CLinkLabel* CAboutBox::Link(int control) const { return findChild<CLinkLabel*>(QString::number(control)); }
