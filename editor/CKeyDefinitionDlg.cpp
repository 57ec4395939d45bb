/*
 * Lets the user compose a key combination as text by clicking a drawn keyboard. The constructor
 * makes the buttons once from the KeyboardRows table, each with its control number as object name,
 * and SetCommand then relabels those that AzertyKeys lists. A click asks KeyNameOf for the name at
 * that moment, so it follows the current layout, and AppendKey adds it to the line edit. The text
 * reaches combination_ only when accept finds it valid.
 */
#include "editor/CKeyDefinitionDlg.h"

#include "editor/CEditorPlatform.h"
#include "editor/KeyboardLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Scales dialog units to pixels: the keyboard is 311 * 2 = 622 wide and (145 - 56) * 2 = 178 high.
constexpr int kPixelsPerUnit = 2;

// Returns a pointer into the table itself, so KeyboardRows must hand out storage that outlives the
// call. An unknown number gives null.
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
    // Rows at their dialog-unit heights; each row runs through the main block, the navigation
    // block (from x 196) and the numeric keypad (from x 255).
    static const int rowTops[] = {56, 74, 87, 100, 113, 126};
    // The controls that begin a block within their row; meeting one makes x jump to that block's
    // left edge.
    static const int navigationStarts[] = {1290, 1241, 1244, 1216, 1213};
    static const int keypadStarts[] = {1283, 1276, 1273, 1271, 1269};
    auto* keyboard = new QWidget(this);
    keyboard->setFixedSize(311 * kPixelsPerUnit, (145 - rowTops[0]) * kPixelsPerUnit);
    const auto& rows = KeyboardRows();
    // rowTops has six entries, so the table may hold at most six rows.
    for (size_t r = 0; r < rows.size(); ++r) {
        int x = 7;
        for (const KeyButton& key : rows[r]) {
            // 1216 starts 16 units further right than the other navigation keys, at 212.
            if (std::find(std::begin(navigationStarts), std::end(navigationStarts), key.control) != std::end(navigationStarts))
                x = key.control == 1216 ? 196 + 16 : 196;
            if (std::find(std::begin(keypadStarts), std::end(keypadStarts), key.control) != std::end(keypadStarts))
                x = 255;
            auto* button = new QPushButton(QString::fromUtf8(key.caption), keyboard);
            button->setObjectName(QString::number(key.control));
            button->setFlat(true);
            // Without this, Enter could press the focused key button instead of OK, since buttons
            // in a dialog are auto-default.
            button->setAutoDefault(false);
            // Tops are relative to the first row: the second lands at (74 - 56) * 2 = 36 pixels.
            button->setGeometry(x * kPixelsPerUnit, (rowTops[r] - rowTops[0]) * kPixelsPerUnit, key.width * kPixelsPerUnit,
                                key.height * kPixelsPerUnit);
            button->setEnabled(key.name != nullptr);
            // Only the number is captured; the name is looked up on the click because the layout
            // can change after the buttons are made.
            int control = key.control;
            connect(button, &QPushButton::clicked, this, [this, control] {
                QString name = KeyNameOf(control);
                if (!name.isEmpty())
                    AppendKey(name);
            });
            x += key.width;
        }
    }
    // The cast holds because the constructor installs a QVBoxLayout before it calls BuildKeyboard.
    static_cast<QVBoxLayout*>(layout())->addWidget(keyboard);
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
        // Every control in AzertyKeys must also be in KeyboardRows, as button and key are used
        // without a null check.
        auto* button = findChild<QPushButton*>(QString::number(azerty.control));
        const KeyButton* key = FindKey(azerty.control);
        button->setText(QString::fromUtf8(qwerty_ ? key->caption : azerty.caption));
        button->setEnabled(qwerty_ ? key->name != nullptr : azerty.name != nullptr);
    }
}

QString CKeyDefinitionDlg::KeyNameOf(int control) const
{
    if (!qwerty_) {
        // An Azerty entry without a name yields an empty string and does not fall back to the
        // Qwerty name; only controls missing from AzertyKeys do.
        if (const AzertyKey* azerty = FindAzerty(control))
            return azerty->name ? QString::fromLatin1(azerty->name) : QString();
    }
    const KeyButton* key = FindKey(control);
    return key && key->name ? QString::fromLatin1(key->name) : QString();
}

void CKeyDefinitionDlg::AppendKey(const QString& name)
{
    QString text = edit_->text();
    // With "A" in the field, adding "B" gives "A+B"; an empty field takes the name alone.
    edit_->setText(text.isEmpty() ? name : text + '+' + name);
}

void CKeyDefinitionDlg::accept()
{
    QString text = edit_->text();
    // A binding line holds keys, " = " and the command: these would end it or make it a header.
    if (text.contains(';') || text.startsWith('[')) {
        platform_.MessageBox(this, QStringLiteral("A key combination cannot hold \";\" nor begin with \"[\"."),
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Warning);
        // The dialog stays open with the text in place for correction, and combination_ keeps its
        // old value.
        return;
    }
    // Empty text passes the check, so OK can hand back an empty combination.
    combination_ = text;
    QDialog::accept();
}
