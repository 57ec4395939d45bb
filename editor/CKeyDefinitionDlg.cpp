#include "editor/CKeyDefinitionDlg.h"

#include "editor/CEditorPlatform.h"
#include "editor/KeyboardLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPixelsPerUnit = 2;

const KeyButton* FindKey(int control)
{
    for (const auto& row : KeyboardRows())
        for (const KeyButton& key : row)
            if (key.control == control)
                return &key;
    return nullptr;
}

const AzertyKey* FindAzerty(int control)
{
    for (const AzertyKey& key : AzertyKeys())
        if (key.control == control)
            return &key;
    return nullptr;
}

} // namespace

CKeyDefinitionDlg::CKeyDefinitionDlg(CEditorPlatform& platform, QWidget* parent) : QDialog(parent), platform_(platform)
{
    setWindowTitle(QStringLiteral("Key Definition (Qwerty Keyboard)"));
    auto* top = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Key Definiton for "), this), 0, 0);
    command_ = new QLabel(this);
    command_->setObjectName(QStringLiteral("1150"));
    header->addWidget(command_, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Keys Combinaison"), this), 1, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("1002"));
    header->addWidget(edit_, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    header->addWidget(ok, 0, 2);
    header->addWidget(cancel, 0, 3);
    connect(ok, &QPushButton::clicked, this, &CKeyDefinitionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CKeyDefinitionDlg::reject);
    top->addLayout(header);
    BuildKeyboard();
}

void CKeyDefinitionDlg::BuildKeyboard()
{
    auto* keyboard = new QVBoxLayout;
    keyboard->setSpacing(2);
    for (const auto& row : KeyboardRows()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (const KeyButton& key : row) {
            auto* button = new QPushButton(QString::fromUtf8(key.caption), this);
            button->setObjectName(QString::number(key.control));
            button->setFlat(true);
            button->setAutoDefault(false);
            button->setFixedSize(key.width * kPixelsPerUnit + 4, key.height * kPixelsPerUnit);
            button->setEnabled(key.name != nullptr);
            int control = key.control;
            connect(button, &QPushButton::clicked, this, [this, control] {
                QString name = KeyNameOf(control);
                if (!name.isEmpty())
                    AppendKey(name);
            });
            line->addWidget(button, 0, Qt::AlignTop);
        }
        line->addStretch();
        keyboard->addLayout(line);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(keyboard);
}

void CKeyDefinitionDlg::SetCommand(const QString& command, int layout)
{
    command_->setText(command);
    qwerty_ = layout != Azerty;
    ApplyLayout();
}

void CKeyDefinitionDlg::ApplyLayout()
{
    setWindowTitle(qwerty_ ? QStringLiteral("Key Definition (Qwerty Keyboard)") : QStringLiteral("Key Definition (Azerty Keyboard)"));
    for (const AzertyKey& azerty : AzertyKeys()) {
        auto* button = findChild<QPushButton*>(QString::number(azerty.control));
        const KeyButton* key = FindKey(azerty.control);
        button->setText(QString::fromUtf8(qwerty_ ? key->caption : azerty.caption));
        button->setEnabled(qwerty_ ? key->name != nullptr : azerty.name != nullptr);
    }
}

QString CKeyDefinitionDlg::KeyNameOf(int control) const
{
    if (!qwerty_) {
        if (const AzertyKey* azerty = FindAzerty(control))
            return azerty->name ? QString::fromLatin1(azerty->name) : QString();
    }
    const KeyButton* key = FindKey(control);
    return key && key->name ? QString::fromLatin1(key->name) : QString();
}

void CKeyDefinitionDlg::AppendKey(const QString& name)
{
    QString text = edit_->text();
    edit_->setText(text.isEmpty() ? name : text + '+' + name);
}

void CKeyDefinitionDlg::accept()
{
    QString text = edit_->text();
    // A binding line holds keys, " = " and the command: these would split or end it.
    if (text.contains(';') || text.contains('=') || text.startsWith('[')) {
        platform_.MessageBox(this, QStringLiteral("A key combination cannot hold \";\" or \"=\" nor begin with \"[\"."),
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Warning);
        return;
    }
    combination_ = text;
    QDialog::accept();
}
